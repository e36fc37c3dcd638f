// A scripted user: answers alerts from a queue of item numbers, in order;
// once the queue is empty, or when a queued answer is not a button of the
// alert, it declines as the refusing policy does. Header only, so that the
// tests of any folder can use it.
#pragma once

#include "carbon/dialogs/InteractionPolicy.h"

#include <deque>
#include <mutex>

class ScriptedPolicy : public InteractionPolicy {
public:
    void QueueAnswer(SInt16 item) {
        std::lock_guard<std::mutex> lock(fLock);
        fAnswers.push_back(item);
    }

    size_t PendingAnswers() const {
        std::lock_guard<std::mutex> lock(fLock);
        return fAnswers.size();
    }

    SInt16 AnswerAlert(const AlertRequest& alert) override {
        std::lock_guard<std::mutex> lock(fLock);
        if (fAnswers.empty()) return alert.RefusalItem();
        SInt16 answer = fAnswers.front();
        fAnswers.pop_front();
        return alert.HasButton(answer) ? answer : alert.RefusalItem();
    }

private:
    mutable std::mutex fLock;
    std::deque<SInt16> fAnswers;
};
