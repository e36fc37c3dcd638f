// Folder readers read a folder to its end: an item with no room for an
// AppleDouble partner is read like any other, the end of the folder is no
// failure, and an item that cannot be read is a failure passed up, never
// taken for the end.
#include "files/Files.h"
#include "src/builders/hfs/CHFSRootDir.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UDirectoryWalker.h"
#include "src/foundation/files/UFSSpec.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FolderReadingTest : public ScratchFolderTest {
protected:
    FolderReadingTest() : ScratchFolderTest("hfsreading") {}

    // The folder at name as the first entry of a root for its volume.
    void AddToRoot(CHFSRootDir& root, const std::string& name) {
        FSSpec spec = TFSSpec(Path(name).c_str()).GetFSSpec();
        CInfoPBRec info{};
        Str255 itemName;
        std::memcpy(itemName, spec.name, size_t(spec.name[0]) + 1);
        info.hFileInfo.ioNamePtr = itemName;
        info.hFileInfo.ioVRefNum = spec.vRefNum;
        info.hFileInfo.ioDirID = spec.parID;
        ASSERT_EQ(PBGetCatInfoSync(&info), noErr);
        ASSERT_EQ(root.AddHFSNode(info), 1);
    }

    // "top", then folders down to about 4000 bytes of path holding one
    // readable file and an item whose 200-byte name makes its path longer
    // than the system takes; answers the deepest folder's name.
    std::string MakeDeepFolder() {
        std::string deep = Path("top"), relative = "top";
        EXPECT_EQ(mkdir(deep.c_str(), 0755), 0);
        while (deep.size() + 1 < 4000) {
            std::string level(std::min<size_t>(250, 4000 - deep.size() - 1), 'd');
            deep += "/" + level;
            relative += "/" + level;
            EXPECT_EQ(mkdir(deep.c_str(), 0755), 0);
        }
        WriteFile(relative + "/readable", "x");
        int dir = open(deep.c_str(), O_RDONLY | O_DIRECTORY);
        EXPECT_GE(dir, 0);
        int fd = openat(dir, std::string(200, 'z').c_str(), O_WRONLY | O_CREAT, 0644);
        EXPECT_GE(fd, 0);
        close(fd);
        close(dir);
        return relative;
    }
};

// Counts what it is shown.
class Counter : public FSObjectFunctor {
public:
    Counter() : FSObjectFunctor(kFSCatInfoNodeFlags) {}
    bool ObjectFound(const FSRef&, const FSCatalogInfo*) override {
        ++fCount;
        return false;
    }
    int fCount = 0;
};

} // namespace

TEST_F(FolderReadingTest, ANameWithNoRoomForAPartnerIsReadWithTheRest) {
    RunCommand("mkdir -p '" + Path("top/inner") + "'");
    WriteFile("top/inner/" + std::string(255, 'n'), "long");
    for (int i = 0; i < 30; ++i)
        WriteFile("top/inner/file " + std::to_string(i), "x");
    CHFSRootDir root(TFSSpec(Path().c_str()).GetVolume());
    AddToRoot(root, "top");
    EXPECT_EQ(root.GetSubDir(1)->ParseAll(), noErr);
    CHFSDir* inner = root.GetSubDir(1)->GetSubDir(1);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetNumItems(), 31);
}

// A subfolder about 4000 bytes deep holds an item with a 200-byte name,
// whose path the system refuses: the read says so from the top.
TEST_F(FolderReadingTest, AFailureBelowIsPassedUp) {
    MakeDeepFolder();
    CHFSRootDir root(TFSSpec(Path().c_str()).GetVolume());
    AddToRoot(root, "top");
    OSErr err = root.GetSubDir(1)->ParseAll();
    EXPECT_NE(err, noErr);
    EXPECT_NE(err, fnfErr);
}

TEST_F(FolderReadingTest, WalkersTellAnItemThatCannotBeRead) {
    TFSSpec deep(Path(MakeDeepFolder()).c_str());
    Counter counter;
    EXPECT_EQ(UDirectoryWalker::Walk(deep, &counter), bdNamErr);
    EXPECT_LE(counter.fCount, 1); // the readable file, when it comes first
    std::vector<TFSSpec> items;
    EXPECT_EQ(UFSSpec::GetFolderContents(deep, items, false), bdNamErr);
}
