// The queue link: every item that travels on a shared queue derives from it.
#pragma once

class LXLink {
public:
    LXLink() = default;
    LXLink(const LXLink&) : fNext(nullptr) {}
    LXLink& operator=(const LXLink&) { return *this; }
    virtual ~LXLink() = default;

    LXLink* fNext = nullptr;
};
