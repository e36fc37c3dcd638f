// The copying into the hard-disk cache reads at free level and touches the
// progress indicator only back at task level, between slices of time.
#include "src/builders/CCachingSlices.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "tests/foundation/threads/ThreadTestSupport.h"

#include <atomic>
#include <vector>

namespace {

using namespace threadtest;

LXThread::Group::Code CurrentGroup() { return LXThread::Group::Code(LXThread::GetCurrentThread()->GetGroup()); }

// Notes the group each call came in; throws on the cancel check once told to.
class GroupRecordingIndicator : public CProgressIndicator {
public:
    void UpdateProgress(long amount) override {
        groups.push_back(CurrentGroup());
        total += amount;
    }
    void CheckCancelCondition() override {
        groups.push_back(CurrentGroup());
        ++checks;
        if (cancelled) LException::Throw(1);
    }

    std::vector<LXThread::Group::Code> groups;
    long total = 0;
    int checks = 0;
    std::atomic<bool> cancelled{false};
};

// A file's reading long enough that a slice ends after a bounded number of them.
void ReadOneFile() { LXThreadSleep(2); }

using CachingSlicesTest = ThreadFixture;

TEST_F(CachingSlicesTest, FilesAreReadAtFreeLevelAndTheProgressIsReportedAtTaskLevel) {
    constexpr int kFiles = 40; // 80 ms of reading at least: more than one slice
    GroupRecordingIndicator shown;
    std::vector<LXThread::Group::Code> whileReading;
    std::atomic<bool> done{false};
    SInt32 id = StartThread(
        [&] {
            CCachingSlices slices(&shown);
            for (int i = 0; i < kFiles; ++i) {
                slices.BeginFile();
                whileReading.push_back(CurrentGroup());
                ReadOneFile();
                slices.EndFile(i % 2 + 1);
            }
            slices.Finish();
            whileReading.push_back(CurrentGroup());
            done = true;
        },
        LXThread::Group::kTaskLevel);
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_TRUE(WaitUntil([&] { return Ended(id); }));
    ASSERT_EQ(whileReading.size(), size_t(kFiles + 1));
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(whileReading[i], LXThread::Group::kFreeLevel) << "file " << i;
    EXPECT_EQ(whileReading.back(), LXThread::Group::kTaskLevel);
    EXPECT_EQ(shown.total, kFiles / 2 * 3);
    EXPECT_GE(shown.checks, 2); // within the copying, not only at its end
    for (LXThread::Group::Code group : shown.groups)
        EXPECT_EQ(group, LXThread::Group::kTaskLevel);
}

TEST_F(CachingSlicesTest, ACancelEndsTheCopyingWithinASliceBackAtTaskLevel) {
    constexpr int kFiles = 5000; // ten seconds of reading when the cancel went unseen
    GroupRecordingIndicator shown;
    shown.cancelled = true;
    int read = 0;
    bool thrown = false;
    LXThread::Group::Code after = LXThread::Group::kFreeLevel;
    std::atomic<bool> done{false};
    SInt32 id = StartThread(
        [&] {
            try {
                CCachingSlices slices(&shown);
                for (; read < kFiles; ++read) {
                    slices.BeginFile();
                    ReadOneFile();
                    slices.EndFile(1);
                }
            } catch (const LException&) {
                thrown = true;
            }
            after = CurrentGroup();
            done = true;
        },
        LXThread::Group::kTaskLevel);
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_TRUE(thrown);
    EXPECT_LT(read, kFiles);
    EXPECT_EQ(shown.checks, 1);
    EXPECT_EQ(after, LXThread::Group::kTaskLevel);
}

TEST_F(CachingSlicesTest, ACountingPassWithoutIndicatorStaysAtTaskLevel) {
    std::vector<LXThread::Group::Code> groups;
    std::atomic<bool> done{false};
    SInt32 id = StartThread(
        [&] {
            CCachingSlices slices(nullptr);
            for (int i = 0; i < 3; ++i)
                slices.EndFile(1);
            groups.push_back(CurrentGroup());
            slices.Finish();
            groups.push_back(CurrentGroup());
            done = true;
        },
        LXThread::Group::kTaskLevel);
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(groups, (std::vector<LXThread::Group::Code>{LXThread::Group::kTaskLevel, LXThread::Group::kTaskLevel}));
}

} // namespace
