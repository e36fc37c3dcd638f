// The base of every scriptable thing: the application, documents, windows,
// their properties and the program's own scripting objects.
//
// Scripts name objects by specifiers; the Object Support Library resolves a
// specifier step by step, each step asking the container for an element or a
// property (AccessObject), into a token. A token is a descriptor whose type
// is the object's class and whose data are the object's address; 'null'
// names the application's object and 'list' holds several tokens. The event
// is then handed to the object (or every object) its token names.
//
// Objects made only for one event (properties, file elements) are temporary:
// deleted when their token is disposed of, and at the latest when the event
// that made them ends. Every object is linked, newest first, into one list of
// live objects; each event pushes the list's head as its marker, and when the
// event ends every object in front of its marker is offered DeleteObject.
//
// The class also builds and reads descriptors for its subclasses and sends
// events about an object to the program itself, so user actions can be
// recorded as scripts. Main thread only: nothing here takes a lock.
#pragma once

#include "appleevents/AEDataModel.h"
#include "appleevents/AEObjects.h"
#include "appleevents/AppleEvents.h"
#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CAppleEvent;
class TFSSpec;

class CAppleEventObject {
public:
    // The deepest nesting of events being handled at once.
    static constexpr short kMaxEventDepth = 3;
    // The reply's list of the questions a script's event asked and the
    // answers taken for them, one a line, when the event succeeded (a
    // failed one has them in its error text).
    static constexpr AEKeyword keyQuestionsAnswered = 'KvQA';

    // A function of MapDesc: the value of one (non-list) item into result.
    using MapFunction = void (*)(const AEDesc* item, void* refCon, AEDesc* result);
    // A function of ApplyDesc, called on one (non-list) item.
    using ApplyFunction = void (*)(const AEDesc* item, void* refCon);
    // A dispatcher of GenericHandler: hands the wrapped event to the objects
    // that should handle it, leaving the answer in result.
    using Dispatcher = void (*)(CAppleEvent* event, AEDesc* result);
    // Wraps an incoming event for its handling; the caller deletes it. The
    // application installs its own, which makes the same CAppleEvent.
    using EventPackager = CAppleEvent* (*)(const AppleEvent* event, AppleEvent* reply, long refCon);

    // Takes the next element id and joins the live list at its head.
    explicit CAppleEventObject(bool temporary);
    CAppleEventObject(const CAppleEventObject&) = delete;
    CAppleEventObject& operator=(const CAppleEventObject&) = delete;
    // Leaves the live list (DelinkObject).
    virtual ~CAppleEventObject();

    // Deletes the object when it is temporary; otherwise nothing.
    virtual void DeleteObject();

    // --- Events: DoAppleEvent picks the operation by class and id; every
    // operation raises -1708 unless said otherwise.
    virtual void DoAppleEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoCloneEvent(CAppleEvent* event, AEDesc* result);
    // 'kocl' the class to count; answers a 'long'.
    virtual void DoCountElementsEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoCreateElementEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoDeleteEvent(CAppleEvent* event, AEDesc* result);
    // The object's own specifier.
    virtual void DoGetDataEvent(CAppleEvent* event, AEDesc* result);
    // The size of what DoGetDataEvent answers, as a 'long'.
    virtual void DoGetDataSizeEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoMoveEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoSetDataEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoCutEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoCopyEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoPasteEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoIsUniformEvent(CAppleEvent* event, AEDesc* result);

    // --- Properties: the generic ones are 'ID  ', 'deft', 'pbst', 'pcls',
    // 'pidx' and 'pnam'; any other raises -10010. No property is settable
    // here (-1708).
    virtual void DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result);
    virtual void DoPropertySetDataEvent(DescType property, const AEDesc* data);

    // --- Selection: none by default; becoming it raises -10000.
    virtual void BecomeSelection();
    virtual CAppleEventObject* GetSelection();

    // --- What the object is
    // The object this one is an element or property of; none for the top.
    virtual CAppleEventObject* GetContainer() = 0;
    virtual DescType GetClassID() = 0;
    virtual DescType GetDefaultType() = 0;
    // GetDefaultType.
    virtual DescType GetBestType();
    // The object's index among the elements of its class in its container
    // (one past the last when the container does not find it).
    virtual long GetElementIndex();
    // Raises -1708.
    virtual TCFString GetElementName();
    // GetElementName as 'utxt'.
    virtual void GetElementNameDesc(AEDesc* result);

    // --- Resolving a step of a specifier with this object as container
    virtual void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                              DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon);
    // Raises -10008: an object has no elements unless its class says so.
    virtual void GetElementByIndex(DescType elementClass, long index, AEDesc* token);
    // Compares every element's name, ignoring case; -10008 when none matches.
    virtual void GetElementByName(DescType elementClass, const TCFString& name, AEDesc* token);
    // The element whose element id is id; -10008 when none has it.
    virtual void GetElementByID(DescType elementClass, long id, AEDesc* token);
    // AccessObject of the selection; -10013 without one.
    virtual void AccessSelection(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                 DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon);
    // Raises -1708.
    virtual void CountObjects(DescType elementClass, long* count);
    // Only '=   ' against an object is handled (-1708 otherwise).
    virtual void CompareObjects(DescType comparison, const AEDesc* other, bool otherIsObject, bool* result);
    // The same object.
    virtual bool EqualObject(CAppleEventObject* other);

    // --- Marks: no object of the framework is a mark.
    virtual void GetMarkToken(DescType containerClass, AEDesc* result);
    virtual void MarkObject(const AEDesc* token, long index);
    virtual void AdjustMarks(long newStart, long newStop);

    // --- Describing itself
    // The container's specifier extended by MakeSelfDescriptor.
    virtual void MakeSelfSpecifier(AEDesc* specifier);
    // By index ('indx', GetElementIndex as 'long').
    virtual void MakeSelfDescriptor(DescType* form, AEDesc* keyData);
    // The object's token: its class and its address.
    virtual void MakeToken(AEDesc* token);
    virtual bool IsMarkObject();

    // --- Events about itself, sent to the program
    // An event to the program itself; with direct, this object's specifier
    // as the direct parameter.
    virtual void MakeEventToThis(AEEventClass eventClass, AEEventID eventID, bool direct, AppleEvent* event);
    virtual void SendEventToThis(AEEventClass eventClass, AEEventID eventID, bool direct, AESendMode sendMode);
    // 'core'/'crel' of an element of elementClass at the beginning of this
    // object (or without a location when this is the application).
    virtual void SendCreateElementToThis(DescType elementClass);
    // 'core'/'setd' of one property with size bytes of data of type.
    virtual void SendSetPropertyToThis(DescType property, DescType type, const void* data, long size,
                                       AESendMode sendMode);
    // Sends without waiting for a reply.
    virtual void SendEventNoReply(const AppleEvent* event, AESendMode sendMode);

    // Offers DeleteObject to every object from the list's head up to (not
    // including) marker.
    virtual void DoEndEvent(CAppleEventObject* marker);

    // --- Identity and the live list
    long GetElementID() const { return fElementID; }
    bool IsTemporary() const { return fTemporary; }
    // The live objects, newest first (for walks that must not delete).
    static CAppleEventObject* FirstLiveObject() { return sListHead; }
    // Whether the object is in the list of live objects (compared by address
    // only, so a deleted one may be asked about).
    static bool IsLive(const CAppleEventObject* object);
    CAppleEventObject* NextLiveObject() const { return fNext; }

    // --- The application's object, what a 'null' token names. The
    // application registers itself (and null when it goes away).
    static void SetApplicationObject(CAppleEventObject* application);
    static CAppleEventObject* GetApplicationObject() { return sApplication; }
    // The application's wrapper of incoming events; null restores the plain
    // CAppleEvent.
    static void SetEventPackager(EventPackager packager);

    // --- Generic event handlers (installed by the switchboard)
    static OSErr GenericResultHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon);
    static OSErr GenericNoResultHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon);
    static OSErr GenericInsertionHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon);
    static OSErr GenericAppHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon);
    static OSErr GenericGopherHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon);
    // Wraps the event, dispatches it, puts the result into the reply as
    // '----' and the failure's 'Estr' text as 'errs'; answers the code.
    static OSErr GenericHandler(const AppleEvent* event, AppleEvent* reply, long refCon, Dispatcher dispatcher);

    // --- Dispatchers
    // To the direct object (the application for plain data); a list of
    // objects answers a list of results.
    static void DispatchResult(CAppleEvent* event, AEDesc* result);
    static void DispatchNoResult(CAppleEvent* event, AEDesc* result);
    // To the object at the insertion location (its container for 'befo',
    // 'afte' and 'rplc'), or the application without a location.
    static void InsertionResult(CAppleEvent* event, AEDesc* result);
    static void DispatchApp(CAppleEvent* event, AEDesc* result);
    // To the application's selection; -1708 without one.
    static void DispatchGopher(CAppleEvent* event, AEDesc* result);
    // refCon is the CAppleEvent.
    static void GenericResultHandler1(const AEDesc* token, void* refCon, AEDesc* result);
    static void GenericNoResultHandler1(const AEDesc* token, void* refCon);

    // --- Object Support Library callbacks
    static OSErr MyAccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                DescType keyForm, const AEDesc* keyData, AEDesc* token, SRefCon refCon);
    static OSErr MyCompareObjects(DescType comparison, const AEDesc* object1, const AEDesc* object2,
                                  Boolean* result);
    static OSErr MyCountObjects(DescType desiredClass, DescType containerClass, const AEDesc* container,
                                long* count);
    static OSErr MyGetMarkToken(const AEDesc* containerToken, DescType containerClass, AEDesc* result);
    static OSErr MyMarkObject(const AEDesc* token, const AEDesc* markToken, long index);
    static OSErr MyAdjustMarks(long newStart, long newStop, const AEDesc* markToken);
    static OSErr MyGetErrDesc(AEDesc** errorDesc);
    // AEResolve with no flags; a failure is raised.
    static void Resolve(const AEDesc* specifier, AEDesc* token);

    // --- Tokens
    // 'null': the application's object (none without one); otherwise the
    // address the token holds.
    static CAppleEventObject* TokenToPtr(const AEDesc* token);
    // DeleteObject of the token's object (not for 'null' or 'list'), then
    // disposes of the descriptor.
    static void DisposeToken(AEDesc* token);
    static bool IsMarkToken(const AEDesc* token);

    // --- Events being handled: each pushes the live list's head.
    // Raises -1708 when kMaxEventDepth events are being handled already.
    static void BeginEvent();
    static void EndEvent();
    static short GetEventDepth() { return sEventDepth; }

    // --- Building descriptors (failures raised)
    static void CreateDesc(DescType type, const void* data, long size, AEDesc* desc);
    static void CreateUnicodeStringDesc(const TCFString& text, AEDesc* desc);
    // 4 bytes of value with the given type.
    static void CreateLongDesc(DescType type, long value, AEDesc* desc);
    static void CreateBooleanDesc(bool value, AEDesc* desc);
    static void CreateList(AEDesc* list);
    static void AppendDesc(AEDesc* list, const AEDesc* item);
    static void GetNthDesc(const AEDesc* list, long n, DescType type, AEDesc* item);
    static void CountItems(const AEDesc* list, long* count);

    // --- Coercing to a requested type
    // Replaces desc by its coercion to type unless it has that type or type
    // is '****'; answers the coercion's status.
    static OSErr MayCoerceDesc(DescType type, AEDesc* desc);
    // requested is a list of types (the first that works; 'best' is any), a
    // 'type', or 'null' (nothing to do); anything else raises -10001.
    // Answers whether desc now has an acceptable type.
    static bool CoerceDescList(const AEDesc* requested, AEDesc* desc);

    // --- Reading descriptors
    // The data must be exactly size bytes (-1702 otherwise).
    static void GetDescData(const AEDesc* desc, void* data, long size);
    // As 'TEXT', at most 255 and at most max characters, into a counted
    // string.
    static void GetDescAnyString(const AEDesc* desc, unsigned char* out, long max, bool counted);
    static void GetDescString(const AEDesc* desc, unsigned char* out, long max);
    // As 'utxt'; false and text left alone when the value is empty.
    static bool GetDescTCFString(const AEDesc* desc, TCFString& text);
    // Raises -10001 for an empty value.
    static TCFString GetDescTCFString(const AEDesc* desc);
    // A 'furl' with data; answers whether it named a file.
    static bool GetDescTFSSpec(const AEDesc* desc, TFSSpec& spec);
    // Coerced (-10001 when that fails).
    static long GetDescLong(const AEDesc* desc);
    static DescType GetDescEnum(const AEDesc* desc);
    static bool GetDescBoolean(const AEDesc* desc);
    static void GetDescPoint(const AEDesc* desc, Point* point);
    static void GetDescRect(const AEDesc* desc, Rect* rect);
    // The four characters of a 'type' key (-10001 for another type).
    static DescType GetProperty(const AEDesc* key);

    // --- Walking values that may be lists
    // result is function(desc) or, for a list, the list of the mappings of
    // its items (recursively).
    static void MapDesc(const AEDesc* desc, MapFunction function, void* refCon, AEDesc* result);
    static void ApplyDesc(const AEDesc* desc, ApplyFunction function, void* refCon);

protected:
    void LinkObject();
    void DelinkObject();
    // Markers that point at this object move to its successor.
    void DestackObject();

private:
    static CAppleEvent* PackageEvent(const AppleEvent* event, AppleEvent* reply, long refCon);
    static void IndexedElement(CAppleEventObject* container, DescType desiredClass, const AEDesc* keyData,
                               AEDesc* token);
    static long AbsoluteIndex(DescType ordinal, long count);

    long fElementID;
    CAppleEventObject* fNext = nullptr;
    CAppleEventObject* fPrevious = nullptr;
    bool fTemporary;

    static CAppleEventObject* sListHead;
    static CAppleEventObject* sMarkers[kMaxEventDepth];
    static short sEventDepth;
    static long sNextElementID;
    static CAppleEventObject* sApplication;
    static EventPackager sPackager;
};

// The data of a descriptor coerced to type (-10001 when that fails): size
// becomes its size and, with a buffer, min(max, size) bytes are copied and
// size becomes that count.
void ExtractFromAEDesc(const AEDesc& desc, DescType type, void* buffer, long max, long& size);
