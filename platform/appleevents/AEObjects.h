// The object support of the Apple Event Manager: object specifiers and their
// resolution into tokens through the program's object accessors and
// callbacks, and the calls that build specifiers.
//
// A token is whatever descriptor an accessor makes for an object; a 'list'
// token holds several. The program's tokens typically carry the address of
// one of its objects (pointer-sized here). Main thread only.
#pragma once

#include "appleevents/AEDataModel.h"
#include "appleevents/AERegistry.h"

// Descriptor types of the object model.
enum : DescType {
    typeObjectSpecifier = 'obj ',
    typeObjectBeingExamined = 'exmn',
    typeCurrentContainer = 'ccnt',
    typeToken = 'toke',
    typeRelativeDescriptor = 'rel ',
    typeAbsoluteOrdinal = 'abso',
    typeIndexDescriptor = 'inde',
    typeRangeDescriptor = 'rang',
    typeLogicalDescriptor = 'logi',
    typeCompDescriptor = 'cmpd',
    typeOSLTokenList = 'ostl',
    typeInsertionLoc = 'insl',
    typeWhoseDescriptor = 'whos',
    typeWhoseRange = 'wrng',
};

// Keys of object specifiers and their parts.
enum : AEKeyword {
    keyAEDesiredClass = 'want',
    keyAEContainer = 'from',
    keyAEKeyForm = 'form',
    keyAEKeyData = 'seld',
    keyAERangeStart = 'star',
    keyAERangeStop = 'stop',
    keyAECompOperator = 'relo',
    keyAELogicalOperator = 'logc',
    keyAELogicalTerms = 'term',
    keyAEObject1 = 'obj1',
    keyAEObject2 = 'obj2',
};

// Key forms.
enum : DescType {
    formAbsolutePosition = 'indx',
    formRelativePosition = 'rele',
    formTest = 'test',
    formRange = 'rang',
    formPropertyID = 'prop',
    formName = 'name',
    formUniqueID = 'ID  ',
    formWhose = 'whos',
};

// Absolute ordinals ('abso') and relative positions.
enum : DescType {
    kAEFirst = 'firs',
    kAELast = 'last',
    kAEMiddle = 'midd',
    kAEAny = 'any ',
    kAEAll = 'all ',
    kAENext = 'next',
    kAEPrevious = 'prev',
};

// Insertion positions ('kpos' of an insertion location).
enum : DescType {
    kAEBefore = 'befo',
    kAEAfter = 'afte',
    kAEBeginning = 'bgng',
    kAEEnd = 'end ',
    kAEReplace = 'rplc',
};

// Comparison and logical operators of tests.
enum : DescType {
    kAEBeginsWith = 'bgwt',
    kAEContains = 'cont',
    kAEEndsWith = 'ends',
    kAEEquals = '=   ',
    kAEGreaterThan = '>   ',
    kAEGreaterThanEquals = '>=  ',
    kAELessThan = '<   ',
    kAELessThanEquals = '<=  ',
    kAEAND = 'AND ',
    kAEOR = 'OR  ',
    kAENOT = 'NOT ',
};

// Resolution flags of AEResolve. Only kAEIDoMinimum is offered: tests
// ('test' and 'whos') and ranges are resolved here by counting and comparing
// through the callbacks; every other key form goes to the accessor as it is.
enum : SInt16 {
    kAEIDoMinimum = 0x0000,
    kAEIDoWhose = 0x0001,
    kAEIDoMarking = 0x0004,
    kAEPassSubDescs = 0x0008,
    kAEResolveNestedLists = 0x0010,
    kAEHandleSimpleRanges = 0x0020,
    kAEUseRelativeIterators = 0x0040,
};

using OSLAccessorProcPtr = OSErr (*)(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                     DescType form, const AEDesc* selectionData, AEDesc* value,
                                     SRefCon accessorRefcon);
using OSLCompareProcPtr = OSErr (*)(DescType oper, const AEDesc* obj1, const AEDesc* obj2, Boolean* result);
using OSLCountProcPtr = OSErr (*)(DescType desiredType, DescType containerClass, const AEDesc* container,
                                  long* result);
using OSLDisposeTokenProcPtr = OSErr (*)(AEDesc* unneededToken);
using OSLGetMarkTokenProcPtr = OSErr (*)(const AEDesc* dContainerToken, DescType containerClass, AEDesc* result);
using OSLGetErrDescProcPtr = OSErr (*)(AEDesc** appDescPtr);
using OSLMarkProcPtr = OSErr (*)(const AEDesc* dToken, const AEDesc* markToken, long index);
using OSLAdjustMarksProcPtr = OSErr (*)(long newStart, long newStop, const AEDesc* markToken);

using OSLAccessorUPP = OSLAccessorProcPtr;
using OSLCompareUPP = OSLCompareProcPtr;
using OSLCountUPP = OSLCountProcPtr;
using OSLDisposeTokenUPP = OSLDisposeTokenProcPtr;
using OSLGetMarkTokenUPP = OSLGetMarkTokenProcPtr;
using OSLGetErrDescUPP = OSLGetErrDescProcPtr;
using OSLMarkUPP = OSLMarkProcPtr;
using OSLAdjustMarksUPP = OSLAdjustMarksProcPtr;

inline OSLAccessorUPP NewOSLAccessorUPP(OSLAccessorProcPtr p) { return p; }
inline OSLCompareUPP NewOSLCompareUPP(OSLCompareProcPtr p) { return p; }
inline OSLCountUPP NewOSLCountUPP(OSLCountProcPtr p) { return p; }
inline OSLDisposeTokenUPP NewOSLDisposeTokenUPP(OSLDisposeTokenProcPtr p) { return p; }
inline OSLGetMarkTokenUPP NewOSLGetMarkTokenUPP(OSLGetMarkTokenProcPtr p) { return p; }
inline OSLGetErrDescUPP NewOSLGetErrDescUPP(OSLGetErrDescProcPtr p) { return p; }
inline OSLMarkUPP NewOSLMarkUPP(OSLMarkProcPtr p) { return p; }
inline OSLAdjustMarksUPP NewOSLAdjustMarksUPP(OSLAdjustMarksProcPtr p) { return p; }

// Clears the accessors and callbacks.
OSErr AEObjectInit();

// Null leaves a callback out. Without a dispose-token callback tokens are
// disposed of as plain descriptors; without compare or count callbacks a
// test or range cannot be resolved (errAEEventNotHandled). The error
// descriptor callback names where AEResolve leaves a copy of the specifier
// that failed.
OSErr AESetObjectCallbacks(OSLCompareUPP myCompareProc, OSLCountUPP myCountProc,
                           OSLDisposeTokenUPP myDisposeTokenProc, OSLGetMarkTokenUPP myGetMarkTokenProc,
                           OSLMarkUPP myMarkProc, OSLAdjustMarksUPP myAdjustMarksProc,
                           OSLGetErrDescUPP myGetErrDescProcPtr);

// '****' as either class stands for any; the lookup tries the exact pair,
// then any container class, then any desired class, then both.
OSErr AEInstallObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor,
                              SRefCon accessorRefcon, Boolean isSysHandler);
OSErr AERemoveObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor,
                             Boolean isSysHandler);
OSErr AEGetObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP* accessor,
                          SRefCon* accessorRefcon, Boolean isSysHandler);
// Calls the accessor that fits; errAEAccessorNotFound when none does.
OSErr AECallObjectAccessor(DescType desiredClass, const AEDesc* containerToken, DescType containerClass,
                           DescType keyForm, const AEDesc* keyData, AEDesc* token);

// Resolves an object specifier into a token: the container first (a null
// container is the application, token 'null'), then each step through the
// accessor for the step's class in the container's token type. A container
// token that is a list resolves the step in each of its items, giving a list.
// A 'test' or 'whos' key form is evaluated here: the elements are counted
// (count callback), each got by index ('indx' with a 'long') and tested with
// the compare callback, the matches making a list token; a 'rang' key form
// resolves its two ends in the container and answers the elements between
// them, ends included, each end found as the element whose token is the
// same (same type and data). The token of every
// intermediate container is disposed of. On a failure no token is left, and
// the error descriptor (when the callback is set) receives a copy of the
// specifier.
OSErr AEResolve(const AEDesc* objectSpecifier, short callbackFlags, AEDesc* theToken);
// Through the dispose-token callback (each item of a list token in turn),
// else as a plain descriptor; the token is null afterwards. A null token
// (the application) needs nothing.
OSErr AEDisposeToken(AEDesc* theToken);

// --- Building specifiers

// A specifier record ('obj ') with 'want', 'from' (the container, or a null
// descriptor), 'form' and 'seld'. With disposeInputs the container and key
// data are disposed of, also on failure.
OSErr CreateObjSpecifier(DescType desiredClass, AEDesc* theContainer, DescType keyForm, AEDesc* keyData,
                         Boolean disposeInputs, AEDesc* objSpecifier);
// A 'long' offset descriptor.
OSErr CreateOffsetDescriptor(long theOffset, AEDesc* theDescriptor);
// A comparison ('cmpd') with 'relo', 'obj1' and 'obj2'.
OSErr CreateCompDescriptor(DescType comparisonOperator, AEDesc* operand1, AEDesc* operand2,
                           Boolean disposeInputs, AEDesc* theDescriptor);
// A logical test ('logi') with 'logc' and 'term'.
OSErr CreateLogicalDescriptor(AEDescList* theLogicalTerms, DescType theLogicOperator, Boolean disposeInputs,
                              AEDesc* theDescriptor);
// A range ('rang') with 'star' and 'stop'.
OSErr CreateRangeDescriptor(AEDesc* rangeStart, AEDesc* rangeStop, Boolean disposeInputs,
                            AEDesc* theDescriptor);
