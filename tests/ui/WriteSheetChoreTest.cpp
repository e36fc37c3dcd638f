// The chores a scripted write leaves for after the current event: the
// deferred write, which writes once with its own copy of the options and
// reports the outcome of an asynchronous request, and the quit.
#include "tests/ui/WriteSheetFixture.h"

#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/ui/writesheets/CDeferredWriteChore.h"
#include "src/ui/writesheets/CQuitAppChore.h"

#include <cstring>

namespace {

using namespace writesheets;

class RecordingWriter : public CDeferredWriteChore::Writer {
public:
    void WriteCD(tWriteOptions* options) override {
        written.push_back(*options);
        if (failure) LException::Throw(failure);
    }
    void AsyncWriteEventDone(SInt32 result) override { reported.push_back(result); }

    SInt32 failure = 0;
    std::vector<tWriteOptions> written;
    std::vector<SInt32> reported;
};

class WriteSheetChore : public WriteSheetTest {};

TEST_F(WriteSheetChore, TheDeferredWriteWritesOnceAndReportsOnlyAnAsynchronousRequest) {
    struct Case {
        bool asynchronous;
        SInt32 failure;
        std::vector<SInt32> reported;
        size_t alerts;
    } cases[] = {
        {true, 0, {0}, 0},
        {true, -34, {-34}, 1},
        {false, -34, {}, 1},
        {true, kSilentErr, {kSilentErr}, 0},
        // A lost connection's code, below a short's range, arrives whole.
        {true, -42883, {-42883}, 1},
    };
    for (const Case& c : cases) {
        RecordingWriter writer;
        writer.failure = c.failure;
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        options.verify = true;
        options.afterWriteOption = 2;
        options.documentFlags[CDeferredWriteChore::kAsynchronousFlag] = c.asynchronous;
        fAlerts.shown.clear();
        {
            CDeferredWriteChore chore(&writer, options);
            options.verify = false; // the chore kept its own copy
            chore.Perform(nullptr);
        }
        ASSERT_EQ(writer.written.size(), 1u);
        EXPECT_FALSE(writer.written[0].documentFlags[CDeferredWriteChore::kAsynchronousFlag]);
        EXPECT_TRUE(writer.written[0].verify);
        EXPECT_EQ(writer.written[0].afterWriteOption, 2);
        EXPECT_EQ(writer.reported, c.reported) << "failure " << c.failure;
        EXPECT_EQ(fAlerts.shown.size(), c.alerts) << "failure " << c.failure;
    }
}

TEST_F(WriteSheetChore, TheQuitChoreSendsQuit) {
    CQuitAppChore chore;
    chore.Perform(nullptr);
    ASSERT_FALSE(fApplication->commands.empty());
    EXPECT_EQ(fApplication->commands.back(), kQuitCommand);
}

} // namespace
