// A files-and-folders disc written to a CD-R on the emulated drive: the
// write copies the small files into a hard-disk cache before recording and
// removes it after, the disc holds the folder as public readers see it, the
// write parameters carry the application code, and copies follow one
// another on the drive's stack of blank media.
#include "tests/contents/ContentsTestSupport.h"
#include "tests/support/EmulatedCDRecorder.h"

#include "src/disc/writing/CDiscWriteThread.h"
#include "src/images/CDiskCache.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/recording/mmc/ApplicationCode.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

using namespace contentstest;

class CachePrefs : public TypedPrefs {
public:
    short GetDiskCacheVolume() override { return fVolume; }
    short fVolume = 0;
};

// The fixture folder's content, which notes the cache files that exist when
// the first sectors are read, after the caching and before recording.
class WatchedContent : public CDataFilesNFolders {
public:
    explicit WatchedContent(std::string cacheFolder) : fCacheFolder(std::move(cacheFolder)) {}
    void ReadChunk(CChunk* chunk) override {
        if (!fSeen.exchange(true)) {
            std::lock_guard<std::mutex> lock(fLock);
            fItems = CDiskCache::cDiskCache ? CDiskCache::cDiskCache->GetNumItems() : -1;
            fFiles = CacheFiles(fCacheFolder);
        }
        CDataFilesNFolders::ReadChunk(chunk);
    }
    // Name and size of every cache file in the folder.
    static std::map<std::string, long> CacheFiles(const std::string& folder) {
        std::map<std::string, long> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().filename().string().rfind(CDiskCache::kFilePrefix, 0) == 0)
                files[entry.path().filename().string()] = long(entry.file_size());
        return files;
    }

    std::string fCacheFolder;
    std::atomic<bool> fSeen{false};
    std::mutex fLock;
    long fItems = 0;
    std::map<std::string, long> fFiles;
};

class HardDiskCacheWriteTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        const char* tmp = getenv("TMPDIR");
        fOldTmp = tmp ? tmp : "";
        fHadTmp = tmp != nullptr;
        setenv("TMPDIR", fFolder.c_str(), 1);
        fPrefs.fVolume = Spec("").GetVolume();
        fPrefs.fBurnProof = false;
        fPrefs.fCDSpeed = 40;
        gPrefs = &fPrefs;
        MakeFixtureTree();
        // Small files enough that the cache holds more than a few items.
        MakeFolder("Tree/Small");
        for (int i = 0; i < 20; ++i)
            WriteFile("Tree/Small/note" + std::to_string(i) + ".txt", std::string(100 + i * 37, char('a' + i)));
    }
    void TearDown() override {
        fRecorder.Stop();
        gApplicationCode = 0;
        if (fHadTmp)
            setenv("TMPDIR", fOldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ContentsTest::TearDown();
    }

    std::string CacheFolder() const { return Path("Kavor-" + std::to_string(geteuid())); }

    WatchedContent* AddTreeTrack(pipetest::PipelineDisc& disc) {
        auto* content = new WatchedContent(CacheFolder());
        TFSSpec tree = Spec("Tree");
        EXPECT_EQ(content->UseFSSpec(&tree, nullptr), noErr);
        disc.AddTrack(new CXATrack(content), 32000);
        return content;
    }

    short WriteCopy(CMMCDrive* drive, CDisc& disc) {
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        StAcquireDevice held(drive->GetDeviceRef(), true);
        return CDiscWriteThread::WriteDisc(&disc, options);
    }

    // The disc in the drive as an ISO file, extracted and compared with the
    // fixture folder (a hybrid volume adds the Finder's desktop database).
    void ExpectDiscHoldsTheTree(const std::string& name) {
        std::string error;
        ASSERT_TRUE(fRecorder.Sim().ExportISO(Path(name + ".iso"), &error)) << error;
        int status = -1;
        std::string extract = RunCommand("timeout 30 xorriso -osirrox on -indev '" + Path(name + ".iso") +
                                             "' -extract / '" + Path(name) + "' 2>&1",
                                         &status);
        ASSERT_EQ(status, 0) << extract;
        std::string diff = RunCommand("diff -r -x 'Desktop DB' -x 'Desktop DF' '" + Path("Tree") + "' '" +
                                          Path(name) + "' 2>&1",
                                      &status);
        EXPECT_EQ(status, 0) << diff;
    }

    CachePrefs fPrefs;
    EmulatedCDRecorder fRecorder;
    std::string fOldTmp;
    bool fHadTmp = false;
};

TEST_F(HardDiskCacheWriteTest, TheCacheIsFilledBeforeRecordingAndRemovedAfter) {
    CMMCDrive* drive = fRecorder.Start(MmcSimMedium::CDR, Path("medium"));
    ASSERT_NE(drive, nullptr);
    pipetest::PipelineDisc disc;
    WatchedContent* content = AddTreeTrack(disc);
    ASSERT_TRUE(DiscRequiresHardDiscCache(&disc));
    disc.SetForceCloseDisc(true);
    disc.PrepareToWrite();
    // As the disc sets it for a medium meant for a special use that the
    // user lets be written.
    gApplicationCode = 1;

    EXPECT_EQ(WriteCopy(drive, disc), 0);
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_TRUE(fAlerts.Shown().empty());
    disc.DoneWriting();

    {
        std::lock_guard<std::mutex> lock(content->fLock);
        EXPECT_GE(content->fItems, 22) << "the small files and the fixture's text files";
        ASSERT_EQ(content->fFiles.size(), 1u) << "one cache file while the disc was recorded";
        EXPECT_GE(content->fFiles.begin()->second, 32768) << "at least one whole segment written";
    }
    EXPECT_EQ(CDiskCache::cDiskCache, nullptr);
    EXPECT_TRUE(WatchedContent::CacheFiles(CacheFolder()).empty());
    EXPECT_EQ(fRecorder.Sim().GetState().writeParameters[7], 1);
    ExpectDiscHoldsTheTree("out");
}

TEST_F(HardDiskCacheWriteTest, CopiesFollowOneAnotherOnTheStackOfBlankMedia) {
    const std::vector<std::string> media = {Path("first"), Path("second"), Path("third")};
    CMMCDrive* drive = fRecorder.Start(MmcSimMedium::CDR, media[0], nullptr, {media[1], media[2]});
    ASSERT_NE(drive, nullptr);
    pipetest::PipelineDisc disc;
    AddTreeTrack(disc);
    disc.SetForceCloseDisc(true);
    disc.PrepareToWrite();
    for (size_t copy = 0; copy < media.size(); ++copy) {
        if (copy > 0) {
            disc.PrepareToWriteAgain();
            ASSERT_EQ(drive->Eject(), kUnitNoMedium);
            drive->CloseTray();
            ASSERT_TRUE(fRecorder.SpinUp());
        }
        EXPECT_EQ(WriteCopy(drive, disc), 0) << "copy " << copy + 1;
        EXPECT_TRUE(NoThreadLeft());
    }
    disc.DoneWriting();
    EXPECT_TRUE(fAlerts.Shown().empty());
    EXPECT_TRUE(fRecorder.Sim().WaitingMedia().empty());
    ExpectDiscHoldsTheTree("third-out");
    for (size_t copy = 1; copy < media.size(); ++copy) {
        int status = -1;
        std::string out = RunCommand("cmp '" + media[0] + "' '" + media[copy] + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
    }
}

} // namespace
