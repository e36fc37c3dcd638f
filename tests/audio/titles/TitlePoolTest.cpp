/*
 * Checks the pool that keeps one CTitles per disc ID, and the limit on how often the user is asked
 * about a disc. Both keep static state that outlives a test, so the fixture resets them around
 * each one. It also puts in a virtual clock, which Wait moves on, and a private configuration
 * directory where a test can make the remote file appear.
 */
#include "base/Clock.h"
#include "resources/Resources.h"
#include "src/audio/CTOC.h"
#include "src/audio/titles/CCDRemote.h"
#include "src/audio/titles/CTitles.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/messages/CMessenger.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Counts the questions and answers none of them.
class CountingMessenger : public CMessenger {
public:
    CountingMessenger() : CMessenger(128, 128) {}
    bool RequestInteraction(unsigned char, long) override {
        ++asked;
        return false;
    }
    int asked = 0;
};

std::string U(const TCFString& text) {
    char out[512];
    text.UTF8(sizeof out - 1, out);
    return out;
}

class TitlePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(OpenApplicationResFile((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str()), 0);
        char pattern[] = "/tmp/kavor-pool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDir = pattern;
        const char* old = getenv("XDG_CONFIG_HOME");
        fOld = old ? old : "";
        setenv("XDG_CONFIG_HOME", fDir.c_str(), 1);
        SetCurrentClock(&fClock);
        UAudioCDTitles::ResetForTesting();
        UTitlePool::DisposeForTesting();
    }
    void TearDown() override {
        UTitlePool::DisposeForTesting();
        // The clock is a member of the fixture and goes with it, so it has to be withdrawn first.
        SetCurrentClock(nullptr);
        if (fOld.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", fOld.c_str(), 1);
        fs::remove_all(fDir);
    }
    // A tick is a sixtieth of a second, and the division rounds down: one tick gives 16666666 ns,
    // just short of the boundary. The extra nanosecond carries the clock over it.
    void Wait(UInt32 ticks) { fClock.Advance(std::int64_t(ticks) * 1000000000 / 60 + 1); }

    VirtualClock fClock;
    fs::path fDir;
    std::string fOld;
};

constexpr unsigned long kDiscA = 0x02062A00, kDiscB = 0x0C442850;

TEST_F(TitlePoolTest, ADiscIsAskedAboutOnceInTenSeconds) {
    CountingMessenger user;
    UAudioCDTitles::CheckDiscTitle(0);
    EXPECT_EQ(user.asked, 0);
    // The window is 600 ticks. The third check comes 800 ticks after the first but 500 after the
    // second, so it still asks nothing.
    UAudioCDTitles::CheckDiscTitle(kDiscA);
    Wait(300);
    UAudioCDTitles::CheckDiscTitle(kDiscA);
    Wait(500);
    // Each check pushed the window on: still within it.
    UAudioCDTitles::CheckDiscTitle(kDiscA);
    EXPECT_EQ(user.asked, 1);
    // Only the latest disc is remembered: B takes the place of A, and A is asked about again at
    // once.
    UAudioCDTitles::CheckDiscTitle(kDiscB);
    UAudioCDTitles::CheckDiscTitle(kDiscA);
    EXPECT_EQ(user.asked, 3);
    Wait(601);
    UAudioCDTitles::CheckDiscTitle(kDiscA);
    EXPECT_EQ(user.asked, 4);
}

TEST_F(TitlePoolTest, EntriesAreMadeOnceAndJoinArtistAndTitle) {
    CTitles* first = UTitlePool::GetTitles(kDiscB, 0);
    EXPECT_EQ(first->GetLastIndex(), 12);
    // The entry exists by now, so the count of 15 makes no second one.
    EXPECT_EQ(UTitlePool::GetTitles(kDiscB, 15), first);
    EXPECT_EQ(UTitlePool::CountForTesting(), 1);
    UTitlePool::SetDiscArtist(kDiscB, TCFString("A"));
    UTitlePool::SetDiscTitle(kDiscB, TCFString("T"));
    EXPECT_EQ(U(UTitlePool::GetDiscTitleAndArtist(kDiscB)), "A - T");
    // The separator stays even when the artist is empty.
    EXPECT_EQ(U(UTitlePool::GetDiscTitleAndArtist(kDiscA)), " - Audio CD");
    EXPECT_EQ(U(UTitlePool::GetTrackTitle(kDiscB, 3)), "Track  3");
}

TEST_F(TitlePoolTest, AListWithoutTheDiscAsksNobody) {
    CArray list(sizeof(CTOC), 3);
    CTOC other;
    // An empty table of contents doesn't match the disc, so the lookup ends with 1.
    list.Add(&other);
    EXPECT_EQ(UTitlePool::GetTitlesFromCDDB(kDiscA, &list), 1);
}

TEST_F(TitlePoolTest, AChangedRemoteFileDropsTheTitles) {
    UTitlePool::GetTitles(kDiscA, 0);
    UTitlePool::Save();
    EXPECT_FALSE(UTitlePool::FlushIfNecessary());
    EXPECT_EQ(UTitlePool::CountForTesting(), 1);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next check. Its text is no resource file; that it has appeared is enough.
    std::ofstream(fDir / "CD Remote Programs") << "changed";
    EXPECT_TRUE(UTitlePool::FlushIfNecessary());
    EXPECT_EQ(UTitlePool::CountForTesting(), 0);
    // The new state of the file was noted by the flush before, so it drops the titles once.
    EXPECT_FALSE(UTitlePool::FlushIfNecessary());
}

} // namespace
