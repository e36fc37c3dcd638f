// The progress a client on the network reads while its disc is written: the
// outermost work's share, never going back, short of the whole until the end,
// and the document's own display still told everything.
#include "src/app/hub/CServerWriteProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps each call as a line of text in one list, so that a single comparison checks the order, the
// kind and the amount of everything passed on.
class Recording : public CProgressIndicator {
public:
    void SetTotalToDo(long total) override { calls.push_back("total " + std::to_string(total)); }
    void UpdateProgress(long amount) override { calls.push_back("update " + std::to_string(amount)); }
    void SetProgress(long amount) override { calls.push_back("set " + std::to_string(amount)); }
    void Push() override { calls.push_back("push"); }
    void Pop() override { calls.push_back("pop"); }
    std::vector<std::string> calls;
};

TEST(ServerWriteProgress, TheClientReadsTheOutermostShareGrowingAndShortOfTheWhole) {
    TRackPtr<CSizzlevoireCommandResult> result(new CSizzlevoireCommandResult);
    Recording shown;
    CServerWriteProgress progress(&shown, result);
    // The steps share one progress object and build on each other, so their order is fixed. 50 of
    // 200 is 0.25. The nested 2 of 2 does not count. After Pop another 50 makes 100 of 200, 0.5.
    // The new stage stands at 1 of 10, 0.1, which is lower, so 0.5 stays. 40 of 10 would be 4 and
    // is held at 0.99.
    struct Step {
        const char* what;
        void (*act)(CServerWriteProgress&);
        double reported;
    } steps[] = {
        {"no total yet", [](CServerWriteProgress& p) { p.UpdateProgress(5); }, 0.0},
        {"a total", [](CServerWriteProgress& p) { p.SetTotalToDo(200); }, 0.0},
        {"a quarter", [](CServerWriteProgress& p) { p.UpdateProgress(50); }, 0.25},
        {"a nested step", [](CServerWriteProgress& p) { p.Push(); p.SetTotalToDo(2); p.UpdateProgress(2); }, 0.25},
        {"back out", [](CServerWriteProgress& p) { p.Pop(); p.UpdateProgress(50); }, 0.5},
        {"a new stage starts low", [](CServerWriteProgress& p) { p.SetTotalToDo(10); p.SetProgress(1); }, 0.5},
        {"past the whole", [](CServerWriteProgress& p) { p.SetProgress(40); }, 0.99},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(progress);
        EXPECT_DOUBLE_EQ(result->GetProgress(), step.reported);
        EXPECT_EQ(result->GetState(), CSizzlevoireCommandResult::kInProgress);
    }
    // The display receives the raw amounts, including the nested step and the 40 beyond a total of
    // 10; only the reported share is limited.
    EXPECT_EQ(shown.calls, (std::vector<std::string>{"update 5", "total 200", "update 50", "push", "total 2",
                                                     "update 2", "pop", "update 50", "total 10", "set 1",
                                                     "set 40"}));
}

TEST(ServerWriteProgress, WithoutADisplayOrAResultNothingFails) {
    CServerWriteProgress progress(nullptr, TRackPtr<CSizzlevoireCommandResult>());
    progress.SetTotalToDo(4);
    progress.UpdateProgress(2);
    // This Pop has no matching Push and must be harmless: the share is still 2 of 4, 0.5. It is
    // read from the progress itself, as there is no result to hold it.
    progress.Pop();
    EXPECT_DOUBLE_EQ(progress.GetReported(), 0.5);
}

} // namespace
