// One incoming Apple event with its reply, for the time it is handled. It
// reads parameters and attributes under the framework's failure conventions,
// resolves the direct object and the insertion location once and keeps their
// tokens, checks that no required parameter was left unread and asks the
// sender for leave to interact with the user.
//
// While it lives it is the program's current event (currentEvent): events may
// nest, and the innermost one is current until it ends. Each one is also an
// event of the object model, whose temporary objects go with it.
#pragma once

#include "appleevents/AEDataModel.h"
#include "appleevents/AppleEvents.h"
#include "base/MacTypes.h"
#include "carbon/dialogs/AppleEventInteraction.h"

class CArray;

class CAppleEvent {
public:
    // The event being handled; none outside event handling.
    static CAppleEvent* currentEvent;

    // Becomes the current event and begins an event of the object model
    // (-1708 when too many are nested already); reads the event's class and
    // id. Neither the event nor the reply is owned.
    CAppleEvent(const AppleEvent* event, AppleEvent* reply, long refCon);
    CAppleEvent(const CAppleEvent&) = delete;
    CAppleEvent& operator=(const CAppleEvent&) = delete;
    // The previous event becomes current again; the tokens are disposed of
    // and the object model's event ends, deleting its temporary objects.
    virtual ~CAppleEvent();

    void IAppleEvent(const AppleEvent* event, AppleEvent* reply, long refCon);

    virtual AEEventClass GetEventClass() const { return fEventClass; }
    virtual AEEventID GetEventID() const { return fEventID; }
    virtual const AppleEvent* GetEvent() const { return fEvent; }
    // A null descriptor when the sender wants no reply.
    virtual AppleEvent* GetReply() const { return fReply; }
    virtual long GetRefCon() const { return fRefCon; }

    // The direct object's token (a copy; the event keeps its own), resolved
    // once; answers whether the direct parameter was an object specifier.
    // Plain data is answered as it is. -1701 without a direct parameter.
    virtual bool GetDirectObject(AEDesc* token);
    // The insertion location 'insh', resolved once: the token of 'kobj' and
    // the position 'kpos' ('bgng' when absent); a null 'kobj' (the
    // application) answers a null token. Without a location, raises when
    // required, else leaves token null. -10014 for a list or a mark, -1702
    // for a position other than 'befo', 'afte', 'rplc', 'bgng', 'end '.
    virtual void GetInsertionLoc(bool required, AEDesc* token, DescType* position);

    // A new array (the caller's) of the list's items coerced to type, size
    // bytes each (-10001 for another size).
    virtual CArray* DescListToArray(const AEDesc* list, DescType type, long size);
    // Parameter key as a 'list'.
    virtual void GetDescList(AEKeyword key, AEDesc* list);
    virtual CArray* ExtractFromDescList(AEKeyword key, DescType type, long size);

    // True when no required parameter was left unread.
    virtual bool GotRequiredParams();
    // Raises -1715 unless GotRequiredParams.
    virtual void FailMoreRequiredParams();
    // Leave to interact: at once when in front with leave already given;
    // otherwise asks the platform. Answers its status.
    virtual OSErr RequestInteraction(long timeout);
    // Whether the sender lets the program interact: always, or, when
    // canInteract, if the sender said it may.
    virtual bool InteractionPermitted(bool canInteract);

    // --- Parameters and attributes. Required forms raise any failure;
    // optional forms answer whether the parameter was there. The pointer
    // forms raise -10001 when the data have another size than asked.
    void GetRequiredParamDesc(AEKeyword key, DescType type, AEDesc* desc);
    void GetRequiredParamPtr(AEKeyword key, DescType type, long size, void* data);
    bool GetOptionalParamDesc(AEKeyword key, DescType type, AEDesc* desc);
    bool GetOptionalParamPtr(AEKeyword key, DescType type, long size, void* data);
    void GetAttributeDesc(AEKeyword key, DescType type, AEDesc* desc);
    void GetAttributePtr(AEKeyword key, DescType type, long size, void* data);

    // How to wait while asking to interact; the switchboard's idle procedure
    // when none is set.
    void SetInteractionWait(NMRecPtr notification, AEIdleUPP idleProc) {
        fNotification = notification;
        fIdleProc = idleProc;
    }

private:
    void CAppleEventX();
    void ResolveInsertionLoc(bool required);

    const AppleEvent* fEvent = nullptr;
    AppleEvent* fReply = nullptr;
    long fRefCon = 0;
    AEEventClass fEventClass = 0;
    AEEventID fEventID = 0;
    bool fDirectIsObject = false;
    AEDesc fDirectToken;
    AEDesc fInsertionToken;
    DescType fInsertionPosition = 0;
    CAppleEvent* fPreviousEvent = nullptr;
    bool fInteractionGranted = false;
    NMRecPtr fNotification = nullptr;
    AEIdleUPP fIdleProc = nullptr;
};

// 0 answers true, -1701 (no such parameter) false; any other status is
// raised.
bool GotParam(OSErr status);
