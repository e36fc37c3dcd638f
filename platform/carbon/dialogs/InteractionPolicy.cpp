#include "carbon/dialogs/InteractionPolicy.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<InteractionPolicy*> sPolicy{nullptr};
std::atomic<InteractionObserver*> sObserver{nullptr};

InteractionPolicy& DefaultPolicy() {
    static RefusingPolicy sRefusing;
    return sRefusing;
}

} // namespace

bool AlertRequest::HasButton(SInt16 item) const {
    return std::any_of(buttons.begin(), buttons.end(),
                       [item](const AlertButton& b) { return b.item == item; });
}

std::string AlertRequest::ButtonTitle(SInt16 item) const {
    for (const AlertButton& button : buttons) {
        if (button.item == item) return button.title;
    }
    return {};
}

void SetInteractionPolicy(InteractionPolicy* policy) {
    sPolicy.store(policy);
}

InteractionPolicy& CurrentInteractionPolicy() {
    InteractionPolicy* policy = sPolicy.load();
    return policy ? *policy : DefaultPolicy();
}

void SetInteractionObserver(InteractionObserver* observer) {
    sObserver.store(observer);
}

InteractionObserver* CurrentInteractionObserver() {
    return sObserver.load();
}
