// A copy whose source drive is the recorder itself: every track is read into
// a file on the disk-cache volume before the write, and read from there.
#include "CopyDiscSupport.h"

#include "files/folders/Folders.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/UDisc.h"
#include "tests/support/FailureCode.h"

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using namespace copytest;

// Loads a two-track disc into the simulated recorder, hands its driver to a CCopyDisc and runs
// UDisc::PreCache on it, then looks on disk for the files that result. SetUp puts the test's own
// preferences and TMPDIR in place, which has to happen before PreCache runs because they decide
// where the files go. The files last until DisposeTracks deletes them. Two further cases make the
// caching fail: a sector that cannot be read and a volume without enough room.
constexpr long kSectors = 400;

// The private temporary folder of the volume.
std::string TemporaryFolder(short volume) {
    FSRef folder;
    // False asks that no folder be created, so looking for it does not change the volume; a
    // missing folder gives the empty string.
    if (FSFindFolder(volume, kTemporaryFolderType, false, &folder) != noErr) return std::string();
    UInt8 path[1024];
    if (FSRefMakePath(&folder, path, sizeof path) != noErr) return std::string();
    return reinterpret_cast<char*>(path);
}

// A folder that cannot be opened gives the same empty list as one without cache files, so a caller
// that must tell them apart checks the folder first.
std::vector<std::string> PreCacheFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, "kavor-precache-", 15) == 0)
                files.push_back(folder + "/" + entry->d_name);
        closedir(dir);
    }
    return files;
}

class CachePrefs : public TestPrefs {
public:
    short GetDiskCacheVolume() override { return fVolume; }
    short fVolume = 0;
};

class PreCacheTest : public CopyTest {
protected:
    void SetUp() override {
        CopyTest::SetUp();
        gPrefs = &fCachePrefs;
        // A temporary folder of this test's own: tests running beside it
        // cache files too.
        mkdir(Path("tmp").c_str(), 0700);
        setenv("TMPDIR", Path("tmp").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TMPDIR");
        CopyTest::TearDown();
    }

    // A data track and a second one after the gap, as written at once.
    std::string TwoTrackLayout(long sectors) {
        // The gap is 152 sectors: with 400 sectors to a track, track 2 starts at sector 552.
        return "session 1 final 0\ntrack 1 0 " + std::to_string(sectors) + " 8 0 2 4 0\ntrack 2 " +
               std::to_string(sectors + 152) + " " + std::to_string(sectors) + " 8 0 2 4 0\n";
    }

    CachePrefs fCachePrefs;
};

TEST_F(PreCacheTest, OneDriveCopyReadsEveryTrackIntoAPrivateBackFileFirst) {
    // One track and its gap, 552 sectors. The medium is this block twice, so track 2 begins with
    // the same bytes as data.
    std::string data = std::string(size_t(kSectors + 152) * 2048, '\0');
    // Modulo 256, i * 5 repeats with each 2048-byte sector, and the sector number shifts it:
    // sector 0 starts 0, 5, 10 and sector 1 starts 1, 6, 11. A read one sector off would not
    // match.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char((i / 2048 + i * 5) & 0xFF);
    TDriver source = LoadRecorderSource(TwoTrackLayout(kSectors), Mode1Medium(data + data));
    ASSERT_FALSE(source.IsEmpty());
    CCopyDisc disc;
    disc.SetDriver(source);
    ASSERT_EQ(disc.GetNumTracks(), 2);
    short tracks[99];
    ASSERT_EQ(UDisc::GetTracksToPreCache(&disc, tracks), 2);
    EXPECT_EQ(tracks[0], 1);
    EXPECT_EQ(tracks[1], 2);

    ASSERT_TRUE(UDisc::PreCache(&disc));
    EXPECT_TRUE(fAlerts.Shown().empty());
    EXPECT_TRUE(UDisc::DiscIsPreCached(&disc));
    EXPECT_EQ(UDisc::GetTracksToPreCache(&disc, tracks), 0) << "nothing is left to cache";
    EXPECT_FALSE(UDisc::PreCache(&disc));

    std::string folder = TemporaryFolder(0);
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::vector<std::string> files = PreCacheFiles(folder);
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& file : files) {
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        // The layout gives both tracks the same length, so track 1's count serves for both files.
        EXPECT_EQ(info.st_size, off_t(disc.NthTrack(1)->GetNumSectors()) * 2048);
        EXPECT_EQ(info.st_mode & 0077, 0u) << "only the user reads it";
        EXPECT_EQ(TFSSpec(file.c_str()).GetFileType(), OSType('BACK'));
    }

    // The second track now reads from its file, with the drive's data.
    CTrackData* second = disc.NthTrack(2)->GetTrackData();
    std::string sectors(size_t(10) * 2048, '\0');
    ASSERT_EQ(second->ReadFirstSectors(sectors.data(), 10), noErr);
    EXPECT_TRUE(sectors == data.substr(0, sectors.size()));

    disc.DisposeTracks();
    EXPECT_TRUE(PreCacheFiles(folder).empty()) << "deleted with their tracks";
}

TEST_F(PreCacheTest, AnUnreadableSectorStopsTheRestAndLeavesNoPartialFile) {
    std::string data = std::string(size_t(kSectors + 152) * 2048, char(0x33));
    TDriver source = LoadRecorderSource(TwoTrackLayout(kSectors), Mode1Medium(data + data));
    ASSERT_FALSE(source.IsEmpty());
    std::string error;
    // Sector 752 is 200 sectors into track 2, so track 1 is read whole before the failure.
    ASSERT_TRUE(
        fRecorder.Sim().Faults().AddRule("unreadable " + std::to_string(kSectors + 152 + 200), &error))
        << error;
    CCopyDisc disc;
    disc.SetDriver(source);
    ASSERT_EQ(disc.GetNumTracks(), 2);
    EXPECT_NE(CodeOf([&] { UDisc::PreCache(&disc); }), 0);
    EXPECT_TRUE(disc.NthTrack(1)->GetTrackData()->HasBackingStore())
        << "a track cached before keeps its file";
    EXPECT_FALSE(disc.NthTrack(2)->GetTrackData()->HasBackingStore());
    EXPECT_EQ(PreCacheFiles(TemporaryFolder(0)).size(), 1u);
    disc.DisposeTracks();
    EXPECT_TRUE(PreCacheFiles(TemporaryFolder(0)).empty());
}

TEST_F(PreCacheTest, TooLittleRoomFailsBeforeAnyFileOrDialog) {
    if (geteuid() != 0) GTEST_SKIP() << "a small volume of its own needs root";
    ASSERT_EQ(Run("mkdir -p small"), 0);
    if (mount("tmpfs", Path("small").c_str(), "tmpfs", 0, "size=10m,mode=0755") != 0)
        GTEST_SKIP() << "no tmpfs here";
    // Unmounts on each way out, a failed assertion's return included. Declared before the disc, it
    // is destroyed after it, yet before TearDown runs.
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount{Path("small")};
    fCachePrefs.fVolume = TFSSpec(Path("small").c_str()).GetVolume();
    ASSERT_NE(fCachePrefs.fVolume, 0);

    // Two tracks of 10 MB each, which the check finds before reading any.
    long sectors = 5120;
    // Stays empty because the sizes come from the layout. One track of 5120 * 2048 = 10,485,760
    // bytes equals the whole 10 MB volume, and two need twice that.
    std::string medium;
    TDriver source = LoadRecorderSource(TwoTrackLayout(sectors), medium);
    ASSERT_FALSE(source.IsEmpty());
    CCopyDisc disc;
    disc.SetDriver(source);
    ASSERT_EQ(disc.GetNumTracks(), 2);
    // -34 is dskFulErr, the Mac OS disk-full error.
    EXPECT_EQ(CodeOf([&] { UDisc::PreCache(&disc); }), -34);
    EXPECT_FALSE(UDisc::DiscIsPreCached(&disc));
    EXPECT_TRUE(PreCacheFiles(TemporaryFolder(fCachePrefs.fVolume)).empty());
}

} // namespace
