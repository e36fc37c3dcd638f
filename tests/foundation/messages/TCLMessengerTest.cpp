// The application's messenger: the default messenger and error reporter, and
// periodic tasks kept running while an alert is up.
#include "src/app/CTCLMessenger.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/messages/UMessenger.h"

#include <gtest/gtest.h>

namespace {

class Counting : public LPeriodical {
public:
    explicit Counting(bool throws) : fThrows(throws) { StartRepeating(); }
    void SpendTime(const EventRecord&) override {
        ++turns;
        if (fThrows) throw LException(-50);
    }
    int turns = 0;

private:
    bool fThrows;
};

// The default messenger other tests made gives way to the application's.
void ReplaceDefaultMessenger() {
    delete UMessenger::DefaultMessenger();
}

TEST(TCLMessenger, IsTheDefaultMessengerAndTheErrorReporter) {
    ReplaceDefaultMessenger();
    {
        CTCLMessenger messenger;
        EXPECT_EQ(UMessenger::DefaultMessenger(), &messenger);
        EXPECT_EQ(gError, static_cast<CError*>(&messenger));
    }
    EXPECT_EQ(gError, nullptr);
}

TEST(TCLMessenger, IdleEventsRunThePeriodicTasksAndDropTheirFailures) {
    ReplaceDefaultMessenger();
    CTCLMessenger messenger;
    Counting failing(true);
    EventRecord idle = {};
    idle.what = nullEvent;
    EXPECT_NO_THROW(messenger.DoIdleEvent(&idle));
    EXPECT_NO_THROW(messenger.DoIdleEvent(&idle));
    EXPECT_EQ(failing.turns, 2);

    EventRecord key = {};
    key.what = keyDown;
    messenger.DoIdleEvent(&key);
    EXPECT_EQ(failing.turns, 2);
}

} // namespace
