// Disc images mounted: what the kernel reads of an image only the program
// can read, the checks before mounting, and attaching, finding and ejecting
// images as root.
#include "tests/images/mounting/MountingTestSupport.h"

#include "base/Endian.h"
#include "diskarbitration/DAServedImageFile.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/foundation/files/UResource.h"
#include "src/images/readers/CCompressedImageReader.h"
#include "support/FailureCode.h"

#include <fstream>

namespace {

using namespace mounttest;

// The 2048 user bytes of each raw sector.
std::string UserData(const std::string& raw) {
    // The loop steps through whole 2352-byte sectors, and a shorter rest at the end is dropped.
    // From 5000 bytes it takes the sectors at 0 and 2352 and answers 4096 bytes, leaving the last
    // 296 out.
    std::string data;
    for (size_t at = 0; at + 2352 <= raw.size(); at += 2352)
        data.append(raw, at + 24, 2048);
    return data;
}

// Adds two ways to look at an image: through the served file alone, with no mount of its volume,
// and through the list of attached images after a real mount.
class ImageMountingTest : public MountingTest {
protected:
    // Serves the image as the mount would and copies what the kernel reads.
    void CopyServed(const std::string& name, const std::string& copy) {
        // Starts at 99 so that the check for 0 proves ServedSource stored an offset.
        UInt64 offset = 99;
        std::unique_ptr<DAImageSource> source = UImageMounter::ServedSource(Spec(name), &offset);
        // ASSERT returns from this helper alone, so the calling test carries on and its own cmp
        // then fails too.
        ASSERT_NE(source, nullptr) << name;
        EXPECT_EQ(offset, 0u);
        // The source moves into the served file, which owns it from here on; the local pointer is
        // empty afterwards.
        DAServedImageFile served(std::move(source), name);
        ASSERT_EQ(served.Start(), noErr) << served.ErrorText();
        std::string out;
        // A separate process does the reading, so the bytes pass through the kernel. EXPECT rather
        // than ASSERT lets Stop run even when the copy fails. The copy's name is not quoted and
        // must contain no blanks.
        EXPECT_EQ(Run("cp '" + served.FilePath() + "' " + copy, &out), 0) << out;
        served.Stop();
    }

    // Mounts through the user's command and answers the mount point.
    std::string MountedAt(const std::string& name) {
        // Attaches nothing itself. The answer is empty when the image has no device, or when no
        // entry of the attached list carries its path.
        TFSSpec spec = Spec(name);
        short volume = 0;
        CFStringRef device = UImageMounter::ImageSpecToBSDName(spec, &volume);
        if (!device) return std::string();
        CFRelease(device);
        for (const DAAttachedImage& image : DAImageAttach::Attached())
            if (image.imagePath == Path(name)) return image.mountPoint;
        return std::string();
    }
};

// Each served copy is compared byte for byte with a file that did not pass through the serving
// code: the output of dmg2img, or the plain track written at the start.
TEST_F(ImageMountingTest, TheKernelReadsWhatThePublicToolsExpandFromImagesOnlyTheProgramReads) {
    if (std::string why = CannotAttach(); !why.empty()) GTEST_SKIP() << why;
    std::string volume = MakeVolume(2048);
    Write("plain.iso", PaddedTrack(volume, 2048));
    DiskImageOptions zlib, encrypted;
    zlib.compression = DiskImageOptions::kZlib;
    encrypted.encryption = 2;
    WriteImage(volume, "zlib.dmg", zlib);
    WriteImage(volume, "secret.dmg", encrypted);
    WriteImage(volume, "series.001", DiskImageOptions());
    std::string out;
    ASSERT_EQ(Run("dmg2img zlib.dmg zlib.raw", &out), 0) << out;

    CopyServed("zlib.dmg", "served-zlib");
    EXPECT_EQ(Run("cmp served-zlib zlib.raw", &out), 0) << out;
    // The pass phrase comes from the user, once.
    CCompressedImageReader::ForgetKey();
    // Drops whatever was asked while secret.dmg was written, so the one request counted below
    // comes from reading it.
    fImageUser.fPassphraseRequests.clear();
    CopyServed("secret.dmg", "served-secret");
    EXPECT_EQ(Run("cmp served-secret plain.iso", &out), 0) << out;
    // ASSERT, because the next line reads element 0.
    ASSERT_EQ(fImageUser.fPassphraseRequests.size(), 1u);
    EXPECT_FALSE(fImageUser.fPassphraseRequests[0].isNew);
    CopyServed("series.001", "served-series");
    EXPECT_EQ(Run("cmp served-series plain.iso", &out), 0) << out;
    // A plain image of 2048-byte sectors is the kernel's to read.
    UInt64 offset = 0;
    // Null here means there is nothing to serve: the file can be attached as it stands.
    EXPECT_EQ(UImageMounter::ServedSource(Spec("plain.iso"), &offset), nullptr);
}

// The recorder writes 2352-byte sectors, and the served file must show 2048 bytes for each. The
// expected bytes come from UserData above, not from the program's own reader.
TEST_F(ImageMountingTest, RawSectorsReachTheKernelAsTheirUserData) {
    if (std::string why = CannotAttach(); !why.empty()) GTEST_SKIP() << why;
    std::string volume = MakeVolume(2352);
    PipelineDisc disc;
    AddVolumeTrack(disc, volume, 2352);
    // The target passed below is an empty spec, so the recorder saves where the scripted user
    // points. WriteImage in the fixture names its target instead.
    fImageUser.fSavePath = Path("raw.bin");
    TFSSpec none;
    CImageFileRecorder recorder;
    ASSERT_EQ(recorder.CreateDiscImage(&disc, nullptr, none, DiskImageOptions()), 0);
    Write("user.iso", UserData(Read("raw.bin")));
    CopyServed("raw.bin", "served-raw");
    std::string out;
    EXPECT_EQ(Run("cmp served-raw user.iso", &out), 0) << out;
    // Equal bytes show that the sectors are right; extracting the files shows that another ISO
    // reader accepts the result as a volume.
    ASSERT_EQ(Run("xorriso -osirrox on -indev served-raw -extract / by-xorriso", &out), 0) << out;
    EXPECT_EQ(Run("diff -r tree by-xorriso", &out), 0) << out;
}

// Runs without root too, since both images must be turned down before anything is attached.
TEST_F(ImageMountingTest, ScrambledImagesAndImagesWithAHeaderAreRefusedWithTheirMessage) {
    std::string volume = MakeVolume(2352);
    PipelineDisc disc;
    AddVolumeTrack(disc, volume, 2352);
    fImageUser.fSavePath = Path("scrambled.bin");
    // Apart from the file name, this is what differs from the recording in the raw sector test,
    // and it makes the recorder scramble the sectors.
    fImageUser.fCheck = true;
    TFSSpec none;
    CImageFileRecorder recorder;
    ASSERT_EQ(recorder.CreateDiscImage(&disc, nullptr, none, DiskImageOptions()), 0);
    // The same sectors, not scrambled, behind 150 empty ones.
    Write("header.bin", std::string(150 * 2352, '\0') + PaddedTrack(volume, 2352));
    struct Case {
        const char* name;
        const char* says;
    };
    // The header of header.bin is 150 * 2352 = 352800 zero bytes, which puts the first real sector
    // that far into the file.
    for (const Case& c : {Case{"scrambled.bin", "is scrambled"}, Case{"header.bin", "has a header"}}) {
        SCOPED_TRACE(c.name);
        TFSSpec spec = Spec(c.name);
        // Code 1 goes with an alert the user has already seen, unlike a system error such as
        // ioErr.
        EXPECT_EQ(CodeOf([&] { UImageMounter::InspectAndMount(spec); }), 1);
        EXPECT_TRUE(fAlerts.AnyTextContains(std::string("“") + c.name + "” " + c.says));
        EXPECT_EQ(LoopsOf(c.name), "");
    }
}

// Has no skip for machines that cannot attach: the message must appear in either case, and the
// mount may then succeed or fail.
TEST_F(ImageMountingTest, AnImageThatContinuesASessionSaysSoAndIsMountedAnyway) {
    Write("session.iso", PaddedTrack(MakeVolume(2048), 2048));
    // The volume settings the image was made with, naming the session.
    std::string config(tISOBuilderConfiguration::kBuilderSize, '\0');
    // The block starts as zeros and just the fields the test needs are filled in, with big-endian
    // numbers.
    auto* bytes = reinterpret_cast<UInt8*>(config.data());
    WriteBE32(bytes, tISOBuilderConfiguration::kMagic);
    WriteBE32(bytes + 4, 1);
    UInt8* description = bytes + tISOBuilderConfiguration::kSessionOffset;
    // A Pascal string: the length byte 3, then the letters with no closing zero.
    description[0] = 3;
    std::memcpy(description + 1, "OLD", 3);
    WriteBE16(description + 32, 1);
    // The settings are stored as resource 'ICNF' number 0 of the image, so they must be in place
    // before InspectAndMount looks at it.
    UResource::SaveAsResource(Spec("session.iso"), config.data(), long(config.size()), 'ICNF', 0, nullptr);
    TFSSpec spec = Spec("session.iso");
    const SInt32 code = CodeOf([&] { UImageMounter::InspectAndMount(spec); });
    EXPECT_TRUE(fAlerts.AnyTextContains("“session.iso” continues the session “OLD”"));
    // The mount went on: it either mounted or failed for its own reason.
    EXPECT_NE(code, 1);
    // Eject only what was mounted; after a failed mount the check below must hold without it.
    if (code == 0) {
        EXPECT_EQ(UImageMounter::EjectImage(spec), noErr);
    }
    EXPECT_EQ(LoopsOf("session.iso"), "");
}

// A compressed ext2 image needs both halves of the work, a served file and a loop device on top of
// it. Each half is checked while mounted and again after the eject.
TEST_F(ImageMountingTest, AServedImageMountsIsFoundAndLeavesNothingOnceEjected) {
    if (std::string why = CannotAttach(); !why.empty()) GTEST_SKIP() << why;
    std::string ext2 = MakeExt2();
    DiskImageOptions zlib;
    zlib.compression = DiskImageOptions::kZlib;
    WriteImage(ext2, "staged.dmg", zlib);
    TFSSpec spec = Spec("staged.dmg");
    UImageMounter::InspectAndMount(spec);

    std::vector<TFSSpec> attached;
    EXPECT_EQ(UImageMounter::GetAttachedImages(attached), noErr);
    // Exactly one entry: the image is neither missing nor listed twice.
    EXPECT_EQ(std::count(attached.begin(), attached.end(), spec), 1);
    short volume = 0;
    CFStringRef device = UImageMounter::ImageSpecToBSDName(spec, &volume);
    // ASSERT, because the string is read and released below, and neither works on null.
    ASSERT_NE(device, nullptr);
    char name[64] = {};
    CFStringGetCString(device, name, sizeof name, kCFStringEncodingUTF8);
    CFRelease(device);
    EXPECT_EQ(std::string(name).substr(0, 4), "loop");
    // The variable started at 0, so a negative number shows that the call filled it in.
    EXPECT_LT(volume, 0);
    const std::string mountPoint = MountedAt("staged.dmg");
    std::string out;
    // mkfs.ext2 adds lost+found by itself; the source folder has none.
    EXPECT_EQ(Run("diff -r src '" + mountPoint + "' -x lost+found", &out), 0) << out;
    EXPECT_NE(ServedMounts(), "");

    EXPECT_EQ(UImageMounter::EjectImage(spec), noErr);
    // The vector still holds the earlier list, so a count of 0 also shows that the call replaces
    // its content.
    EXPECT_EQ(UImageMounter::GetAttachedImages(attached), noErr);
    EXPECT_EQ(std::count(attached.begin(), attached.end(), spec), 0);
    EXPECT_EQ(ServedMounts(), "");
    EXPECT_EQ(RunCommand("findmnt -n '" + mountPoint + "'"), "");

    // Quitting ejects what the program serves.
    UImageMounter::InspectAndMount(spec);
    // The image is mounted a second time and left without an EjectImage call, so that
    // EjectServedImages alone has to clear it away.
    EXPECT_NE(MountedAt("staged.dmg"), "");
    UImageMounter::EjectServedImages();
    EXPECT_EQ(ServedMounts(), "");
    EXPECT_EQ(MountedAt("staged.dmg"), "");
}

// Where the kernel has iso9660, the content is read twice, from the loop device and from the mount
// point. Where it has not, the refusal must leave no loop device behind.
TEST_F(ImageMountingTest, AWrittenImageIsAttachedReadOnlyOrRefusedWithNothingLeft) {
    if (std::string why = CannotAttach(); !why.empty()) GTEST_SKIP() << why;
    Write("out.iso", PaddedTrack(MakeVolume(2048), 2048));
    TFSSpec spec = Spec("out.iso");
    const bool kernelReadsISO = RunCommand("grep -w iso9660 /proc/filesystems") != "";
    SInt32 code = CodeOf([&] { UImageMounter::InspectAndMount(spec); });
    std::string out;
    if (!kernelReadsISO) {
        std::cout << "this kernel has no iso9660: only the refusal is checked\n";
        EXPECT_EQ(code, ioErr);
        EXPECT_EQ(LoopsOf("out.iso"), "");
        return;
    }
    ASSERT_EQ(code, 0);
    std::string loops = LoopsOf("out.iso");
    // losetup prints one line for each device, so a single newline means a single device.
    ASSERT_EQ(std::count(loops.begin(), loops.end(), '\n'), 1) << loops;
    // Cuts the newline: "/dev/loop0\n" becomes "/dev/loop0". The substr(5) below then drops
    // "/dev/" to give the name used under /sys/block.
    const std::string device = loops.substr(0, loops.size() - 1);
    EXPECT_EQ(RunCommand("cat /sys/block/" + device.substr(5) + "/ro"), "1\n");
    ASSERT_EQ(Run("xorriso -osirrox on -indev " + device + " -extract / by-loop", &out), 0) << out;
    EXPECT_EQ(Run("diff -r tree by-loop", &out), 0) << out;
    EXPECT_EQ(Run("diff -r tree '" + MountedAt("out.iso") + "'", &out), 0) << out;
    EXPECT_EQ(UImageMounter::EjectImage(spec), noErr);
    EXPECT_EQ(LoopsOf("out.iso"), "");
}

// The mount flags as the attachment takes them.
TEST(ImageMountOptions, FlagsAndBlockSizesBecomeTheAttachmentsOptions) {
    // Block sizes 2352 and 2336 become 2048. An offset must be a multiple of the block: 32768 is
    // 64 blocks of 512, while 1024 is half a block of 2048 and gives 0. Sizes 1000 and 8192 give 0
    // as well.
    const struct {
        long flags, blockSize;
        UInt64 offset;
        bool readOnly, shadow;
        UInt32 deviceBlock;
    } cases[] = {
        {0, 0, 0, false, false, 0},
        {UImageMounter::kReadOnly, 2048, 0, true, false, 2048},
        {UImageMounter::kShadow, 2352, 0, false, true, 2048},
        {UImageMounter::kHybrid, 2336, 0, false, false, 2048},
        {0, 512, 32768, false, false, 512},
        {0, 2048, 1024, false, false, 0}, // the volume does not start on a block
        {0, 1000, 0, false, false, 0},
        {0, 8192, 0, false, false, 0},
    };
    for (const auto& c : cases) {
        // The options are worked out from the arguments alone, so the image need not exist and no
        // fixture is used.
        DAAttachOptions options =
            UImageMounter::AttachOptions("/images/a.img", c.flags, c.blockSize, c.offset);
        EXPECT_EQ(options.readOnly, c.readOnly) << c.flags;
        EXPECT_EQ(options.shadowPath, c.shadow ? "/images/a.img.shadow" : "") << c.flags;
        EXPECT_EQ(options.blockSize, c.deviceBlock) << c.blockSize << " at " << c.offset;
    }
}

// Mounted through the mount command: writable unless read-only is asked,
// and with a shadow, writable with the image untouched.
TEST_F(ImageMountingTest, TheMountFlagsDecideWhereWritesGo) {
    // One image goes through three mounts in a row: read-only, with a shadow, and writable. Each
    // must be ejected before the next, and before the file is read back.
    if (std::string why = CannotAttach(); !why.empty()) GTEST_SKIP() << why;
    Write("vol.img", MakeExt2());
    const std::string before = Read("vol.img");
    TFSSpec spec = Spec("vol.img");
    std::string out;

    UImageMounter::MountXWithExecutable(spec, UImageMounter::kReadOnly, 0);
    std::string loops = LoopsOf("vol.img");
    ASSERT_FALSE(loops.empty());
    // For "/dev/loop0\n", 11 characters long, this takes 11 - 6 = 5 characters from position 5:
    // "loop0".
    EXPECT_EQ(RunCommand("cat /sys/block/" + loops.substr(5, loops.size() - 6) + "/ro"), "1\n");
    EXPECT_NE(Run("touch '" + MountedAt("vol.img") + "/no'", &out), 0);
    ASSERT_EQ(UImageMounter::EjectImage(spec), noErr);

    UImageMounter::MountXWithExecutable(spec, UImageMounter::kShadow, 0);
    EXPECT_EQ(Run("echo shadowed > '" + MountedAt("vol.img") + "/s.txt'", &out), 0) << out;
    ASSERT_EQ(UImageMounter::EjectImage(spec), noErr);
    // Compared inside EXPECT_TRUE so that a failure does not print two images of 2 MB each.
    EXPECT_TRUE(Read("vol.img") == before) << "the image is untouched";
    EXPECT_GT(Read("vol.img.shadow").size(), 4096u);

    UImageMounter::MountXWithExecutable(spec, 0, 1024);
    EXPECT_EQ(Run("echo written > '" + MountedAt("vol.img") + "/w.txt'", &out), 0) << out;
    // The shadow file still lies beside the image, but without kShadow its content must not show
    // through.
    EXPECT_NE(Run("test -e '" + MountedAt("vol.img") + "/s.txt'", &out), 0) << "no shadow this time";
    ASSERT_EQ(UImageMounter::EjectImage(spec), noErr);
    // debugfs opens the image file itself, so the text must have reached the file and not just the
    // mounted volume.
    EXPECT_EQ(RunCommand("debugfs -R 'cat /w.txt' '" + Path("vol.img") + "' 2>/dev/null"), "written\n");
    EXPECT_EQ(LoopsOf("vol.img"), "");
}

} // namespace
