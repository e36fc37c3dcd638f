// Shared pieces of the message tests: resources with real item rectangles,
// a scripted user who may also leave an alert to its events, and the thread
// library set up once with the test thread as the main thread.
#pragma once

#include "base/Clock.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/foundation/threads/LXThread.h"
#include "tests/platform/carbon/TempResourceFile.h"
#include "tests/foundation/threads/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace msgtest {

struct DitlItem {
    UInt8 kind; // with bit 7 for disabled
    SInt16 top, left, bottom, right;
    std::string text; // title or text; empty for icons
    SInt16 iconID = 0;
};

inline std::vector<UInt8> DitlBytes(const std::vector<DitlItem>& items) {
    std::vector<UInt8> bytes(2);
    WriteBE16(bytes.data(), UInt16(items.size() - 1));
    for (const DitlItem& item : items) {
        size_t at = bytes.size();
        bytes.resize(at + 14, 0);
        WriteBE16(&bytes[at + 4], UInt16(item.top));
        WriteBE16(&bytes[at + 6], UInt16(item.left));
        WriteBE16(&bytes[at + 8], UInt16(item.bottom));
        WriteBE16(&bytes[at + 10], UInt16(item.right));
        bytes[at + 12] = item.kind;
        if ((item.kind & 0x7F) == 32) {
            bytes[at + 13] = 2;
            bytes.push_back(UInt8(UInt16(item.iconID) >> 8));
            bytes.push_back(UInt8(item.iconID));
        } else {
            bytes[at + 13] = UInt8(item.text.size());
            bytes.insert(bytes.end(), item.text.begin(), item.text.end());
            if (item.text.size() & 1) bytes.push_back(0);
        }
    }
    return bytes;
}

// Answers from a queue; an empty queue leaves the alert to its events, or
// declines when told to.
class TestUser : public InteractionPolicy {
public:
    void Queue(SInt16 answer) {
        std::lock_guard<std::mutex> lock(fLock);
        fAnswers.push_back(answer);
    }
    SInt16 AnswerAlert(const AlertRequest& alert) override {
        std::lock_guard<std::mutex> lock(fLock);
        seen.push_back(alert);
        ++asked;
        if (fAnswers.empty()) return declineWhenEmpty ? alert.RefusalItem() : kAlertLeftToEvents;
        SInt16 answer = fAnswers.front();
        fAnswers.pop_front();
        return answer;
    }
    bool AllowInteraction() override { return allowInteraction; }

    std::vector<AlertRequest> seen;
    std::atomic<int> asked{0};
    bool declineWhenEmpty = true;
    bool allowInteraction = false;

private:
    std::mutex fLock;
    std::deque<SInt16> fAnswers;
};

// Installs the user for the test's lifetime; the thread library is set up
// once, on the test thread.
class MessagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LXThread::Init(); }
    void SetUp() override { SetInteractionPolicy(&user); }
    void TearDown() override { SetInteractionPolicy(nullptr); }

    TestUser user;
    TempResourceFile resources;
};

// Yields on the main thread until the condition holds; false after 20 s.
inline bool YieldUntil(const std::function<bool()>& condition) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        LXThreadYield();
        LXThreadSleep(1);
    }
    return true;
}

} // namespace msgtest
