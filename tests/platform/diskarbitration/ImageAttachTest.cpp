// Images attached as read-only loop devices and mounted, as root: a plain
// file, and one served from memory through FUSE. The kernel here mounts
// ext2, so the images are ext2 volumes made by mkfs.ext2.
#include "base/MacErrors.h"
#include "diskarbitration/DAImageAttach.h"
#include "diskarbitration/DALoopDevices.h"
#include "diskarbitration/DAServedImageFile.h"
#include "diskarbitration/DAShadowImageSource.h"
#include "tests/support/ScratchFolderTest.h"

#include <atomic>
#include <unistd.h>
#include <cstring>

namespace {

class MemorySource : public DAImageSource {
public:
    explicit MemorySource(std::string bytes) : fBytes(std::move(bytes)) {}
    UInt64 Length() override { return fBytes.size(); }
    bool Read(UInt64 offset, size_t count, char* out) override {
        if (fFailReads) return false;
        std::memcpy(out, fBytes.data() + offset, count);
        return true;
    }
    // Set by the test while the FUSE thread reads.
    std::atomic<bool> fFailReads = false;

private:
    std::string fBytes;
};

class ImageAttachTest : public ScratchFolderTest {
protected:
    ImageAttachTest() : ScratchFolderTest("kavor-attach") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "attaching images without udisks2 needs root";
        if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse here";
        if (RunCommand("command -v mkfs.ext2 losetup findmnt").empty())
            GTEST_SKIP() << "no e2fsprogs or util-linux";
        // The served files live in the runtime folder: a private one.
        mkdir(Path("run").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", Path("run").c_str(), 1);
        // The label is the process's own: tests run side by side, and one
        // could otherwise see another's volume in the mount folder it left.
        Run("truncate -s 4M '" + Path("vol.img") + "' && mkfs.ext2 -q -L '" + Label() +
            "' '" + Path("vol.img") + "'");
        Run("debugfs -w -R 'write /etc/hostname hello' '" + Path("vol.img") + "'");
    }

    void TearDown() override {
        DAImageAttach::EjectServed();
        ScratchFolderTest::TearDown();
    }

    // A label of at most 16 bytes, which ext2 keeps whole.
    static std::string Label() { return "Kavor " + std::to_string(getpid()); }

    std::string LoopsOf(const std::string& file) {
        return RunCommand("losetup -n -O NAME,RO -j '" + file + "' | tr -s ' '");
    }
};

TEST_F(ImageAttachTest, APlainImageIsOneReadOnlyLoopDeviceWithItsVolumeMountedUntilEjected) {
    DAAttachedImage attached;
    std::string error;
    ASSERT_EQ(DAImageAttach::AttachAndMount(Path("vol.img"), nullptr, 0, 0, attached, error), noErr) << error;
    EXPECT_EQ(attached.imagePath, Path("vol.img"));
    std::string loops = LoopsOf(Path("vol.img"));
    EXPECT_EQ(loops, attached.device + " 1\n");
    EXPECT_EQ(Run("findmnt -n -o SOURCE,OPTIONS --target '" + attached.mountPoint + "' | cut -d, -f1"),
              attached.device + " ro\n");
    EXPECT_EQ(Run("cat '" + attached.mountPoint + "/hello'"), RunCommand("cat /etc/hostname"));
    EXPECT_NE(attached.mountPoint.find(Label()), std::string::npos);

    std::vector<DAAttachedImage> all = DAImageAttach::Attached();
    auto found =
        std::find_if(all.begin(), all.end(), [&](auto& a) { return a.imagePath == Path("vol.img"); });
    ASSERT_NE(found, all.end());
    EXPECT_EQ(found->mountPoint, attached.mountPoint);

    ASSERT_EQ(DAImageAttach::Eject(Path("vol.img"), error), noErr) << error;
    EXPECT_EQ(LoopsOf(Path("vol.img")), "");
    EXPECT_EQ(RunCommand("findmnt -n '" + attached.mountPoint + "'"), "");
}

TEST_F(ImageAttachTest, AServedImageReadsAsTheSourceAndStopsWithTheEject) {
    std::string bytes = ReadFile("vol.img");
    WriteFile("packed.dmg", "not the volume");
    DAAttachedImage attached;
    std::string error;
    ASSERT_EQ(DAImageAttach::AttachAndMount(Path("packed.dmg"), std::make_unique<MemorySource>(bytes), 0, 0,
                                            attached, error),
              noErr)
        << error;
    // The device reads the served bytes, not the file on disk.
    EXPECT_EQ(Run("cmp '" + attached.device + "' '" + Path("vol.img") + "' && echo same"), "same\n");
    EXPECT_EQ(Run("cat '" + attached.mountPoint + "/hello'"), RunCommand("cat /etc/hostname"));
    std::vector<DAAttachedImage> all = DAImageAttach::Attached();
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(), [&](auto& a) { return a.imagePath == Path("packed.dmg"); }), 1);
    EXPECT_NE(RunCommand("findmnt -n -t fuse.kavor-image"), "");

    ASSERT_EQ(DAImageAttach::Eject(Path("packed.dmg"), error), noErr) << error;
    EXPECT_EQ(RunCommand("findmnt -n '" + attached.mountPoint + "'"), "");
    EXPECT_EQ(RunCommand("findmnt -n -o TARGET -t fuse.kavor-image | grep '" + Path("run") + "'"), "");
    all = DAImageAttach::Attached();
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(), [&](auto& a) { return a.imagePath == Path("packed.dmg"); }), 0);
}

TEST_F(ImageAttachTest, AVolumeThatCannotBeMountedLeavesNothingAttachedOrServed) {
    WriteFile("blank.img", std::string(1 << 20, '\0'));
    for (bool served : {false, true}) {
        DAAttachedImage attached;
        std::string error;
        std::unique_ptr<DAImageSource> source;
        if (served) source = std::make_unique<MemorySource>(std::string(1 << 20, '\0'));
        EXPECT_EQ(DAImageAttach::AttachAndMount(Path("blank.img"), std::move(source), 0, 0, attached, error),
                  ioErr);
        EXPECT_NE(error.find("no volume"), std::string::npos) << error;
        EXPECT_EQ(LoopsOf(Path("blank.img")), "");
        EXPECT_EQ(RunCommand("findmnt -n -o TARGET -t fuse.kavor-image | grep '" + Path("run") + "'"), "");
    }
    std::string error;
    DAAttachedImage attached;
    EXPECT_EQ(DAImageAttach::AttachAndMount("relative.img", nullptr, 0, 0, attached, error), paramErr);
}

TEST_F(ImageAttachTest, AServedFileAnswersReadErrorsAsInputOutputErrors) {
    auto source = std::make_unique<MemorySource>(std::string(8192, 'x'));
    MemorySource* raw = source.get();
    DAServedImageFile served(std::move(source), "a/b");
    ASSERT_EQ(served.Start(), noErr) << served.ErrorText();
    EXPECT_EQ(served.FilePath(), served.MountPoint() + "/image");
    EXPECT_EQ(Run("stat -c '%s %a' '" + served.FilePath() + "'"), "8192 400\n");
    EXPECT_EQ(Run("stat -c %a '" + served.MountPoint() + "/..'"), "700\n");
    raw->fFailReads = true;
    EXPECT_NE(Run("dd if='" + served.FilePath() + "' iflag=direct bs=4096 count=1 of=/dev/null", 1)
                  .find("Input/output error"),
              std::string::npos);
    served.Stop();
    EXPECT_EQ(RunCommand("findmnt -n '" + served.MountPoint() + "'"), "");
}

// Asked for, a writable image is attached and mounted read-write: what is
// written on its volume is in the image after the eject.
TEST_F(ImageAttachTest, AWritableImageTakesWhatIsWrittenOnItsVolume) {
    DAAttachOptions options;
    options.readOnly = false;
    DAAttachedImage attached;
    std::string error;
    ASSERT_EQ(DAImageAttach::AttachAndMount(Path("vol.img"), nullptr, 0, 0, options, attached, error), noErr)
        << error;
    EXPECT_EQ(LoopsOf(Path("vol.img")), attached.device + " 0\n");
    Run("echo written > '" + attached.mountPoint + "/new.txt'");
    ASSERT_EQ(DAImageAttach::Eject(Path("vol.img"), error), noErr) << error;
    EXPECT_EQ(RunCommand("debugfs -R 'cat /new.txt' '" + Path("vol.img") + "' 2>/dev/null"), "written\n");
}

// With a shadow, the volume is writable and the image never changes: the
// writes are in the shadow, which a later attach with it shows again and an
// attach without it does not.
TEST_F(ImageAttachTest, AShadowTakesTheWritesAndLeavesTheImageAsItWas) {
    const std::string before = ReadFile("vol.img");
    DAAttachOptions options;
    options.shadowPath = Path("vol.img.shadow");
    DAAttachedImage attached;
    std::string error;
    ASSERT_EQ(DAImageAttach::AttachAndMount(Path("vol.img"), nullptr, 0, 0, options, attached, error), noErr)
        << error;
    EXPECT_EQ(Run("findmnt -n -o OPTIONS --target '" + attached.mountPoint + "' | cut -d, -f1"), "rw\n");
    Run("echo shadowed > '" + attached.mountPoint + "/new.txt' && sync");
    ASSERT_EQ(DAImageAttach::Eject(Path("vol.img"), error), noErr) << error;
    EXPECT_TRUE(ReadFile("vol.img") == before) << "the image is untouched";
    EXPECT_EQ(RunCommand("findmnt -n -o TARGET -t fuse.kavor-image | grep '" + Path("run") + "'"), "");

    ASSERT_EQ(DAImageAttach::AttachAndMount(Path("vol.img"), nullptr, 0, 0, options, attached, error), noErr)
        << error;
    EXPECT_EQ(Run("cat '" + attached.mountPoint + "/new.txt'"), "shadowed\n");
    ASSERT_EQ(DAImageAttach::Eject(Path("vol.img"), error), noErr) << error;
    ASSERT_EQ(DAImageAttach::AttachAndMount(Path("vol.img"), nullptr, 0, 0, attached, error), noErr) << error;
    EXPECT_EQ(RunCommand("test -e '" + attached.mountPoint + "/new.txt' || echo absent"), "absent\n");
    ASSERT_EQ(DAImageAttach::Eject(Path("vol.img"), error), noErr) << error;

    // A shadow made for another image is refused, and left as it was.
    WriteFile("other.img", std::string(8192, 'o'));
    const std::string shadow = ReadFile("vol.img.shadow");
    options.shadowPath = Path("vol.img.shadow");
    EXPECT_EQ(DAImageAttach::AttachAndMount(Path("other.img"), nullptr, 0, 0, options, attached, error),
              ioErr);
    EXPECT_NE(error.find("not a shadow"), std::string::npos) << error;
    EXPECT_TRUE(ReadFile("vol.img.shadow") == shadow);
}

// The device takes the block size asked for, which a volume of larger
// blocks still mounts on; a size no device has is refused.
TEST_F(ImageAttachTest, TheDeviceTakesTheBlockSizeAskedFor) {
    Run("truncate -s 4M '" + Path("big.img") + "' && mkfs.ext2 -q -b 4096 '" + Path("big.img") + "'");
    DAAttachOptions options;
    options.blockSize = 2048;
    DAAttachedImage attached;
    std::string error;
    ASSERT_EQ(DAImageAttach::AttachAndMount(Path("big.img"), nullptr, 0, 0, options, attached, error), noErr)
        << error;
    EXPECT_EQ(DALoopDevices::BlockSize(attached.device), 2048u);
    EXPECT_EQ(Run("blockdev --getss '" + attached.device + "'"), "2048\n");
    ASSERT_EQ(DAImageAttach::Eject(Path("big.img"), error), noErr) << error;
    options.blockSize = 2352;
    EXPECT_EQ(DAImageAttach::AttachAndMount(Path("big.img"), nullptr, 0, 0, options, attached, error),
              paramErr);
    EXPECT_EQ(LoopsOf(Path("big.img")), "");
    // A volume of 1024-byte blocks cannot lie on 2048-byte ones: its device
    // keeps the system's 512.
    options.blockSize = 2048;
    ASSERT_EQ(DAImageAttach::AttachAndMount(Path("vol.img"), nullptr, 0, 0, options, attached, error), noErr)
        << error;
    EXPECT_EQ(DALoopDevices::BlockSize(attached.device), 512u);
    EXPECT_EQ(RunCommand("cat '" + attached.mountPoint + "/hello'"), RunCommand("cat /etc/hostname"));
    ASSERT_EQ(DAImageAttach::Eject(Path("vol.img"), error), noErr) << error;
}

// A second volume further in the image (a hybrid's Mac volume) is mounted
// beside the first; one the system cannot mount is left out, and the eject
// takes every device of the image.
TEST_F(ImageAttachTest, FurtherVolumesOfTheImageAreMountedBesideTheFirst) {
    Run("truncate -s 4M '" + Path("second.img") + "' && mkfs.ext2 -q -L 'Second " + std::to_string(getpid()) +
        "' '" + Path("second.img") + "' && cat '" + Path("vol.img") + "' '" + Path("second.img") + "' > '" +
        Path("hybrid.img") + "' && truncate -s +1M '" + Path("hybrid.img") + "'");
    DAAttachOptions options;
    options.alsoAt = {4 << 20, 8 << 20};
    DAAttachedImage attached;
    std::string error;
    ASSERT_EQ(DAImageAttach::AttachAndMount(Path("hybrid.img"), nullptr, 0, 0, options, attached, error),
              noErr)
        << error;
    std::vector<std::string> points;
    for (const DAAttachedImage& image : DAImageAttach::Attached())
        if (image.imagePath == Path("hybrid.img")) points.push_back(image.mountPoint);
    ASSERT_EQ(points.size(), 2u) << "the blank megabyte at the end holds no volume";
    for (const std::string& point : points)
        EXPECT_FALSE(point.empty());
    const std::string second = points[0] == attached.mountPoint ? points[1] : points[0];
    EXPECT_NE(second.find("Second"), std::string::npos) << second;
    ASSERT_EQ(DAImageAttach::Eject(Path("hybrid.img"), error), noErr) << error;
    EXPECT_EQ(LoopsOf(Path("hybrid.img")), "");
}

// The shadow's own reads and writes: pieces partly written keep the image's
// other bytes, writes past the end are refused.
TEST(ShadowImageSource, PartWrittenPiecesKeepTheImagesOtherBytes) {
    const std::string path = ::testing::TempDir() + "kavor-shadow-" + std::to_string(getpid());
    std::string image(3 * 4096 + 100, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = char('a' + i % 26);
    std::string error;
    auto shadow = DAShadowImageSource::Open(std::make_unique<MemorySource>(image), path, error);
    ASSERT_TRUE(shadow) << error;
    ASSERT_TRUE(shadow->Write(4090, 10, "0123456789"));
    ASSERT_TRUE(shadow->Write(3 * 4096 + 99, 1, "!"));
    EXPECT_FALSE(shadow->Write(3 * 4096 + 100, 1, "x"));
    std::string expected = image;
    expected.replace(4090, 10, "0123456789");
    expected[3 * 4096 + 99] = '!';
    std::string back(image.size(), '\0');
    ASSERT_TRUE(shadow->Read(0, back.size(), back.data()));
    EXPECT_TRUE(back == expected);
    shadow.reset();
    shadow = DAShadowImageSource::Open(std::make_unique<MemorySource>(image), path, error);
    ASSERT_TRUE(shadow) << error;
    ASSERT_TRUE(shadow->Read(0, back.size(), back.data()));
    EXPECT_TRUE(back == expected) << "the shadow outlives its source";
    shadow.reset();
    EXPECT_FALSE(DAShadowImageSource::Open(std::make_unique<MemorySource>(image + "x"), path, error));
    ::unlink(path.c_str());
}

} // namespace
