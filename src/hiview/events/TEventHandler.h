// An event handler that calls a member function of its owner. The owner sets
// both, then installs the handler; until both are set every event is left to
// the next handler.
#pragma once

#include "src/hiview/events/LEventHandler.h"

template <class T> class TEventHandler : public LEventHandler {
public:
    using Member = OSStatus (T::*)(EventHandlerCallRef, EventRef);

    TEventHandler() = default;
    TEventHandler(T* owner, Member member) : fOwner(owner), fMember(member) {}

    void SetOwner(T* owner) { fOwner = owner; }
    void SetMember(Member member) { fMember = member; }

protected:
    OSStatus DoEvent(EventHandlerCallRef callRef, EventRef event) override {
        if (!fOwner || !fMember) return eventNotHandledErr;
        return (fOwner->*fMember)(callRef, event);
    }

private:
    T* fOwner = nullptr;
    Member fMember = nullptr;
};
