// CAppleEventObject: the generic event handlers and their dispatchers, the
// Object Support Library's callbacks, and tokens.
#include "src/framework/scripting/CAppleEventObject.h"

#include "appleevents/AEObjects.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CWatchDesc.h"
#include "src/framework/scripting/StScriptAlerts.h"

#include <string>

namespace {

// Where AEResolve leaves a copy of a specifier that failed.
AEDesc sErrorDesc = {typeNull, nullptr};

// The application's object, which handles what no object specifier names.
CAppleEventObject* Application() {
    CAppleEventObject* application = CAppleEventObject::GetApplicationObject();
    // Without an application object there is nobody to take the event, so it is refused before a
    // null pointer can be used.
    if (!application) FailEvent();
    return application;
}

CAppleEventObject* TokenObject(const AEDesc* token) {
    // A null descriptor counts as a token for the application, so it passes here as long as the
    // application object exists.
    CAppleEventObject* object = CAppleEventObject::TokenToPtr(token);
    if (!object) FailEvent();
    return object;
}

// Runs body, answering what it raised as a status: an LException's code, or
// -1708 for anything else.
template <typename Body> OSErr Guarded(Body body) {
    // The Apple Event Manager and the Object Support Library call the handlers and callbacks as
    // plain C functions that answer a status, so no C++ exception may pass through them.
    try {
        body();
    } catch (const LException& e) {
        return static_cast<OSErr>(e.GetErrorCode());
    } catch (...) {
        return errAEEventNotHandled;
    }
    return noErr;
}

// Longer texts are cut at a whole character: a reply stays small, and a
// script's user reads the start.
constexpr long kMaxReplyTextBytes = 1023;

std::string UTF8Of(const TCFString& text) {
    // The extra byte holds the terminating zero, which the conversion to std::string relies on to
    // find the end.
    char buffer[kMaxReplyTextBytes + 1];
    text.UTF8(kMaxReplyTextBytes, buffer);
    return buffer;
}

void PutUTF8Text(AppleEvent* reply, AEKeyword key, const TCFString& text) {
    const std::string bytes = UTF8Of(text);
    AEPutParamPtr(reply, key, typeUTF8Text, bytes.data(), Size(bytes.size()));
}

// The failure's own message, else what the program told the user while the
// event ran, else the code's text, as the reply's 'errs'; failing to put it
// is of no consequence.
void PutErrorText(AppleEvent* reply, OSErr code, const TCFString& message, const std::string& alerts) {
    try {
        TCFString text = message;
        if (!alerts.empty()) {
            // A failure's own message may only sum up what the user was
            // asked (a quit that a cancelled save dialog refused).
            std::string own = UTF8Of(message);
            // With no message of its own the failure takes the alerts' text. Otherwise the alerts
            // are added on a new line, but only when neither text contains the other, so the user
            // does not read the same sentence twice.
            if (own.empty())
                own = alerts;
            else if (own.find(alerts) == std::string::npos && alerts.find(own) == std::string::npos)
                own += "\n" + alerts;
            text = TCFString(own.c_str(), kCFStringEncodingUTF8);
        }
        // The last resort is the general text for the code; if that is empty as well, the reply
        // carries the code alone.
        if (text.IsEmpty()) text = GetErrorMsgText(code, 0);
        if (text.IsEmpty()) return;
        PutUTF8Text(reply, keyErrorString, text);
    } catch (...) {
    }
}

// The questions asked and answered for a script that succeeded.
void PutQuestions(AppleEvent* reply, const std::string& questions) {
    if (questions.empty()) return;
    // The event has already succeeded, so trouble with this extra parameter must not turn it into
    // a failure.
    try {
        PutUTF8Text(reply, CAppleEventObject::keyQuestionsAnswered,
                    TCFString(questions.c_str(), kCFStringEncodingUTF8));
    } catch (...) {
    }
}

// A resolved token of a compared object; a token given as it is stays the
// caller's and is only copied.
void ComparedToken(const AEDesc* object, AEDesc* token) {
    if (object->descriptorType == typeObjectSpecifier)
        CAppleEventObject::Resolve(object, token);
    else
        FailOSErr(AEDuplicateDesc(object, token));
}

// Has to test the same condition as ComparedToken. A resolved token owns what resolving made, but
// a duplicated one points to the caller's object, and DisposeToken would ask that object to delete
// itself.
void DisposeComparedToken(const AEDesc* object, AEDesc* token) {
    if (object->descriptorType == typeObjectSpecifier)
        CAppleEventObject::DisposeToken(token);
    else
        AEDisposeDesc(token);
}

} // namespace

// --- Generic handlers

OSErr CAppleEventObject::GenericResultHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon) {
    // The five entry points differ only in the dispatcher they pass, which decides who receives
    // the event and what becomes of the results.
    return GenericHandler(event, reply, refCon, DispatchResult);
}

OSErr CAppleEventObject::GenericNoResultHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon) {
    return GenericHandler(event, reply, refCon, DispatchNoResult);
}

OSErr CAppleEventObject::GenericInsertionHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon) {
    return GenericHandler(event, reply, refCon, InsertionResult);
}

OSErr CAppleEventObject::GenericAppHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon) {
    return GenericHandler(event, reply, refCon, DispatchApp);
}

OSErr CAppleEventObject::GenericGopherHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon) {
    return GenericHandler(event, reply, refCon, DispatchGopher);
}

CAppleEvent* CAppleEventObject::PackageEvent(const AppleEvent* event, AppleEvent* reply, long refCon) {
    // An installed packager can supply its own kind of event. Either way the object must come from
    // new, because GenericHandler deletes it.
    if (sPackager) return sPackager(event, reply, refCon);
    return new CAppleEvent(event, reply, refCon);
}

// The frame around each generic event: wrap it, let the dispatcher run it, put the result or the
// error text in the reply, and clean up. The status returned is that of the dispatch and of
// storing the result.
OSErr CAppleEventObject::GenericHandler(const AppleEvent* event, AppleEvent* reply, long refCon,
                                        Dispatcher dispatcher) {
    // A sender that wants no answer passes a null reply descriptor, which cannot take parameters.
    bool wantsReply = reply && reply->descriptorType != typeNull;
    CAppleEvent* wrapped = nullptr;
    AEDesc result;
    AEInitializeDesc(&result);
    TCFString message;
    // Must be in place before the dispatcher runs, since the messages and questions that arise
    // during the event are read from it afterwards.
    StScriptAlerts alerts;
    OSErr code = Guarded([&] {
        // The inner try only saves the message while the exception still exists; the rethrow lets
        // Guarded turn it into a status code.
        try {
            wrapped = PackageEvent(event, reply, refCon);
            dispatcher(wrapped, &result);
            if (result.descriptorType != typeNull && wantsReply)
                FailOSErr(AEPutParamDesc(reply, keyDirectObject, &result));
        } catch (const LException& e) {
            message = e.GetMessage();
            throw;
        }
    });
    // An error text goes with a failure and the questions with a success, so a reply does not get
    // both.
    if (code != noErr && wantsReply) PutErrorText(reply, code, message, alerts.Messages());
    if (code == noErr && wantsReply) PutQuestions(reply, alerts.Questions());
    // Guarded on its own, with its status dropped: a failure while cleaning up neither escapes to
    // the caller nor changes the code already settled.
    Guarded([&] {
        AEDisposeDesc(&result);
        delete wrapped;
    });
    return code;
}

// --- Dispatchers

void CAppleEventObject::DispatchResult(CAppleEvent* event, AEDesc* result) {
    // Sends the event to each direct object through MapDesc, so one object gives a single result
    // and a list gives a list in the same order. Without a direct object a null descriptor is
    // mapped instead, which TokenToPtr reads as the application.
    AEDesc token;
    AEInitializeDesc(&token);
    CWatchDesc watch(token);
    bool isObject = event->GetDirectObject(&token);
    AEDesc application;
    AEInitializeDesc(&application);
    MapDesc(isObject ? &token : &application, GenericResultHandler1, event, result);
}

// The MapDesc callback: refCon carries the event through the walk, and every object in the list
// receives the same CAppleEvent.
void CAppleEventObject::GenericResultHandler1(const AEDesc* token, void* refCon, AEDesc* result) {
    TokenObject(token)->DoAppleEvent(static_cast<CAppleEvent*>(refCon), result);
}

void CAppleEventObject::DispatchNoResult(CAppleEvent* event, AEDesc* result) {
    AEDesc token;
    AEInitializeDesc(&token);
    CWatchDesc watch(token);
    // Direct objects are handled one after another and their results dropped. When the application
    // handles the event itself, its result still reaches the reply.
    if (event->GetDirectObject(&token))
        ApplyDesc(&token, GenericNoResultHandler1, event);
    else
        Application()->DoAppleEvent(event, result);
}

void CAppleEventObject::GenericNoResultHandler1(const AEDesc* token, void* refCon) {
    AEDesc result;
    AEInitializeDesc(&result);
    CWatchDesc watch(result);
    TokenObject(token)->DoAppleEvent(static_cast<CAppleEvent*>(refCon), &result);
}

// Picks the object that is to contain what the event inserts; without an insertion location that
// is the application.
void CAppleEventObject::InsertionResult(CAppleEvent* event, AEDesc* result) {
    AEDesc token;
    AEInitializeDesc(&token);
    CWatchDesc watch(token);
    DescType position = 0;
    event->GetInsertionLoc(false, &token, &position);
    if (token.descriptorType == typeNull) {
        Application()->DoAppleEvent(event, result);
        return;
    }
    CAppleEventObject* target = TokenObject(&token);
    // Before, after and replace are relative to the named object, so its container has to do the
    // work: "before window 1" goes to whatever contains the window. Other positions, such as
    // beginning and end, lie inside the object itself.
    if (position == kAEAfter || position == kAEBefore || position == kAEReplace) target = target->GetContainer();
    // An object without a container cannot have anything placed beside it.
    if (!target) FailEvent();
    target->DoAppleEvent(event, result);
}

void CAppleEventObject::DispatchApp(CAppleEvent* event, AEDesc* result) {
    Application()->DoAppleEvent(event, result);
}

void CAppleEventObject::DispatchGopher(CAppleEvent* event, AEDesc* result) {
    // The event goes to whatever the application reports as selected, and is refused when nothing
    // is.
    CAppleEventObject* selection = Application()->GetSelection();
    if (!selection) FailEvent();
    selection->DoAppleEvent(event, result);
}

// --- Object Support Library callbacks

OSErr CAppleEventObject::MyAccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                        DescType keyForm, const AEDesc* keyData, AEDesc* token, SRefCon refCon) {
    // One step of AEResolve. The token made here comes back as the container of the next step, and
    // the first step starts from a null container, which stands for the application.
    return Guarded([&] {
        TokenObject(container)->AccessObject(desiredClass, container, containerClass, keyForm, keyData, token,
                                             refCon);
    });
}

OSErr CAppleEventObject::MyCompareObjects(DescType comparison, const AEDesc* object1, const AEDesc* object2,
                                          Boolean* result) {
    return Guarded([&] {
        AEDesc token1, token2;
        AEInitializeDesc(&token1);
        AEInitializeDesc(&token2);
        // The second operand may be plain data, such as the text in a test on a name. It is then
        // passed to CompareObjects unresolved, and token2 stays null.
        bool otherIsObject = object2->descriptorType == typeObjectSpecifier;
        try {
            ComparedToken(object1, &token1);
            if (otherIsObject) Resolve(object2, &token2);
            bool equal = false;
            TokenObject(&token1)->CompareObjects(comparison, otherIsObject ? &token2 : object2, otherIsObject,
                                                 &equal);
            *result = equal;
        } catch (...) {
            // Both tokens can be disposed however far the work got, because one that was not made
            // yet is still the null descriptor it began as.
            DisposeComparedToken(object1, &token1);
            DisposeToken(&token2);
            throw;
        }
        DisposeComparedToken(object1, &token1);
        DisposeToken(&token2);
    });
}

OSErr CAppleEventObject::MyCountObjects(DescType desiredClass, DescType, const AEDesc* container, long* count) {
    return Guarded([&] {
        // A list already holds the tokens found, so its items are counted and desiredClass plays
        // no part. Any other container is asked itself.
        if (container->descriptorType == typeAEList)
            CountItems(container, count);
        else
            TokenObject(container)->CountObjects(desiredClass, count);
    });
}

OSErr CAppleEventObject::MyGetMarkToken(const AEDesc* containerToken, DescType containerClass, AEDesc* result) {
    // The three marking callbacks work together: this one has the container make a mark token, and
    // the object behind that token then receives the marks and their adjustments.
    return Guarded([&] { TokenObject(containerToken)->GetMarkToken(containerClass, result); });
}

OSErr CAppleEventObject::MyMarkObject(const AEDesc* token, const AEDesc* markToken, long index) {
    return Guarded([&] { TokenObject(markToken)->MarkObject(token, index); });
}

OSErr CAppleEventObject::MyAdjustMarks(long newStart, long newStop, const AEDesc* markToken) {
    return Guarded([&] { TokenObject(markToken)->AdjustMarks(newStart, newStop); });
}

OSErr CAppleEventObject::MyGetErrDesc(AEDesc** errorDesc) {
    *errorDesc = &sErrorDesc;
    // The library writes through the pointer after the call returns, so the descriptor has to be
    // static.
    return noErr;
}

void CAppleEventObject::Resolve(const AEDesc* specifier, AEDesc* token) {
    // kAEIDoMinimum claims neither whose tests nor marking, so the library works out such tests
    // itself by counting and comparing through the callbacks above.
    FailOSErr(AEResolve(specifier, kAEIDoMinimum, token));
}

// --- Tokens

CAppleEventObject* CAppleEventObject::TokenToPtr(const AEDesc* token) {
    // A token's data is the object's address itself, and null stands for the application. The size
    // is checked but not whether the object still exists; code that may hold a stale token has to
    // ask IsLive before using the pointer.
    if (token->descriptorType == typeNull) return sApplication;
    CAppleEventObject* object = nullptr;
    if (AEGetDescDataSize(token) != long(sizeof object)) return nullptr;
    AEGetDescData(token, &object, sizeof object);
    return object;
}

// The event may have ended its object already (a window a script closed), so
// only an object still alive is asked to delete itself.
void CAppleEventObject::DisposeToken(AEDesc* token) {
    // Null is left out because it would resolve to the application, which would then be asked to
    // delete itself. For a list only the descriptor is disposed, not the objects its items point
    // to.
    if (token->descriptorType != typeNull && token->descriptorType != typeAEList)
        if (CAppleEventObject* object = TokenToPtr(token); object && IsLive(object)) object->DeleteObject();
    AEDisposeDesc(token);
}

bool CAppleEventObject::IsLive(const CAppleEventObject* object) {
    // Compares addresses along the chain of objects and does not touch the one asked about, so a
    // pointer to a deleted object can be passed. The cost grows with the number of objects.
    for (const CAppleEventObject* live = sListHead; live; live = live->fNext)
        if (live == object) return true;
    return false;
}

bool CAppleEventObject::IsMarkToken(const AEDesc* token) {
    // A list's data is not an object pointer, so it is ruled out before TokenToPtr. A null token
    // asks the application object.
    if (token->descriptorType == typeAEList) return false;
    CAppleEventObject* object = TokenToPtr(token);
    return object && object->IsMarkObject();
}
