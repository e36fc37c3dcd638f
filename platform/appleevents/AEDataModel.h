// The Apple Event Manager's data model: descriptors, lists, records and Apple
// events, with coercion between descriptor types.
//
// A descriptor is a type and an opaque storage that it owns: AEDisposeDesc
// frees it and leaves a null descriptor. A null descriptor ('null', no
// storage) needs no disposal. Lists, records, object specifiers, insertion
// locations and Apple events keep their items structured; every item is a
// copy owned by its container, so putting a descriptor never takes it over.
// Main thread only, like the rest of event handling.
#pragma once

#include "base/MacErrors.h"
#include "base/MacTypes.h"

using DescType = ResType;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;
using AEReturnID = SInt16;
using AETransactionID = SInt32;
using AESendMode = SInt32;
using AESendPriority = SInt16;
using SRefCon = long;

class AEDescStorage;
using AEDataStorage = AEDescStorage*;

struct AEDesc {
    DescType descriptorType;
    AEDataStorage dataHandle;
};
using AEDescPtr = AEDesc*;
using AEDescList = AEDesc;
using AERecord = AEDesc;
using AEAddressDesc = AEDesc;
using AppleEvent = AEDesc;
using AppleEventPtr = AppleEvent*;

struct AEKeyDesc {
    AEKeyword descKey;
    AEDesc descContent;
};

// Descriptor types.
enum : DescType {
    typeBoolean = 'bool',
    typeChar = 'TEXT',
    typeStyledText = 'STXT',
    typeIntlText = 'itxt',
    typeUTF8Text = 'utf8',
    typeUnicodeText = 'utxt',
    typeUTF16ExternalRepresentation = 'ut16',
    typeSInt16 = 'shor',
    typeSInt32 = 'long',
    typeUInt32 = 'magn',
    typeSInt64 = 'comp',
    typeIEEE32BitFloatingPoint = 'sing',
    typeIEEE64BitFloatingPoint = 'doub',
    typeTrue = 'true',
    typeFalse = 'fals',
    typeEnumerated = 'enum',
    typeType = 'type',
    typeKeyword = 'keyw',
    typeProperty = 'prop',
    typeQDPoint = 'QDpt',
    typeQDRectangle = 'qdrt',
    typeFileURL = 'furl',
    typeFSRef = 'fsrf',
    typeFSS = 'fss ',
    typeAlias = 'alis',
    typeAEList = 'list',
    typeAERecord = 'reco',
    typeAppleEvent = 'aevt',
    typeNull = 'null',
    typeWildCard = '****',
    typeBest = 'best',
    typeProcessSerialNumber = 'psn ',
    typeApplSignature = 'sign',
    typeKernelProcessID = 'kpid',
    typeApplicationBundleID = 'bund',
    typeSessionID = 'ssid',
    typeTargetID = 'targ',
};

// Floating-point aliases the platform also answers to.
enum : DescType {
    typeSMInt = typeSInt16,
    typeShortInteger = typeSInt16,
    typeInteger = typeSInt32,
    typeLongInteger = typeSInt32,
    typeMagnitude = typeUInt32,
    typeShortFloat = typeIEEE32BitFloatingPoint,
    typeFloat = typeIEEE64BitFloatingPoint,
    typeLongFloat = typeIEEE64BitFloatingPoint,
};

// Keywords of parameters, list items and records.
enum : AEKeyword {
    keyDirectObject = '----',
    keyErrorNumber = 'errn',
    keyErrorString = 'errs',
    keyProcessSerialNumber = 'psn ',
    keyPreDispatch = 'phac',
    keySelectProc = 'selh',
    keyAERecorderCount = 'recr',
    keyAEVersion = 'vers',
    keyAEData = 'data',
    keyAEInsertHere = 'insh',
    keyAEObject = 'kobj',
    keyAEPosition = 'kpos',
    keyAERequestedType = 'rtyp',
    keyAEObjectClass = 'kocl',
    keyAEPropData = 'prdt',
    keyAEFile = 'kfil',
    keyAESaveOptions = 'savo',
    keyAEIndex = 'kidx',
};

// Attributes of an Apple event.
enum : AEKeyword {
    keyTransactionIDAttr = 'tran',
    keyReturnIDAttr = 'rtid',
    keyEventClassAttr = 'evcl',
    keyEventIDAttr = 'evid',
    keyAddressAttr = 'addr',
    keyOptionalKeywordAttr = 'optk',
    keyTimeoutAttr = 'timo',
    keyInteractLevelAttr = 'inte',
    keyEventSourceAttr = 'esrc',
    keyMissedKeywordAttr = 'miss',
    keyOriginalAddressAttr = 'from',
    keyAcceptTimeoutAttr = 'actm',
    keyReplyRequestedAttr = 'repq',
};

enum : SInt16 { kAutoGenerateReturnID = -1 };
enum : SInt32 { kAnyTransactionID = 0 };

// Where an event came from (the 'esrc' attribute).
enum : SInt16 {
    kAEUnknownSource = 0,
    kAEDirectCall = 1,
    kAESameProcess = 2,
    kAELocalProcess = 3,
    kAERemoteProcess = 4,
};

// Apple Event Manager errors.
inline constexpr OSErr errAECoercionFail = -1700;
inline constexpr OSErr errAEDescNotFound = -1701;
inline constexpr OSErr errAECorruptData = -1702;
inline constexpr OSErr errAEWrongDataType = -1703;
inline constexpr OSErr errAENotAEDesc = -1704;
inline constexpr OSErr errAEBadListItem = -1705;
inline constexpr OSErr errAENewerVersion = -1706;
inline constexpr OSErr errAENotAppleEvent = -1707;
// errAEEventNotHandled (-1708) comes with base/MacErrors.h.
inline constexpr OSErr errAEReplyNotValid = -1709;
inline constexpr OSErr errAEUnknownSendMode = -1710;
inline constexpr OSErr errAEWaitCanceled = -1711;
inline constexpr OSErr errAETimeout = -1712;
inline constexpr OSErr errAENotASpecialFunction = -1714;
inline constexpr OSErr errAEParamMissed = -1715;
inline constexpr OSErr errAEUnknownAddressType = -1716;
inline constexpr OSErr errAEHandlerNotFound = -1717;
inline constexpr OSErr errAEReplyNotArrived = -1718;
inline constexpr OSErr errAEIllegalIndex = -1719;
inline constexpr OSErr errAEImpossibleRange = -1720;
inline constexpr OSErr errAEWrongNumberArgs = -1721;
inline constexpr OSErr errAEAccessorNotFound = -1723;
inline constexpr OSErr errAENoSuchLogical = -1725;
inline constexpr OSErr errAEBadTestKey = -1726;
inline constexpr OSErr errAENotAnObjSpec = -1727;
inline constexpr OSErr errAENoSuchObject = -1728;
inline constexpr OSErr errAENegativeCount = -1729;
inline constexpr OSErr errAEEmptyListContainer = -1730;
inline constexpr OSErr errAEUnknownObjectType = -1731;
inline constexpr OSErr errAERecordingIsAlreadyOn = -1732;
inline constexpr OSErr errAEEventFailed = -10000;
inline constexpr OSErr errAETypeError = -10001;
inline constexpr OSErr errAEBadKeyForm = -10002;
inline constexpr OSErr errAENotModifiable = -10003;
inline constexpr OSErr errAEPrivilegeError = -10004;
inline constexpr OSErr errAEReadDenied = -10005;
inline constexpr OSErr errAEWriteDenied = -10006;
inline constexpr OSErr errAEIndexTooLarge = -10007;
inline constexpr OSErr errAENotAnElement = -10008;
inline constexpr OSErr errAECantSupplyType = -10009;
inline constexpr OSErr errAECantHandleClass = -10010;
inline constexpr OSErr errAEInTransaction = -10011;
inline constexpr OSErr errAENoSuchTransaction = -10012;
inline constexpr OSErr errAENoUserSelection = -10013;
inline constexpr OSErr errAENotASingleObject = -10014;
inline constexpr OSErr errAECantUndo = -10015;
inline constexpr OSErr errAENotAnEnumMember = -10023;
inline constexpr OSErr errAECantPutThatThere = -10024;
inline constexpr OSErr errAEPropertiesClash = -10025;

// --- Descriptors

// A null descriptor: type 'null', no storage.
void AEInitializeDesc(AEDesc* desc);
// Makes a descriptor of any type from a copy of dataSize bytes (none when
// dataPtr is null or dataSize is 0); a negative size is -50. The result is
// null on failure.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
// Frees the storage and leaves a null descriptor; a null descriptor is fine.
OSErr AEDisposeDesc(AEDesc* theAEDesc);
// A deep copy: lists, records and events are copied item by item.
OSErr AEDuplicateDesc(const AEDesc* theAEDesc, AEDesc* result);
// The data's size. For a list, record or event: the size of its flattened
// form (what AEGetDescData copies).
Size AEGetDescDataSize(const AEDesc* theAEDesc);
// Copies min(maximumSize, data size) bytes.
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize);
// Replaces the data and type of a descriptor, freeing what it held.
OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* theAEDesc);

// --- Coercion

// Coerces to toType; when the descriptor already has that type (or toType is
// '****') the result is a copy. errAECoercionFail when no coercion exists.
OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result);
OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, AEDesc* result);

using AECoerceDescProcPtr = OSErr (*)(const AEDesc* fromDesc, DescType toType, SRefCon handlerRefcon,
                                      AEDesc* toDesc);
using AECoercePtrProcPtr = OSErr (*)(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType,
                                     SRefCon handlerRefcon, AEDesc* result);
// One routine of either form; fromTypeIsDesc says which, when it is installed.
struct OpaqueAECoercionHandlerUPP;
using AECoercionHandlerUPP = OpaqueAECoercionHandlerUPP*;
AECoercionHandlerUPP NewAECoerceDescUPP(AECoerceDescProcPtr userRoutine);
AECoercionHandlerUPP NewAECoercePtrUPP(AECoercePtrProcPtr userRoutine);
void DisposeAECoerceDescUPP(AECoercionHandlerUPP userUPP);
void DisposeAECoercePtrUPP(AECoercionHandlerUPP userUPP);

// An installed handler for (fromType, toType) is tried before the built-in
// coercions; '****' as fromType stands for every type. Installing again for
// the same pair replaces the handler. System and application handlers share
// one table here.
OSErr AEInstallCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                               SRefCon handlerRefcon, Boolean fromTypeIsDesc, Boolean isSysHandler);
// errAEHandlerNotFound unless that handler is installed for the pair.
OSErr AERemoveCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                              Boolean isSysHandler);
OSErr AEGetCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP* handler,
                           SRefCon* handlerRefcon, Boolean* fromTypeIsDesc, Boolean isSysHandler);

// --- Lists and records

// An empty list ('list') or record ('reco'). Factoring is accepted and not
// used.
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
// The number of items (errAEWrongDataType for a descriptor that is neither a
// list nor a record-like descriptor).
OSErr AECountItems(const AEDescList* theAEDescList, long* theCount);
// Items are numbered from 1. Putting at index 0 or count + 1 appends; an index
// within the list replaces that item; anything else is errAEIllegalIndex.
OSErr AEPutPtr(AEDescList* theAEDescList, long index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutDesc(AEDescList* theAEDescList, long index, const AEDesc* theAEDesc);
// Reads item index coerced to desiredType, with its keyword (the item's key
// in a record, '****' in a list). errAEIllegalIndex outside 1..count.
// actualSize is the size of the (coerced) item's data, which may exceed
// maximumSize; at most maximumSize bytes are copied.
OSErr AEGetNthPtr(const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword,
                   AEDesc* result);
OSErr AESizeOfNthItem(const AEDescList* theAEDescList, long index, DescType* typeCode, Size* dataSize);
OSErr AEDeleteItem(AEDescList* theAEDescList, long index);

// Records: one item per keyword; putting a keyword again replaces it.
// errAEDescNotFound when the keyword is absent.
Boolean AECheckIsRecord(const AEDesc* theDesc);
OSErr AEPutKeyPtr(AERecord* theAERecord, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                  Size dataSize);
OSErr AEPutKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
OSErr AEGetKeyPtr(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result);
OSErr AESizeOfKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize);
OSErr AEDeleteKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword);

// --- Apple events

// A new event with its class, id, a copy of the target address (the 'addr'
// attribute), return id (kAutoGenerateReturnID picks a fresh one) and
// transaction id. It asks for a reply and for interaction when allowed until
// a send mode says otherwise.
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);

// Parameters. Reading a parameter marks it as read, which the 'miss'
// attribute tracks: asking for 'miss' answers the first parameter that was
// put and never read (as a 'keyw'), or errAEDescNotFound when every one was.
OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize);
OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType* actualType, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                     AEDesc* result);
OSErr AESizeOfParam(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize);
OSErr AEDeleteParam(AppleEvent* theAppleEvent, AEKeyword theAEKeyword);

// Attributes: 'evcl', 'evid', 'addr', 'rtid', 'tran', 'inte' ('long': the
// interaction bits of the send mode), 'repq' ('bool'), 'esrc' ('shor'),
// 'miss' (see above) and any others put.
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                         AEDesc* result);
OSErr AESizeOfAttribute(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode,
                        Size* dataSize);
OSErr AEPutAttributePtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode,
                        const void* dataPtr, Size dataSize);
OSErr AEPutAttributeDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
