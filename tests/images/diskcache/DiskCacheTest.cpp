// The disk cache: a scratch file that nobody else can read or have prepared,
// items back byte for byte across segment boundaries, forks that changed
// since the disc was measured, and the caching step of a whole disc.
#include "carbon/dialogs/InteractionPolicy.h"
#include "files/folders/FSTemporaryFiles.h"
#include "resources/Resources.h"
#include "src/disc/chunks/UCacheSupport.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/framework/core/CApplication.h"
#include "src/images/CDiskCache.h"
#include "src/images/UDiskCache.h"
#include "src/images/sectors/CForkReadAhead.h"
#include "tests/disc/DiscTestSupport.h"
#include "tests/images/udif/ImageTestSupport.h"
#include "tests/images/sectors/ListPlan.h"
#include "tests/platform/carbon/ScriptedPolicy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include "tests/support/TestPaths.h"

namespace {

// Fills a disk cache with noise or with files of a scratch folder, then reads the items back and
// compares them byte for byte. Some calls go straight to a CDiskCache, others through UDiskCache,
// which finds the live cache by itself; forks and whole discs take the second way. A fork that
// fails reaches the user as an alert, whose texts ShownTexts collects, and the caller as an error
// that CodeOf turns into a number. The fixture points TMPDIR at its scratch folder, and this has
// to happen before a cache is made, since the cache's file goes there.
std::string Text(const TCFString& text) {
    char buffer[1024];
    return text.UTF8(sizeof buffer - 1, buffer);
}

// Keeps the texts of every message shown.
class ShownTexts : public InteractionObserver {
public:
    // An alert may carry several texts, and later alerts add to earlier ones until a test clears
    // fTexts.
    void AlertAnswered(const AlertRequest& alert, SInt16) override {
        for (const std::string& text : alert.texts)
            fTexts += text + "\n";
    }
    std::string fTexts;
};

// Notes what the caching step asks of its progress pane and draws nothing. A total of 0 with an
// empty text means that the pane was left alone.
class CountingPane : public CProgressIndicator {
public:
    void Push() override { ++fPushes; }
    void Pop() override { ++fPops; }
    void SetTotalToDo(long total) override { fTotal = total; }
    void SetString(const TCFString& text) override { fText = Text(text); }
    int fPushes = 0, fPops = 0;
    long fTotal = 0;
    std::string fText;
};

// A content whose items are files of the scratch folder, cached as forks.
class FilesContent : public TestContent {
public:
    FilesContent() { fNeedsHardDiskCache = true; }
    // Adds up the measured lengths from fFiles without looking at the disk. The limit passed in is
    // kept so that a test can compare it with the cache's own.
    void CalculateHardDiskCacheSize(long maxItem, long* bytes, long* items) override {
        fMaxItemAsked = maxItem;
        *bytes = 0;
        *items = long(fFiles.size());
        for (auto& file : fFiles)
            *bytes += file.second;
    }
    // References are added in the order of fFiles, so entry i of fRefs belongs to entry i of
    // fFiles. An error thrown by CacheFork ends the loop and leaves the remaining files out. The
    // last argument, 0, picks the data fork.
    void CacheToHardDisk(long, CProgressIndicator* progress) override {
        fProgress = progress;
        for (auto& file : fFiles) {
            FSSpec spec = file.first.GetFSSpec();
            fRefs.push_back(UDiskCache::CacheFork(spec, file.second, 0));
        }
    }
    std::vector<std::pair<TFSSpec, long>> fFiles;
    std::vector<long> fRefs;
    long fMaxItemAsked = 0;
    CProgressIndicator* fProgress = nullptr;
};

class DiskCacheTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        fOldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        // Has to come before the first CDiskCache, which makes its folder under TMPDIR.
        setenv("TMPDIR", Path().c_str(), 1);
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fShown);
        fVolume = Spec("").GetVolume();
    }
    void TearDown() override {
        // Both are members of the fixture, so they are unhooked before they are destroyed.
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        // SetUp remembers a missing TMPDIR as an empty string, so empty means that the variable is
        // removed again.
        if (fOldTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", fOldTmp.c_str(), 1);
        ImageTest::TearDown();
    }

    // The folder is named for the effective user, for example Kavor-501 for user ID 501.
    std::string CacheFolder() const { return Path("Kavor-" + std::to_string(geteuid())); }
    std::string PathOf(CDiskCache& cache) { return CacheFolder() + "/" + Text(cache.GetFile().GetName()); }
    // The explicit length lets zero bytes in the noise count as content instead of ending the
    // string.
    std::string Item(CDiskCache& cache, long index, long length) {
        return std::string(cache.GetCachedItem(index, length), size_t(length));
    }

    CApplication fApplication;
    short fResources = -1;
    ScriptedPolicy fUser;
    ShownTexts fShown;
    short fVolume = 0;
    std::string fOldTmp;
};

TEST_F(DiskCacheTest, TheFileIsPrivateReservedAndGoneWithTheCache) {
    std::string path;
    {
        // Segments are 32768 bytes and an item may have up to 16384. The inner scope destroys the
        // cache while path lives on, so the last checks can see what the destructor left behind.
        CDiskCache cache(fVolume, 32768, 16384);
        EXPECT_EQ(CDiskCache::cDiskCache, &cache);
        path = PathOf(cache);
        struct stat folder, file;
        ASSERT_EQ(stat(CacheFolder().c_str(), &folder), 0);
        ASSERT_EQ(stat(path.c_str(), &file), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        EXPECT_EQ(file.st_mode & 0777, 0600u);
        // The file's name has to begin with the prefix, right after the folder and its slash.
        EXPECT_EQ(path.rfind(std::string(CDiskCache::kFilePrefix)), CacheFolder().size() + 1);
        // One byte reserves a whole segment, and the length stays 0.
        cache.Allocate(Int64(1), 4);
        ASSERT_EQ(stat(path.c_str(), &file), 0);
        EXPECT_EQ(file.st_size, 0);
        // st_blocks counts units of 512 bytes, so a reserved segment shows as at least 64 of them
        // although the length is 0.
        EXPECT_GE(file.st_blocks * 512, 32768);
    }
    EXPECT_EQ(CDiskCache::cDiskCache, nullptr);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(DiskCacheTest, ItemsComeBackByteForByteAcrossSegments) {
    CDiskCache cache(fVolume, 1024, 1024);
    // 974 + 100 puts the second item 50 bytes before the first boundary's
    // end; the later ones cross further boundaries and fill segments exactly.
    std::vector<std::vector<uint8_t>> items = {Noise(974, 1), Noise(100, 2), Noise(0, 3), Noise(700, 4),
                                               Noise(1, 5),   Noise(673, 6), Noise(650, 7)};
    std::vector<long> refs;
    for (auto& item : items)
        refs.push_back(cache.CacheItem(reinterpret_cast<char*>(item.data()), long(item.size())));
    cache.Flush();
    // Indexes count from 1, and the empty item takes one of its own.
    EXPECT_EQ(refs, (std::vector<long>{1, 2, 3, 4, 5, 6, 7}));
    // Backwards, so every item loads its segments again.
    for (size_t i = items.size(); i-- > 0;)
        EXPECT_EQ(Item(cache, refs[i], long(items[i].size())), std::string(items[i].begin(), items[i].end())) << i;
    // The lengths add up to 3098, which is three segments of 1024 and 26 bytes more. The file is
    // expected to end on a whole segment, so it has four.
    EXPECT_EQ(cache.GetFile().GetLength(), Int64(4 * 1024));
}

TEST_F(DiskCacheTest, AnItemReadBeforeTheLastFlushIsNotLost) {
    CDiskCache cache(fVolume, 1024, 512);
    auto first = Noise(300, 8), second = Noise(200, 9);
    cache.CacheItem(reinterpret_cast<char*>(first.data()), 300);
    // Both items fit in one segment, 300 + 200 of 1024 bytes. This read comes while that segment
    // is still being filled, and must neither miss the unflushed bytes nor spoil the place where
    // the next item goes.
    EXPECT_EQ(Item(cache, 1, 300), std::string(first.begin(), first.end()));
    cache.CacheItem(reinterpret_cast<char*>(second.data()), 200);
    cache.Flush();
    EXPECT_EQ(Item(cache, 2, 200), std::string(second.begin(), second.end()));
    EXPECT_EQ(Item(cache, 1, 300), std::string(first.begin(), first.end()));
}

TEST_F(DiskCacheTest, WrongLengthsIndexesAndNoCacheAreRefused) {
    // With no cache alive, reading an item is an error, since there is nothing to return.
    EXPECT_EQ(CodeOf([] { UDiskCache::GetCachedItem(1, 10); }), paramErr);
    FSSpec none = Spec("missing").GetFSSpec();
    // Caching without a cache gives reference 0, which is no valid index. The missing file raises
    // no error here.
    EXPECT_EQ(UDiskCache::CacheFork(none, 10, 0), 0);
    EXPECT_EQ(UDiskCache::GetMaxItemSize(), 0);
    // These two have to return quietly without a cache; a thrown error would fail the test.
    UDiskCache::Allocate(100, 1);
    UDiskCache::Flush();

    CDiskCache cache(fVolume, 1024, 512);
    auto bytes = Noise(10, 10);
    cache.CacheItem(reinterpret_cast<char*>(bytes.data()), 10);
    EXPECT_EQ(UDiskCache::GetMaxItemSize(), 512);
    // The length asked for has to match the cached one exactly, and with one item in the cache 1
    // is the sole valid index.
    EXPECT_EQ(CodeOf([&] { cache.GetCachedItem(1, 11); }), paramErr);
    EXPECT_EQ(CodeOf([&] { cache.GetCachedItem(0, 10); }), paramErr);
    EXPECT_EQ(CodeOf([&] { cache.GetCachedItem(2, 10); }), paramErr);
    // 513 is one over the item limit. The buffer holds just 10 bytes, so the refusal has to come
    // before anything is copied from it.
    EXPECT_EQ(CodeOf([&] { cache.CacheItem(reinterpret_cast<char*>(bytes.data()), 513); }), paramErr);
}

TEST_F(DiskCacheTest, ForksAreCachedAndAChangedForkIsReportedOnce) {
    WriteBytes("data", Noise(5000, 11));
    CDiskCache cache(fVolume, 4096, 8192);
    FSSpec spec = Spec("data").GetFSSpec();
    // 5000 bytes are more than one segment of 4096, so the fork lies across two.
    long ref = UDiskCache::CacheFork(spec, 5000, 0);
    UDiskCache::Flush();
    auto expected = Noise(5000, 11);
    EXPECT_EQ(std::string(UDiskCache::GetCachedItem(ref, 5000), 5000), std::string(expected.begin(), expected.end()));

    // The file has 5000 bytes, one more than the 4999 claimed, which counts as changed. The second
    // case asks for the resource fork, and its text has to say so.
    struct Case {
        long length;
        unsigned char resourceFork;
        const char* text;
    } cases[] = {{4999, 0, "The file \"data\" could not be read (error -36)."},
                 {12, 1, "The resource fork of the file \"data\" could not be read (error -36)."}};
    for (const Case& c : cases) {
        fShown.fTexts.clear();
        // The caller gets 1 in place of the file error, whose number stands in the text shown to
        // the user.
        EXPECT_EQ(CodeOf([&] { UDiskCache::CacheFork(spec, c.length, c.resourceFork); }), 1);
        EXPECT_NE(fShown.fTexts.find(c.text), std::string::npos) << fShown.fTexts;
    }
    // The failed forks must not count as items; the first one is still the only one.
    EXPECT_EQ(cache.GetNumItems(), 1);
}

// Forks taken from a read-ahead (which opens and reads them on its workers
// before their turn) give the cache the bytes and the failures of opening
// each in its turn: a fork shorter or longer than the disc measured, or gone,
// is told to the user by name and stops the caching.
TEST_F(DiskCacheTest, ForksReadAheadAreCachedAsInTheirTurn) {
    // Both ways of reading run through the same table, so they have to agree on bytes, error
    // numbers and texts. 8192 is the largest item allowed and passes, while 9000 is refused with
    // -50 although the file's length is as measured.
    struct Case {
        const char* name;
        long onDisk; // -1: removed after the disc was measured
        long measured;
        const char* told;
    } cases[] = {
        {"kept", 5000, 5000, nullptr},
        {"empty", 0, 0, nullptr},
        {"largest", 8192, 8192, nullptr},
        {"truncated", 3000, 5000, "The file \"truncated\" could not be read (error -36)."},
        {"grown", 6000, 5000, "The file \"grown\" could not be read (error -36)."},
        {"too big for an item", 9000, 9000, "The file \"too big for an item\" could not be read (error -50)."},
        {"of a negative length", 10, -1, "The file \"of a negative length\" could not be read (error -36)."},
        {"removed", -1, 700, "The file \"removed\" could not be read (error -43)."},
    };
    for (bool readAhead : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (readAhead ? ", read ahead" : ", in turn"));
            // A file to be removed is first written with 10 bytes, so that its FSSpec is made
            // while it still exists.
            WriteBytes(c.name, Noise(size_t(c.onDisk < 0 ? 10 : c.onDisk), 12));
            FSSpec spec = Spec(c.name).GetFSSpec();
            if (c.onDisk < 0) {
                ASSERT_EQ(std::remove(Path(c.name).c_str()), 0);
            }
            // The plan names a fork before and after the one cached, which
            // the cache never asks for.
            ListPlan plan({{Spec("").GetFSSpec(), false, Int64(0)},
                           {spec, false, Int64(c.measured)},
                           {spec, true, Int64(c.measured)}});
            // A new cache for each case makes the item count below belong to that case alone.
            CDiskCache cache(fVolume, 4096, 8192);
            std::unique_ptr<CForkReadAhead> ahead;
            if (readAhead) {
                ahead = std::make_unique<CForkReadAhead>(nullptr, plan);
                ASSERT_TRUE(UDiskCache::SetReadAhead(ahead.get()));
            }
            fShown.fTexts.clear();
            long ref = 0;
            OSErr err = CodeOf([&] { ref = UDiskCache::CacheFork(spec, c.measured, 0); });
            // The cache must not keep a pointer to the read-ahead, which is destroyed before it at
            // the end of the round. CodeOf has caught any error by now, so this line also runs
            // after a failure.
            UDiskCache::SetReadAhead(nullptr);
            if (c.told) {
                EXPECT_EQ(err, 1);
                EXPECT_NE(fShown.fTexts.find(c.told), std::string::npos) << fShown.fTexts;
                EXPECT_EQ(cache.GetNumItems(), 0);
                continue;
            }
            ASSERT_EQ(err, noErr);
            EXPECT_EQ(fShown.fTexts, "");
            auto expected = Noise(size_t(c.onDisk), 12);
            // Read after the read-ahead was taken away, so the bytes come from the cache itself.
            EXPECT_EQ(Item(cache, ref, c.measured), std::string(expected.begin(), expected.end()));
        }
    }
}

// Making a cache clears its folder of old cache files. The stale file carries the prefix and
// nobody holds it, so it goes; the other has a different name and stays.
TEST_F(DiskCacheTest, LeftoversGoButTheFilesOfARunningCopyStay) {
    ASSERT_EQ(mkdir(CacheFolder().c_str(), 0700), 0);
    std::string stale = CacheFolder() + "/" + CDiskCache::kFilePrefix + "stale1";
    std::string other = CacheFolder() + "/unrelated";
    WriteFile("Kavor-" + std::to_string(geteuid()) + "/" + CDiskCache::kFilePrefix + "stale1", "old");
    WriteFile("Kavor-" + std::to_string(geteuid()) + "/unrelated", "keep");
    CDiskCache running(fVolume, 1024, 512);
    std::string runningPath = PathOf(running);
    EXPECT_NE(access(stale.c_str(), F_OK), 0);
    EXPECT_EQ(access(other.c_str(), F_OK), 0);
    // A second cache (as of another copy) leaves the held one alone.
    EXPECT_EQ(CDiskCache::RemoveStaleCacheFiles(fVolume), 0);
    // The file has the prefix as well, so the name alone would condemn it; that its cache is still
    // alive has to save it.
    EXPECT_EQ(access(runningPath.c_str(), F_OK), 0);
}

TEST_F(DiskCacheTest, CachingADiscShowsProgressOnlyForMoreThanTenItems) {
    // 10 is the last count without progress and 11 the first with it.
    for (long count : {10L, 11L}) {
        SCOPED_TRACE(count);
        TestDisc disc;
        auto* content = new FilesContent;
        disc.AddTrack(new CCDROMTrack(content), 32000);
        disc.AddData(100); // needs no cache
        for (long i = 0; i < count; ++i) {
            std::string name = "f" + std::to_string(i);
            // Lengths and noise differ from file to file, so items that changed places would be
            // noticed.
            WriteBytes(name, Noise(size_t(100 + i), uint32_t(i)));
            content->fFiles.emplace_back(Spec(name), 100 + i);
        }
        CountingPane pane;
        // The same pane serves both calls. This one must leave it untouched, or the counts checked
        // below would be too high.
        UCacheSupport::CacheDisc(&disc, &pane); // no cache: nothing
        EXPECT_TRUE(content->fRefs.empty());

        CDiskCache cache(fVolume, 32768, 16384);
        UCacheSupport::CacheDisc(&disc, &pane);
        EXPECT_FALSE(UCacheSupport::IsCaching());
        // The content is told the item limit of the live cache, its third argument.
        EXPECT_EQ(content->fMaxItemAsked, 16384);
        ASSERT_EQ(long(content->fRefs.size()), count);
        for (long i = 0; i < count; ++i) {
            auto expected = Noise(size_t(100 + i), uint32_t(i));
            EXPECT_EQ(std::string(UDiskCache::GetCachedItem(content->fRefs[size_t(i)], 100 + i), size_t(100 + i)),
                      std::string(expected.begin(), expected.end()));
        }
        bool shown = count > 10;
        // For ten items or fewer the content gets a null progress pointer, so a CacheToHardDisk
        // has to cope with null.
        EXPECT_EQ(content->fProgress, shown ? &pane : nullptr);
        EXPECT_EQ(pane.fPushes, shown ? 1 : 0);
        // A push without its pop would leave the pane's state changed after the caching is over.
        EXPECT_EQ(pane.fPops, pane.fPushes);
        EXPECT_EQ(pane.fTotal, shown ? count : 0);
        if (shown) {
            EXPECT_NE(pane.fText.find("Copying 1"), std::string::npos) << pane.fText;
        }
    }
}

} // namespace
