// The optimiser rebuilds a volume file by file: every file reads back through
// hfsutils with its forks and type, the desktop database, custom icons and
// small aliases come first, and the block size and padding follow the
// volume's size.
#include "MacVolumeFixture.h"

#include "base/Endian.h"
#include "files/Files.h"
#include "src/builders/hfs/CHFSOptimizer.h"
#include "src/builders/hfs/CHFSOptimizerResolver.h"
#include "src/builders/hfs/UMountUtils.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "tests/builders/hfs/HFSCatalogCheck.h"
#include "tests/support/TestPaths.h"

#include <map>
#include <sstream>
#include <vector>

namespace {

struct MacFile {
    std::string path; // inside the volume
    std::string data;
    std::string resource;
    OSType type;
    UInt16 flags;
};

std::string Pattern(size_t size, int seed) {
    std::string text(size, 0);
    for (size_t i = 0; i < size; ++i) text[i] = char('A' + (i * 7 + size_t(seed)) % 26);
    return text;
}

class OptimizerTest : public MacVolumeFixture {
protected:
    void Put(const MacFile& file) {
        const std::string path = Path("vol/" + file.path);
        WriteFile("vol/" + file.path, file.data);
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
        if (!file.resource.empty()) {
            HFSUniStr255 forkName;
            FSGetResourceForkName(&forkName);
            FSIORefNum refNum;
            ASSERT_EQ(FSOpenFork(&ref, forkName.length, forkName.unicode, fsRdWrPerm, &refNum), noErr);
            ASSERT_EQ(FSWriteFork(refNum, fsFromStart, 0, file.resource.size(), file.resource.data(), nullptr),
                      noErr);
            FSCloseFork(refNum);
        }
        FSCatalogInfo info{};
        auto* finder = reinterpret_cast<FileInfo*>(info.finderInfo);
        finder->fileType = file.type;
        finder->fileCreator = 'ttxt';
        finder->finderFlags = file.flags;
        ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    }

    // The files of a volume with a desktop database, a folder with a custom
    // icon and aliases just under and just at 10,240 bytes.
    std::vector<MacFile> Files() {
        return {
            {"Desktop DB", Pattern(3000, 1), "", 'BTFL', 0},
            {"big.bin", Pattern(900000, 2), Pattern(700, 3), 'BINA', 0}, // hfsutils take no volume under 800K
            {"alias small", Pattern(10000, 4), Pattern(239, 5), 'fdrp', 0x8000},
            {"alias big", Pattern(10000, 6), Pattern(240, 7), 'fdrp', 0x8000},
            {"Folder/Icon\r", "", Pattern(12000, 8), 'icon', 0x4000},
            {"Folder/inner.txt", Pattern(5000, 9), "", 'TEXT', 0},
        };
    }

    // The optimiser's source: the scratch volume, with an HFS image standing
    // for its device.
    bool MakeSource(const std::vector<MacFile>& files) {
        if (!MountScratchVolume()) return false;
        RunCommand("mkdir -p '" + Path("vol/Folder") + "'");
        for (const MacFile& file : files) Put(file);
        FormatHFS("device.img", "Source", 800);
        UseAsDevice("device.img");
        return true;
    }

    // A file's data fork, resource fork and type, back through hcopy's
    // MacBinary form.
    MacFile ReadBack(const std::string& hfsPath) {
        Hfs("hcopy -m \"" + hfsPath + "\" '" + Path("back.bin") + "'");
        const std::string bin = ReadFile("back.bin");
        MacFile out{};
        if (bin.size() < 128) return out;
        const UInt8* header = reinterpret_cast<const UInt8*>(bin.data());
        out.type = ReadBE32(header + 65);
        const size_t dataLength = ReadBE32(header + 83), resourceLength = ReadBE32(header + 87);
        out.data = bin.substr(128, dataLength);
        out.resource = bin.substr(128 + (dataLength + 127) / 128 * 128, resourceLength);
        return out;
    }

    std::vector<std::string> Order(const std::string& image, size_t offset) {
        std::istringstream lines(Run("python3 '" + kavortest::SourceDir() + "/tests/builders/macvolume/hfs_order.py' '" + Path(image) +
                                     "' " + std::to_string(offset)));
        std::vector<std::string> names;
        for (std::string line; std::getline(lines, line);) names.push_back(line.substr(line.find('\t') + 1));
        return names;
    }
};

long IndexOf(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return long(i);
    ADD_FAILURE() << name << " is missing";
    return -1;
}

TEST_F(OptimizerTest, EveryFileReadsBackAndTheSmallOnesComeFirst) {
    const std::vector<MacFile> files = Files();
    if (!MakeSource(files)) return;
    CHFSOptimizer optimizer(fVolume);
    optimizer.SetOptimizeOption(1);
    optimizer.PrepareToBuild();
    EXPECT_TRUE(optimizer.IsPrepared());
    EXPECT_EQ(optimizer.GetAllocationBlocksize(), 2048);
    Build(optimizer, "opt.img");

    Hfs("hmount '" + Path("opt.img") + "' 1");
    for (const MacFile& file : files) {
        std::string hfsPath = ":" + file.path;
        for (char& c : hfsPath) if (c == '/') c = ':';
        const MacFile back = ReadBack(hfsPath);
        EXPECT_EQ(back.data == file.data, true) << file.path;
        EXPECT_EQ(back.resource == file.resource, true) << file.path;
        EXPECT_EQ(back.type, file.type) << file.path;
    }
    Hfs("humount");

    const size_t volume = 18432 + size_t(optimizer.GetPadBlocks()) * 512;
    const std::vector<std::string> order = Order("opt.img", volume);
    ASSERT_EQ(order.size(), files.size());
    EXPECT_EQ(order[0], "Desktop DB");
    const long smallAlias = IndexOf(order, "alias small"), bigAlias = IndexOf(order, "alias big");
    const long icon = IndexOf(order, "Icon\\r"), big = IndexOf(order, "big.bin");
    EXPECT_LT(smallAlias, icon);
    EXPECT_LT(icon, bigAlias);
    EXPECT_LT(bigAlias, big);

    // Each file keeps the file ID its source volume gives it, through a file
    // thread record.
    const hfstest::CatalogThreads catalog = hfstest::ReadCatalogThreads(ReadFile("opt.img"), volume);
    EXPECT_EQ(hfstest::CheckFileThreads(catalog), "");
    EXPECT_EQ(catalog.threads.size(), files.size());

    // A new file on the source makes the rebuilt volume stale.
    WriteFile("vol/later.txt", "later");
    FSSpec spec;
    unsigned char name[] = "\x09later.txt";
    FSMakeFSSpec(fVolume, fsRtDirID, name, &spec);
    FSpCreate(&spec, 'ttxt', 'TEXT', 0);
    FSVolumeTable::Shared().NoteWrite(fVolume);
    EXPECT_FALSE(optimizer.IsPrepared());
}

// Sparse files: the tree counts their sizes without their data being read.
TEST_F(OptimizerTest, OptionOneTakesTheSmallestBlockSizeThatFits) {
    if (!MakeSource({})) return;
    for (const char* name : {"one.bin", "two.bin"}) Run("truncate -s 70M '" + Path("vol") + "/" + name + "'");
    CHFSOptimizer optimizer(fVolume);
    optimizer.SetOptimizeOption(1);
    optimizer.PrepareToBuild();
    EXPECT_EQ(optimizer.GetAllocationBlocksize(), 4096);
    EXPECT_GT(optimizer.CalcNumAllocationBlocks(2048), CHFSOptimizer::kMaxAllocationBlocks);
    EXPECT_EQ(optimizer.SetAllocationBlocksize(2048), 0);
    EXPECT_EQ(optimizer.GetAllocationBlocksize(), 4096);
    long blocks = 0;
    const long volume = optimizer.GetNum512Blocks(0, &blocks);
    EXPECT_EQ(volume, blocks * 8 + (blocks + 4095) / 4096 + 5);
}

// What the optimiser shows, as "wait" and "text N" (string list 230), and
// the locks of the source's disk at each text.
class TextProgress : public CProgressIndicator {
public:
    void WaitUntilStringWasVisible() override { shown.push_back("wait"); }
    void SetIndString(short, short item) override {
        shown.push_back("text " + std::to_string(item));
        locks.push_back(UMountUtils::GetDiskStatus("disk7s1"));
    }
    std::vector<std::string> shown;
    std::vector<short> locks;
};

// The source's disk and partition stay locked while the tree is read; the
// order's text waits until the sorting text was seen.
TEST_F(OptimizerTest, TheSourceIsReadLockedAndEachTextIsSeen) {
    if (!MakeSource({{"note.txt", "a note", "", 'TEXT', 0}})) return;
    PutOnDisk7(800 * 1024);
    CHFSOptimizer optimizer(fVolume);
    TextProgress progress;
    optimizer.SetProgressIndicator(&progress);
    optimizer.PrepareToBuild();
    EXPECT_EQ(progress.shown, (std::vector<std::string>{"text 1", "text 2", "text 6", "wait", "text 3", "text 5"}));
    EXPECT_EQ(progress.locks, std::vector<short>(progress.locks.size(), UMountUtils::kBothLocked));
    EXPECT_EQ(UMountUtils::GetDiskStatus("disk7s1"), 0);
    EXPECT_TRUE(Requests().empty()) << "the source stays mounted";
}

TEST_F(OptimizerTest, PadBlocksAreOneToFour) {
    struct Case {
        long bitmapBlocks, pad;
    } cases[] = {{1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 4}, {16, 1}};
    for (const Case& c : cases) EXPECT_EQ(CHFSOptimizer::CalcOptimizedPadBlocks(c.bitmapBlocks), c.pad);
}

} // namespace
