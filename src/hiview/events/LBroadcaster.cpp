/*
 * Keeps the link between broadcaster and listener in two lists, one on each side, which are always
 * changed together. Destroying either side goes through RemoveListener, so neither list keeps a
 * dead pointer.
 */
#include "src/hiview/events/LBroadcaster.h"

#include "src/hiview/events/LListener.h"

#include <algorithm>

LBroadcaster::~LBroadcaster() {
    while (!fListeners.empty()) RemoveListener(fListeners.back());
}

void LBroadcaster::AddListener(LListener* listener) {
    if (!listener || HasListener(listener)) return;
    fListeners.push_back(listener);
    listener->fBroadcasters.push_back(this);
}

void LBroadcaster::RemoveListener(LListener* listener) {
    auto it = std::find(fListeners.begin(), fListeners.end(), listener);
    if (it == fListeners.end()) return;
    fListeners.erase(it);
    auto& back = listener->fBroadcasters;
    // AddListener enters each pair once on both sides, so this find succeeds whenever the one
    // above did.
    back.erase(std::find(back.begin(), back.end(), this));
}

bool LBroadcaster::HasListener(const LListener* listener) const {
    return std::find(fListeners.begin(), fListeners.end(), listener) != fListeners.end();
}

void LBroadcaster::BroadcastMessage(SInt32 message, void* param) {
    // A copy, since a listener may remove itself or another while we walk.
    std::vector<LListener*> listeners = fListeners;
    // HasListener compares addresses without touching the listener, so one deleted during the
    // broadcast is skipped. One added during it first hears the next message.
    for (LListener* listener : listeners)
        if (HasListener(listener)) listener->ListenToMessage(message, param);
}
