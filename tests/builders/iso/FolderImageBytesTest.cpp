// The bytes of an image built from a folder are a fixed function of the tree
// and the clock: a fixture tree with what scans and copies must get right
// (AppleDouble partners with Finder information and resource forks, a "._"
// name without its item, long, decomposed and case-twin names, files across
// the writer's buffer and runs of zeros) gives the image it always gave.
// A change to how folders are read or files copied must leave it as it is.
#include "IsoImageWriter.h"
#include "IsoTestSupport.h"

#include "base/Clock.h"
#include "files/Files.h"
#include "support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::int64_t kClockSeconds = 1700000000; // 2023-11-14 22:13:20 UTC
constexpr time_t kTreeSeconds = 1600000000;        // every item's dates

std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t x = seed;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return bytes;
}

class FolderImageBytesTest : public ScratchFolderTest {
protected:
    FolderImageBytesTest() : ScratchFolderTest("isobytes") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        const char* zone = getenv("TZ");
        if (zone) fZone = zone;
        fHadZone = zone != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        SetCurrentClock(&fClock);
    }

    void TearDown() override {
        SetCurrentClock(nullptr);
        if (fHadZone)
            setenv("TZ", fZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        ScratchFolderTest::TearDown();
    }

    void MakeTree() {
        for (const char* folder : {"tree", "tree/Photos", "tree/Photos/2023", "tree/Photos/2023/Summer",
                                   "tree/Source", "tree/Empty folder"})
            ASSERT_EQ(mkdir(Path(folder).c_str(), 0755), 0);
        WriteFile("tree/empty", "");
        WriteFile("tree/one", "1");
        WriteFile("tree/Source/sector less one.c", Pattern(2047, 1));
        WriteFile("tree/Source/sector.c", Pattern(2048, 2));
        WriteFile("tree/Source/sector and one.c", Pattern(2049, 3));
        WriteFile("tree/Source/Readme", "lower\n");
        WriteFile("tree/Source/README", "upper\n");
        WriteFile("tree/Photos/2023/Summer/IMG 0001 taken on the beach at dawn, before anybody else.jpg",
                  Pattern(1536 * 1024 + 77, 4));
        WriteFile("tree/Photos/2023/Summer/Cafe\xcc\x81 terrace.jpg", Pattern(300 * 1024, 5));
        WriteFile("tree/Photos/2023/zeros.raw", std::string(700 * 1024, '\0'));
        WriteFile("tree/Photos/after zeros.txt", "after\n");
        WriteFile("tree/._lost", "a partner whose item is gone");

        FSRef typed;
        WriteFile("tree/Source/typed.rsrc", "data fork");
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("tree/Source/typed.rsrc").c_str()),
                                &typed, nullptr),
                  noErr);
        FSCatalogInfo info{};
        FileInfo finder{'TEXT', 'kvTs', kHasBeenInited, {5, 6}, 0};
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        ASSERT_EQ(FSSetCatalogInfo(&typed, kFSCatInfoFinderInfo, &info), noErr);
        HFSUniStr255 resourceName;
        FSGetResourceForkName(&resourceName);
        FSIORefNum fork = 0;
        ASSERT_EQ(FSOpenFork(&typed, resourceName.length, resourceName.unicode, fsRdWrPerm, &fork), noErr);
        std::string resources = Pattern(5000, 6);
        ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, ByteCount(resources.size()), resources.data(), nullptr),
                  noErr);
        FSCloseFork(fork);

        // Dates last, deepest first: a new entry moves its folder's dates.
        std::string list = RunCommand("cd '" + Path("tree") + "' && find . -depth -print0");
        struct timespec times[2] = {{kTreeSeconds, 0}, {kTreeSeconds, 0}};
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find('\0', start);
            std::string item = list.substr(start, end - start);
            ASSERT_EQ(utimensat(AT_FDCWD, Path("tree/" + item).c_str(), times, AT_SYMLINK_NOFOLLOW), 0)
                << item;
            start = end + 1;
        }
    }

    std::string BuildImage() {
        CISOBuilder builder;
        // As the image tool builds it.
        builder.SetNaming(3);
        builder.SetDiscType(0);
        builder.SetWritePregap(0);
        builder.SetUseAppleExtensions(1);
        EXPECT_EQ(isotest::AddFolder(builder, Path("tree"), "FIXTURE"), noErr);
        isotest::WriteImage(builder, Path("fixture.iso"), 2048);
        return ReadFile("fixture.iso");
    }

    VirtualClock fClock{kClockSeconds * 1000000000LL};
    std::string fZone;
    bool fHadZone = false;
};

} // namespace

TEST_F(FolderImageBytesTest, AFixtureTreeGivesTheImageItAlwaysGave) {
    MakeTree();
    std::string image = BuildImage();
    EXPECT_EQ(image.size(), size_t(1325) * 2048);
    EXPECT_EQ(Fnv1a(image), 0xb748afbbfc3f3a93ULL) << std::hex << Fnv1a(image);
}
