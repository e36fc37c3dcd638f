// Scratch partitions: the image and its partition map, the volume each file
// system gets (read by the public tools), the checks of the options sheet,
// and deleting a partition after asking.
#include "tests/images/mounting/MountingTestSupport.h"

#include "files/folders/Folders.h"
#include "files/volumes/FSVolumeDevice.h"
#include "src/builders/hfs/UPartitionMap.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/nib/CNibDialogDirector.h"
#include "src/images/mounting/CSoftOptionsSheet.h"
#include "src/images/mounting/CSoftPartition.h"
#include "src/images/mounting/CVolumeSizeFilter.h"
#include "src/images/mounting/USoftPartitionFormat.h"
#include "support/FailureCode.h"

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

using namespace mounttest;

// One byte of the buffer is held back from the length given to the call.
std::string Utf8(const TCFString& text) {
    char buffer[1024];
    return text.UTF8(sizeof buffer - 1, buffer);
}

// A partition whose sheet was answered with the fields set by the test.
class TestPartition : public CSoftPartition {
public:
    // The size is in MiB: 16 makes an image of 16 * 1048576 bytes plus the partition map. Volume 0
    // puts the image on the startup disk.
    TestPartition(const std::string& name, short volume, long size, OSType format) {
        fVolumeName = TCFString(name.c_str(), kCFStringEncodingUTF8);
        fVolume = volume;
        fSize = size;
        fFormat = format;
    }
    // Create can run to its end with no sheet shown, using the fields set by the constructor.
    void DoDialog() override {}
    // Takes an image file that exists already.
    void CloseImage() { fImage->Close(); }
    // The partition owns its file object, so the old one is deleted before the new one takes its
    // place. IsMounted and Destroy then act on the adopted image.
    void Adopt(const TFSSpec& image) {
        delete fImage;
        fImage = new CBigFile(image, false);
    }
};

// Gives each test its own home folder, so that images meant for Documents land in the scratch
// folder and not with the real user's files.
class ScratchPartitionTest : public MountingTest {
protected:
    // The base class goes first, because Path needs its scratch folder. The old HOME is copied
    // into a string before setenv, which may invalidate the pointer from getenv.
    void SetUp() override {
        MountingTest::SetUp();
        fOldHome = getenv("HOME") ? getenv("HOME") : "";
        mkdir(Path("home").c_str(), 0700);
        setenv("HOME", Path("home").c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", fOldHome.c_str(), 1);
        MountingTest::TearDown();
    }

    short StartupVolume() { return TFSSpec("/").GetVolume(); }

    // Makes the partition's image file in the Documents folder.
    std::string MakeImage(TestPartition& partition) {
        // EXPECT, since ASSERT cannot be used in a function that returns a value. The file is
        // closed at once so that the formatter and the tools work on a finished image.
        EXPECT_TRUE(partition.CreateImageFile());
        partition.CloseImage();
        TFSSpec spec;
        EXPECT_TRUE(partition.GetFSSpec(spec));
        return Utf8(spec.GetFullPath(kCFURLPOSIXPathStyle));
    }

    std::string fOldHome;
};

// Sizes are passed as the whole image in bytes, partition map included.
TEST_F(ScratchPartitionTest, EachFileSystemHasItsArgumentsAfterTheImagePath) {
    struct Row {
        OSType format;
        long mib;
        const char* name;
        std::vector<std::string> arguments;
    };
    const UInt64 map = UPartitionMap::kMapAreaSize;
    // The rows sit on both sides of the limits: HFS+ gets -w at 4 MiB but not at 3, and the
    // journaled form gets -J at 8 MiB but not at 4. An empty name leaves out -v. A name like "-rf
    // /" stays one argument of its own, blank and all.
    for (const Row& row : std::vector<Row>{
             {'hfs+', 3, "", {"-newfs_hfs"}},
             {'hfs+', 4, "", {"-newfs_hfs", "-w"}},
             {'hfs+', 650, "Staging", {"-newfs_hfs", "-w", "-v", "Staging"}},
             {'hfs ', 4, "", {"-newfs_hfs", "-h"}},
             {'hfsj', 4, "", {"-newfs_hfs", "-w"}},
             {'hfsj', 8, "-rf /", {"-newfs_hfs", "-J", "-w", "-v", "-rf /"}},
             {'msds', 8, "", {"-newfs_msdos"}},
             {'ufs ', 8, "", {"-newfs"}},
         }) {
        SCOPED_TRACE(std::to_string(row.mib) + " MiB");
        EXPECT_EQ(
            USoftPartitionFormat::Arguments(row.format, UInt64(row.mib) * 1048576 + map, TCFString(row.name)),
            row.arguments);
    }
    // An unknown format is thrown as paramErr rather than answered with an empty list.
    EXPECT_EQ(CodeOf([] { USoftPartitionFormat::Arguments('ext4', 1 << 30, TCFString()); }), paramErr);
    // What this system can make.
    std::vector<bool> offered;
    // Menu items count from 1. The third and the fifth are the ones not offered.
    for (short item = 1; item <= 5; ++item)
        offered.push_back(USoftPartitionFormat::IsOffered(USoftPartitionFormat::FormatOfItem(item)));
    EXPECT_EQ(offered, (std::vector<bool>{true, true, false, true, false}));
}

TEST_F(ScratchPartitionTest, NamesAndSizesAreCheckedAsTheyAreTyped) {
    // A leading dot becomes a bullet and a colon becomes a blank, so ".a:b" turns into "•a b".
    // Dots further on stay: ".." becomes "•.".
    for (auto [typed, clean] : std::vector<std::pair<const char*, const char*>>{
             {".a:b", "•a b"}, {"", ""}, {"Disc", "Disc"}, {"a.b:", "a.b "}, {"..", "•."}}) {
        EXPECT_EQ(Utf8(CleanVolName(TCFString(typed, kCFStringEncodingUTF8))), clean) << typed;
    }
    // Item 0 means no warning. The largest size is 2097152 MiB, which is 2 TiB, and one more gives
    // 93. Twenty nines do not fit in 64 bits and must still count as too large, not wrap around.
    // "-5" is no number here (91), not a number too small (92).
    for (auto [typed, item] : std::vector<std::pair<const char*, short>>{{"0", 92},
                                                                         {"1", 0},
                                                                         {"650", 0},
                                                                         {"2097152", 0},
                                                                         {"2097153", 93},
                                                                         {"99999999999999999999", 93},
                                                                         {"000650", 0},
                                                                         {"abc", 91},
                                                                         {"", 91},
                                                                         {"-5", 91}}) {
        EXPECT_EQ(CVolumeSizeFilter::WarningItem(TCFString(typed)), item) << typed;
    }
    // The warnings' texts are there.
    for (short item : {91, 92, 93})
        EXPECT_FALSE(TCFString(8101, item).IsEmpty()) << item;
}

// First the nib's views are looked up by their IDs, then the sheet is run with a user who answers
// nothing.
TEST_F(ScratchPartitionTest, TheOptionsSheetHasItsViewsAndNobodyAnsweringIsACancel) {
    auto director = std::make_unique<CNibDialogDirector>();
    director->INibDialogDirector(TCFString("Kavor"), TCFString("SoftOptions"), gApplication);
    for (OSType id : {'VolN', 'Size', 'VolP', 'FmtP', 'okBt', 'siNV'})
        EXPECT_FALSE(director->GetNibDialog()->FindHIViewByID(id, 0, false).IsNull()) << id;
    // The first director goes before RunSoftOptionsSheet runs the sheet for itself.
    director.reset();
    RefusingPolicy nobody;
    SetInteractionPolicy(&nobody);
    TCFString name("Keep");
    short volume = 0;
    long size = 650;
    unsigned long format = 'hfs+';
    EXPECT_FALSE(CSoftOptionsSheet::RunSoftOptionsSheet(name, &volume, &size, &format, nullptr));
    // The real class, not TestPartition, whose empty DoDialog could not be cancelled.
    CSoftPartition partition;
    EXPECT_EQ(CodeOf([&] { partition.Create(); }), 1);
    // The refusing policy is a local object, so the scripted user is put back before it goes out
    // of scope.
    SetInteractionPolicy(&fImageUser);
    // A cancel leaves nothing in the home folder, not even a Documents folder.
    EXPECT_EQ(RunCommand("ls -A '" + Path("home") + "'"), "");
}

// Format is called directly instead of through Create, so nothing is mounted and the test needs no
// root.
TEST_F(ScratchPartitionTest, AnHFSPlusPartitionIsAMapAndAnEmptyVolumeThatThePublicToolsRead) {
    TestPartition partition("Stage:One", 0, 16, 'hfs+');
    const std::string image = MakeImage(partition);
    // On the startup disk the image goes into the Documents folder.
    EXPECT_EQ(image, Path("home/Documents/Stage:One.kavor"));
    struct stat st {};
    ASSERT_EQ(stat(image.c_str(), &st), 0);
    // 16777216 bytes for the volume and 18432 for the map before it: 16795648 in all.
    EXPECT_EQ(st.st_size, 16 * 1048576 + 18432);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    TFSSpec spec(image.c_str());
    USoftPartitionFormat::Format(spec, 'hfs+', 16, TCFString("Stage One"));

    std::string out;
    ASSERT_EQ(Run("parted -s '" + image + "' unit s print", &out), 0) << out;
    EXPECT_NE(out.find("Partition Table: mac"), std::string::npos) << out;
    // The map takes 18432 / 512 = 36 sectors, so the volume starts at sector 36. Its 16 MiB are
    // 32768 sectors, and the last one is 36 + 32768 - 1 = 32803.
    EXPECT_NE(out.find("36s    32803s  32768s  hfs+"), std::string::npos) << out;
    // fsstat and fls are told the start sector; 7z below gets no offset and has to find the volume
    // through the map.
    ASSERT_EQ(Run("fsstat -o 36 '" + image + "'", &out), 0) << out;
    EXPECT_NE(out.find("HFS+"), std::string::npos) << out;
    EXPECT_NE(out.find("Stage One"), std::string::npos) << out;
    EXPECT_EQ(Run("fls -o 36 '" + image + "'", &out), 0) << out;
    ASSERT_EQ(Run("7z l '" + image + "'", &out), 0) << out;
    EXPECT_NE(out.find("Stage One"), std::string::npos) << out;
}

TEST_F(ScratchPartitionTest, HFSAndMSDOSPartitionsAreMadeByTheSystemsTools) {
    struct Case {
        OSType format;
        const char* tool;
    };
    for (const Case& c : {Case{'hfs ', "hformat"}, Case{'msds', "mkfs.vfat"}}) {
        // Goes on to the next case instead of skipping the test, so the other tool and the refusal
        // at the end are still checked.
        if (RunCommand("command -v " + std::string(c.tool)).empty()) {
            std::cout << c.tool << " is not installed: skipped\n";
            continue;
        }
        TestPartition partition("Old Disc", 0, 8, c.format);
        const std::string image = MakeImage(partition);
        USoftPartitionFormat::Format(TFSSpec(image.c_str()), c.format, 8, TCFString("Old Disc"));
        std::string out;
        if (c.format == 'hfs ') {
            ASSERT_EQ(Run("hmount '" + image + "' && hvol && humount", &out), 0) << out;
            EXPECT_NE(out.find("Old Disc"), std::string::npos) << out;
        } else {
            // Leaves out the 36 sectors of the map, so that fat.img begins with the boot sector,
            // where fsck.vfat expects it.
            ASSERT_EQ(
                Run("dd if='" + image + "' bs=512 skip=36 of=fat.img 2>/dev/null && fsck.vfat -n fat.img",
                    &out),
                0)
                << out;
            // The boot sector of a FAT12 or FAT16 volume keeps its label in 11 bytes at offset 43,
            // filled up with blanks: eight letters and three blanks here.
            EXPECT_EQ(RunCommand("dd if='" + Path("fat.img") + "' bs=1 skip=43 count=11 2>/dev/null"),
                      "OLD DISC   ");
        }
        // Both cases use the same volume name, so the image is removed before the next pass makes
        // its own.
        UFSSpec::Delete(TFSSpec(image.c_str()), false);
    }
    // Nothing on this system makes the others.
    TestPartition partition("x", 0, 4, 'hfsj');
    const std::string image = MakeImage(partition);
    // The image file itself can be made; it is the formatting that refuses.
    EXPECT_EQ(CodeOf([&] { USoftPartitionFormat::Format(TFSSpec(image.c_str()), 'hfsj', 4, TCFString()); }),
              paramErr);
}

// The image of 650 MiB and its map would fit on the 651 MiB disk, but would leave less than the 2
// MB that must stay free.
TEST_F(ScratchPartitionTest, ADiskWithoutRoomForTwoMoreMegabytesIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    mkdir(Path("small").c_str(), 0700);
    ASSERT_EQ(mount("kavor-test", Path("small").c_str(), "tmpfs", 0, "size=651m"), 0) << strerror(errno);
    // Asked after the mount, so that the number is that of the small disk and not of the disk
    // beneath it.
    short volume = TFSSpec(Path("small").c_str()).GetVolume();
    TestPartition partition("Big", volume, 650, 'hfs+');
    EXPECT_FALSE(partition.CreateImageFile());
    EXPECT_TRUE(fAlerts.AnyTextContains("not enough room"));
    // Another disk than the startup disk takes the image at its root.
    EXPECT_TRUE(CSoftPartition::ImageFolder(volume) == TFSSpec(Path("small").c_str()));
    EXPECT_EQ(RunCommand("ls -A '" + Path("small") + "'"), "");
    // The checks above are EXPECTs, so this is reached even when they fail and the disk does not
    // stay mounted.
    umount2(Path("small").c_str(), MNT_DETACH);
}

TEST_F(ScratchPartitionTest, AnImageOf2GBIsRefusedWhereFilesMustBeSmall) {
    // This machine mounts no FAT volume: the startup disk stands in for one.
    const short volume = StartupVolume();
    FSTestingSetVolumeSmallFiles(volume, true);
    // 2048 MiB are 2147483648 bytes, one more than a signed 32-bit number can hold, and the map
    // comes on top.
    TestPartition partition("Huge", 0, 2048, 'hfs+');
    const bool created = partition.CreateImageFile();
    // Switched back before the checks, so that a failure cannot leave the startup disk marked for
    // later tests.
    FSTestingSetVolumeSmallFiles(volume, false);
    EXPECT_FALSE(created);
    EXPECT_TRUE(fAlerts.AnyTextContains("not enough room"));
    EXPECT_EQ(RunCommand("ls -A '" + Path("home/Documents") + "' 2>/dev/null"), "");
}

TEST_F(ScratchPartitionTest, AWriteErrorDeletesThePartlyWrittenImage) {
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process. When it is ignored, a write past the limit fails
    // with an error that the program can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 4 << 20 is 4 MiB, a quarter of the image, so writing breaks off partway. The hard limit
    // stays as it was, which allows the old value to be set again.
    small.rlim_cur = 4 << 20;
    setrlimit(RLIMIT_FSIZE, &small);
    TestPartition partition("Cut", 0, 16, 'hfs+');
    SInt32 code = CodeOf([&] { partition.CreateImageFile(); });
    // The limit holds for the whole process, so it is lifted before the checks write or run
    // anything.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(fAlerts.Showed(251) || fAlerts.Showed(252));
    EXPECT_EQ(RunCommand("ls -A '" + Path("home/Documents") + "'"), "");
}

TEST_F(ScratchPartitionTest, DestroyAsksThenDeletesAndKeepsWhatCannotBeEjected) {
    TestPartition partition("Keep", 0, 1, 'hfs+');
    const std::string image = MakeImage(partition);
    // Not mounted: alert 7511; "Keep" keeps it.
    fImageUser.QueueAnswer(2);
    // The answer is queued first because the alert comes up inside this call.
    partition.Destroy(true);
    EXPECT_TRUE(fAlerts.Showed(7511));
    EXPECT_EQ(access(image.c_str(), F_OK), 0);
    fImageUser.QueueAnswer(1);
    partition.Destroy(true);
    EXPECT_NE(access(image.c_str(), F_OK), 0);

    // The part above needs no root and has already run by now.
    if (std::string why = CannotAttach(); !why.empty()) GTEST_SKIP() << why;
    // Mounted: alert 7510, then the eject; a volume in use stays with its
    // image (7512).
    MakeExt2();
    TestPartition mounted("Staged", 0, 1, 'hfs+');
    // MakeExt2 left this file in the scratch folder; it stands in for a partition because this
    // kernel can mount it.
    mounted.Adopt(Spec("ext2.img"));
    TFSSpec spec = Spec("ext2.img");
    UImageMounter::MountXWithExecutable(spec, 0, 0);
    short volume = 0;
    ASSERT_TRUE(mounted.IsMounted(&volume));
    std::string mountPoint;
    for (const DAAttachedImage& attached : DAImageAttach::Attached())
        if (attached.imagePath == Path("ext2.img")) mountPoint = attached.mountPoint;
    {
        // The open file keeps the volume busy, so the eject fails. The braces close it before
        // Destroy is tried again below.
        std::ifstream busy(mountPoint + "/a.txt");
        ASSERT_TRUE(busy.good());
        fImageUser.QueueAnswer(1);
        mounted.Destroy(true);
        EXPECT_TRUE(fAlerts.Showed(7510));
        EXPECT_TRUE(fAlerts.Showed(7512));
        EXPECT_EQ(access(Path("ext2.img").c_str(), F_OK), 0);
        EXPECT_TRUE(mounted.IsMounted(nullptr));
    }
    fImageUser.QueueAnswer(1);
    mounted.Destroy(true);
    EXPECT_NE(access(Path("ext2.img").c_str(), F_OK), 0);
    EXPECT_EQ(LoopsOf("ext2.img"), "");
}

// Root is not held back by permission bits, so the folder is made read-only by a mount. The image
// must exist before that.
TEST_F(ScratchPartitionTest, AnImageThatCannotBeDeletedIsReported) {
    if (geteuid() != 0) GTEST_SKIP() << "a read-only folder for root needs a mount";
    TestPartition partition("Stuck", 0, 1, 'hfs+');
    const std::string image = MakeImage(partition);
    const std::string folder = Path("home/Documents");
    ASSERT_EQ(mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0) << strerror(errno);
    // The first mount call ignores the read-only flag for a bind, so it takes a second call to set
    // it.
    ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    fImageUser.QueueAnswer(1);
    partition.Destroy(true);
    // Undone before the checks, so the folder can be cleaned up whatever they say.
    umount2(folder.c_str(), MNT_DETACH);
    EXPECT_TRUE(fAlerts.Showed(7513));
    EXPECT_EQ(access(image.c_str(), F_OK), 0);
}

// Create runs the whole way: the image file, the formatting and the mount. The outcome depends on
// whether this kernel knows hfsplus.
TEST_F(ScratchPartitionTest, ANewPartitionIsMountedOrRefusedWithNothingAttached) {
    if (std::string why = CannotAttach(); !why.empty()) GTEST_SKIP() << why;
    TestPartition partition("Fresh", 0, 16, 'hfs+');
    SInt32 code = CodeOf([&] { partition.Create(); });
    TFSSpec spec;
    ASSERT_TRUE(partition.GetFSSpec(spec));
    const std::string image = Utf8(spec.GetFullPath(kCFURLPOSIXPathStyle));
    if (RunCommand("grep -w hfsplus /proc/filesystems") == "") {
        EXPECT_EQ(code, ioErr);
        // After a refusal the partition still knows its image, but no loop device may hold it.
        EXPECT_EQ(RunCommand("losetup -n -j '" + image + "'"), "");
        return;
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(partition.IsMounted(nullptr));
    // With false nothing is asked, so no answer is queued. The volume is still mounted here, and
    // its image must be gone afterwards.
    partition.Destroy(false);
    EXPECT_NE(access(image.c_str(), F_OK), 0);
}

} // namespace
