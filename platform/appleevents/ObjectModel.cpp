// Object resolution: object specifiers are walked from the outermost
// container in, each step through the program's accessors; tests and ranges
// are worked out here by counting, getting elements by index and comparing.
#include "appleevents/AEInternal.h"
#include "appleevents/AEObjects.h"

#include <cstring>
#include <new>
#include <vector>

using namespace ae_internal;

namespace {

// An accessor filed under a pair of classes. AEInstallObjectAccessor keeps at most one entry for a
// pair, and either class may be typeWildCard, which FindFor falls back on.
struct AccessorEntry {
    DescType desiredClass;
    DescType containerType;
    OSLAccessorUPP accessor;
    SRefCon refCon;
};

// The application's callbacks, each of which may be null. Without `count`, tests and ranges fail
// with errAEEventNotHandled, as does a comparison without `compare`; without `disposeToken`,
// tokens are freed as plain descriptors.
struct Callbacks {
    OSLCompareUPP compare = nullptr;
    OSLCountUPP count = nullptr;
    OSLDisposeTokenUPP disposeToken = nullptr;
    OSLGetErrDescUPP getErrDesc = nullptr;
};

// What 'exmn' and 'ccnt' stand for while a test or range is worked out.
struct Context {
    // Null while a range boundary is resolved, so that 'exmn' there fails with errAENotAnObjSpec.
    // Both pointers are borrowed: an entry must be popped before what it points to is disposed of.
    const AEDesc* examined;
    const AEDesc* container;
};

// Shared by all the calls below. `contexts` is a stack, since working out one test may resolve a
// specifier that holds another test or range; the innermost entry answers.
struct ObjectState {
    std::vector<AccessorEntry> accessors;
    Callbacks callbacks;
    std::vector<Context> contexts;
};

ObjectState& State() {
    static ObjectState state;
    return state;
}

// Compares literally: typeWildCard matches just an entry installed under typeWildCard. The pointer
// leads into the vector and is good until an accessor is installed or removed.
AccessorEntry* FindExact(DescType desiredClass, DescType containerType) {
    for (AccessorEntry& entry : State().accessors)
        if (entry.desiredClass == desiredClass && entry.containerType == containerType) return &entry;
    return nullptr;
}

// Goes from the most specific pair to the least, and a match on the wanted class beats a match on
// the container. For a word in a document the order is word/document, word/any, any/document,
// any/any.
const AccessorEntry* FindFor(DescType desiredClass, DescType containerType) {
    const std::pair<DescType, DescType> tries[] = {{desiredClass, containerType},
                                                   {desiredClass, typeWildCard},
                                                   {typeWildCard, containerType},
                                                   {typeWildCard, typeWildCard}};
    for (auto [d, c] : tries)
        if (const AccessorEntry* entry = FindExact(d, c)) return entry;
    return nullptr;
}

// Reads a class code, coerced to typeType. Data of any size other than that of a DescType is
// refused, so a caller never goes on with a partly filled code.
OSErr ReadCode(const AEDesc* record, AEKeyword key, DescType* code) {
    Size size = 0;
    DescType type = 0;
    OSErr err = AEGetKeyPtr(record, key, typeType, &type, code, sizeof *code, &size);
    if (err == noErr && size != Size(sizeof *code)) err = errAECorruptData;
    return err;
}

// The same check as ReadCode, for codes held as typeEnumerated: key forms, comparison operators
// and logical operators.
OSErr ReadEnum(const AEDesc* record, AEKeyword key, DescType* code) {
    Size size = 0;
    OSErr err = AEGetKeyPtr(record, key, typeEnumerated, nullptr, code, sizeof *code, &size);
    if (err == noErr && size != Size(sizeof *code)) err = errAECorruptData;
    return err;
}

// Appends a token to a list token, which takes it over.
OSErr AppendToken(AEDesc* list, AEDesc* token) {
    // Index 0 appends. The list gets its own copy of the descriptor, so after success only the
    // caller's descriptor is freed: the application's dispose callback must not run while the
    // token lives on in the list. After a failure nothing else holds the token, and it is disposed
    // of as a token.
    OSErr err = AEPutDesc(list, 0, token);
    if (err == noErr) AEDisposeDesc(token);
    else AEDisposeToken(token);
    return err;
}

// Tokens are opaque here, so two count as the same object when their types and bytes are equal.
// Ranges therefore rely on the application's accessors giving identical bytes for one object
// however it was reached. Tokens for which BytesOf gives null never match.
bool SameToken(const AEDesc& a, const AEDesc& b) {
    if (a.descriptorType != b.descriptorType) return false;
    const std::vector<UInt8>* x = BytesOf(&a);
    const std::vector<UInt8>* y = BytesOf(&b);
    return x && y && *x == *y;
}

OSErr ResolveSpecifier(const AEDesc* spec, AEDesc* token);

// Fetches an element through the application's accessor as if a specifier had asked for it by
// absolute position. Callers count from 1. The key is lent to the accessor for the call and freed
// here whether or not it succeeds.
OSErr ElementByIndex(DescType desiredClass, const AEDesc* container, long index, AEDesc* token) {
    AEDesc key;
    SInt32 number = SInt32(index);
    OSErr err = AECreateDesc(typeSInt32, &number, sizeof number, &key);
    if (err != noErr) return err;
    err = AECallObjectAccessor(desiredClass, container, container->descriptorType, formAbsolutePosition, &key, token);
    AEDisposeDesc(&key);
    return err;
}

// Asks the application, as nothing here knows what a container holds. A negative count becomes an
// error, so callers can loop up to the count without checking it.
OSErr CountElements(DescType desiredClass, const AEDesc* container, long* count) {
    OSLCountUPP countProc = State().callbacks.count;
    if (!countProc) return errAEEventNotHandled;
    OSErr err = countProc(desiredClass, container->descriptorType, container, count);
    if (err == noErr && *count < 0) err = errAENegativeCount;
    return err;
}

OSErr Evaluate(const AEDesc* test, bool* result);

OSErr EvaluateComparison(const AEDesc* test, bool* result) {
    OSLCompareUPP compare = State().callbacks.compare;
    if (!compare) return errAEEventNotHandled;
    DescType op = 0;
    AEDesc first, second;
    AEInitializeDesc(&first);
    AEInitializeDesc(&second);
    OSErr err = ReadEnum(test, keyAECompOperator, &op);
    if (err == noErr) err = AEGetKeyDesc(test, keyAEObject1, typeWildCard, &first);
    if (err == noErr) err = AEGetKeyDesc(test, keyAEObject2, typeWildCard, &second);
    Boolean answer = false;
    // The operands are handed over unresolved and may be object specifiers built on 'exmn'. The
    // callback can call AEResolve on them, which finds the element under test because ResolveTest
    // keeps its context on the stack during this call.
    if (err == noErr) err = compare(op, &first, &second, &answer);
    AEDisposeDesc(&first);
    AEDisposeDesc(&second);
    *result = answer != 0;
    return err;
}

OSErr EvaluateLogical(const AEDesc* test, bool* result) {
    DescType op = 0;
    AEDesc terms;
    OSErr err = ReadEnum(test, keyAELogicalOperator, &op);
    if (err != noErr) return err;
    if (op != kAEAND && op != kAEOR && op != kAENOT) return errAENoSuchLogical;
    // Asking for typeAEList makes the terms countable and readable by index below.
    if ((err = AEGetKeyDesc(test, keyAELogicalTerms, typeAEList, &terms)) != noErr) return err;
    long count = 0;
    AECountItems(&terms, &count);
    if (op == kAENOT && count != 1) err = errAEWrongNumberArgs;
    // The starting value is also the answer for an empty list: true for AND, false for OR. With
    // terms true, false, true an AND stops after the second, so the third term's comparison never
    // reaches the application.
    bool answer = op == kAEAND;
    for (long i = 1; err == noErr && i <= count; ++i) {
        AEDesc term;
        bool value = false;
        if ((err = AEGetNthDesc(&terms, i, typeWildCard, nullptr, &term)) != noErr) break;
        err = Evaluate(&term, &value);
        AEDisposeDesc(&term);
        if (op == kAENOT) answer = !value;
        else if (op == kAEAND) answer = answer && value;
        else answer = answer || value;
        // The rest cannot change the answer.
        if ((op == kAEAND && !answer) || (op == kAEOR && answer)) break;
    }
    AEDisposeDesc(&terms);
    *result = answer;
    return err;
}

// The way in for a whole test and for each term of a logical one, which is how AND, OR and NOT
// nest. Any other descriptor type is refused with errAEBadTestKey.
OSErr Evaluate(const AEDesc* test, bool* result) {
    if (test->descriptorType == typeCompDescriptor) return EvaluateComparison(test, result);
    if (test->descriptorType == typeLogicalDescriptor) return EvaluateLogical(test, result);
    return errAEBadTestKey;
}

// Elements of the container that pass the test, as a list token.
OSErr ResolveTest(DescType desiredClass, const AEDesc* container, const AEDesc* test, AEDesc* token) {
    // Counted once, before any comparison; the indexes 1 to count are taken to stay valid while
    // the callbacks run.
    long count = 0;
    OSErr err = CountElements(desiredClass, container, &count);
    if (err == noErr) err = AECreateList(nullptr, 0, false, token);
    for (long i = 1; err == noErr && i <= count; ++i) {
        AEDesc element;
        if ((err = ElementByIndex(desiredClass, container, i, &element)) != noErr) break;
        bool passes = false;
        // From here until the pop, 'exmn' means this element and 'ccnt' this container. The pop
        // comes before `element` is given away or disposed of, so the stack never points at a dead
        // token.
        State().contexts.push_back({&element, container});
        err = Evaluate(test, &passes);
        State().contexts.pop_back();
        // Either way the element is let go of here: a passing one moves into the list, any other
        // is disposed of through the application.
        if (err == noErr && passes) err = AppendToken(token, &element);
        else AEDisposeToken(&element);
    }
    long found = 0;
    if (err == noErr) AECountItems(token, &found);
    // No match is an error rather than an empty list. With three elements of which the second
    // passes, the result is a list of one token.
    if (err == noErr && found == 0) err = errAENoSuchObject;
    // If counting failed, `token` is still the null descriptor that ResolveStep set, and disposing
    // of that does nothing.
    if (err != noErr) AEDisposeToken(token);
    return err;
}

// The index among the container's elements of the object a boundary names.
OSErr BoundaryIndex(DescType desiredClass, const AEDesc* container, long count, const AEDesc* boundary,
                    long* index) {
    AEDesc target;
    // A boundary is usually written relative to 'ccnt', so the range's container has to be on the
    // stack while it is resolved.
    State().contexts.push_back({nullptr, container});
    OSErr err = ResolveSpecifier(boundary, &target);
    State().contexts.pop_back();
    if (err != noErr) return err;
    *index = 0;
    // A token carries no position, so the position is found by fetching elements in turn until one
    // equals the target. The first match ends the loop; a boundary outside the container leaves
    // the index at 0 and gives errAENoSuchObject. Each range thus fetches up to twice the count
    // before it collects anything.
    for (long i = 1; err == noErr && i <= count && *index == 0; ++i) {
        AEDesc element;
        if ((err = ElementByIndex(desiredClass, container, i, &element)) != noErr) break;
        if (SameToken(element, target)) *index = i;
        AEDisposeToken(&element);
    }
    AEDisposeToken(&target);
    if (err == noErr && *index == 0) err = errAENoSuchObject;
    return err;
}

// The elements from one boundary to the other, both included.
OSErr ResolveRange(DescType desiredClass, const AEDesc* container, const AEDesc* range, AEDesc* token) {
    long count = 0, first = 0, last = 0;
    AEDesc start, stop;
    AEInitializeDesc(&start);
    AEInitializeDesc(&stop);
    OSErr err = CountElements(desiredClass, container, &count);
    if (err == noErr) err = AEGetKeyDesc(range, keyAERangeStart, typeWildCard, &start);
    if (err == noErr) err = AEGetKeyDesc(range, keyAERangeStop, typeWildCard, &stop);
    if (err == noErr) err = BoundaryIndex(desiredClass, container, count, &start, &first);
    if (err == noErr) err = BoundaryIndex(desiredClass, container, count, &stop, &last);
    AEDisposeDesc(&start);
    AEDisposeDesc(&stop);
    if (err != noErr) return err;
    // Boundaries may come in either order: 5 to 2 gives elements 2, 3, 4 and 5, in the container's
    // order.
    if (first > last) std::swap(first, last);
    if ((err = AECreateList(nullptr, 0, false, token)) != noErr) return err;
    for (long i = first; err == noErr && i <= last; ++i) {
        AEDesc element;
        if ((err = ElementByIndex(desiredClass, container, i, &element)) == noErr) err = AppendToken(token, &element);
    }
    if (err != noErr) AEDisposeToken(token);
    return err;
}

OSErr ResolveStep(DescType desiredClass, const AEDesc* container, DescType form, const AEDesc* keyData,
                  AEDesc* token);

// A list container: the step in each of its tokens.
OSErr ResolveInEach(DescType desiredClass, const AEDesc* containers, DescType form, const AEDesc* keyData,
                    AEDesc* token) {
    long count = 0;
    OSErr err = AECountItems(containers, &count);
    if (err == noErr) err = AECreateList(nullptr, 0, false, token);
    for (long i = 1; err == noErr && i <= count; ++i) {
        AEDesc container, element;
        if ((err = AEGetNthDesc(containers, i, typeWildCard, nullptr, &container)) != noErr) break;
        // Goes through ResolveStep again, so a container that is itself a list is opened in turn.
        // A step that yields a list for each container, such as a test, gives a list of lists. One
        // failing container fails the whole step.
        err = ResolveStep(desiredClass, &container, form, keyData, &element);
        // This is a copy of a token that `containers` still owns, so the application's dispose
        // callback must not see it.
        AEDisposeDesc(&container);
        if (err == noErr) err = AppendToken(token, &element);
    }
    if (err != noErr) AEDisposeToken(token);
    return err;
}

// Chooses who does the work for one step. The list check has to come first, so that a test or
// range applies within each container separately instead of asking the application to count inside
// a list. Forms other than test, whose and range go to an accessor unchanged.
OSErr ResolveStep(DescType desiredClass, const AEDesc* container, DescType form, const AEDesc* keyData,
                  AEDesc* token) {
    AEInitializeDesc(token);
    if (container->descriptorType == typeAEList) return ResolveInEach(desiredClass, container, form, keyData, token);
    if (form == formTest || form == formWhose) return ResolveTest(desiredClass, container, keyData, token);
    if (form == formRange) return ResolveRange(desiredClass, container, keyData, token);
    return AECallObjectAccessor(desiredClass, container, container->descriptorType, form, keyData, token);
}

// 'exmn' and 'ccnt' stand for the element under test and the container of
// a range; a copy of that token answers.
OSErr ResolvePlaceholder(const AEDesc* spec, AEDesc* token) {
    // The innermost context answers. Outside a test or range the stack is empty, and a placeholder
    // is an error.
    const std::vector<Context>& contexts = State().contexts;
    const AEDesc* stands = nullptr;
    if (!contexts.empty())
        stands = spec->descriptorType == typeObjectBeingExamined ? contexts.back().examined : contexts.back().container;
    if (!stands) return errAENotAnObjSpec;
    return AEDuplicateDesc(stands, token);
}

// Recurses down the container chain first, then takes one step at each level on the way back. For
// word 3 of document 1, the null container gives a null token, the document is found from that,
// and the word from the document. The caller owns the resulting token.
OSErr ResolveSpecifier(const AEDesc* spec, AEDesc* token) {
    AEInitializeDesc(token);
    switch (spec->descriptorType) {
    // The null descriptor stands for the application and stays as the token, so accessors for
    // top-level objects are looked up under container type typeNull.
    case typeNull:
        return noErr;
    case typeObjectBeingExamined:
    case typeCurrentContainer:
        return ResolvePlaceholder(spec, token);
    case typeObjectSpecifier:
        break;
    default:
        return errAENotAnObjSpec;
    }
    DescType desiredClass = 0, form = 0;
    AEDesc from, keyData, container;
    AEInitializeDesc(&from);
    AEInitializeDesc(&keyData);
    AEInitializeDesc(&container);
    OSErr err = ReadCode(spec, keyAEDesiredClass, &desiredClass);
    if (err == noErr) err = ReadEnum(spec, keyAEKeyForm, &form);
    if (err == noErr) err = AEGetKeyDesc(spec, keyAEContainer, typeWildCard, &from);
    if (err == noErr) err = AEGetKeyDesc(spec, keyAEKeyData, typeWildCard, &keyData);
    // Comes after all four keys are read, so a missing or malformed key anywhere in the container
    // chain fails before the first accessor is called.
    if (err == noErr) err = ResolveSpecifier(&from, &container);
    if (err == noErr) {
        err = ResolveStep(desiredClass, &container, form, &keyData, token);
        // The container token was needed for this step alone and goes back through the
        // application, also when the step failed.
        AEDisposeToken(&container);
    }
    AEDisposeDesc(&from);
    AEDisposeDesc(&keyData);
    return err;
}

// The application supplies a descriptor of its own, whose old contents are freed before a copy
// goes in. It receives the whole specifier passed to AEResolve, not the level at which resolution
// stopped.
void ReportFailure(const AEDesc* spec) {
    OSLGetErrDescUPP getErrDesc = State().callbacks.getErrDesc;
    AEDesc* errDesc = nullptr;
    if (!getErrDesc || getErrDesc(&errDesc) != noErr || !errDesc) return;
    AEDisposeDesc(errDesc);
    AEDuplicateDesc(spec, errDesc);
}

} // namespace

// Calling it again forgets every accessor and callback set so far, so it belongs before the
// installs.
OSErr AEObjectInit() {
    ResetObjectSupport();
    return noErr;
}

// Replaces the whole set: a null argument drops the earlier callback instead of keeping it.
OSErr AESetObjectCallbacks(OSLCompareUPP myCompareProc, OSLCountUPP myCountProc,
                           OSLDisposeTokenUPP myDisposeTokenProc, OSLGetMarkTokenUPP, OSLMarkUPP,
                           OSLAdjustMarksUPP, OSLGetErrDescUPP myGetErrDescProcPtr) {
    // Marking is for kAEIDoMarking, which is not offered.
    State().callbacks = {myCompareProc, myCountProc, myDisposeTokenProc, myGetErrDescProcPtr};
    return noErr;
}

OSErr AEInstallObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor,
                              SRefCon accessorRefcon, Boolean) {
    if (!theAccessor) return paramErr;
    // A second install for the same pair overwrites the first, which is why FindExact may stop at
    // its first match.
    if (AccessorEntry* existing = FindExact(desiredClass, containerType)) {
        existing->accessor = theAccessor;
        existing->refCon = accessorRefcon;
        return noErr;
    }
    try {
        State().accessors.push_back({desiredClass, containerType, theAccessor, accessorRefcon});
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// The accessor must match as well as the pair, so a caller cannot remove one that has since
// replaced its own.
OSErr AERemoveObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor, Boolean) {
    std::vector<AccessorEntry>& accessors = State().accessors;
    for (auto it = accessors.begin(); it != accessors.end(); ++it) {
        if (it->desiredClass == desiredClass && it->containerType == containerType && it->accessor == theAccessor) {
            accessors.erase(it);
            return noErr;
        }
    }
    return errAEHandlerNotFound;
}

// Looks up the exact pair, without the wildcard fallbacks of AECallObjectAccessor. Either output
// pointer may be null.
OSErr AEGetObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP* accessor,
                          SRefCon* accessorRefcon, Boolean) {
    const AccessorEntry* entry = FindExact(desiredClass, containerType);
    if (!entry) return errAEAccessorNotFound;
    if (accessor) *accessor = entry->accessor;
    if (accessorRefcon) *accessorRefcon = entry->refCon;
    return noErr;
}

OSErr AECallObjectAccessor(DescType desiredClass, const AEDesc* containerToken, DescType containerClass,
                           DescType keyForm, const AEDesc* keyData, AEDesc* token) {
    if (!containerToken || !keyData || !token) return paramErr;
    AEInitializeDesc(token);
    const AccessorEntry* entry = FindFor(desiredClass, containerClass);
    if (!entry) return errAEAccessorNotFound;
    // Copied: the accessor may install or remove accessors while it runs.
    AccessorEntry accessor = *entry;
    // The accessor is given the real container class even when a wildcard entry was chosen, so one
    // accessor can serve several classes.
    return accessor.accessor(desiredClass, containerToken, containerClass, keyForm, keyData, token, accessor.refCon);
}

OSErr AEResolve(const AEDesc* objectSpecifier, short, AEDesc* theToken) {
    if (!objectSpecifier || !theToken) return paramErr;
    OSErr err = ResolveSpecifier(objectSpecifier, theToken);
    if (err != noErr) ReportFailure(objectSpecifier);
    return err;
}

// Takes a list apart so that the callback sees each token in it, nested lists included, and never
// the list, which was made here and means nothing to the application.
OSErr AEDisposeToken(AEDesc* theToken) {
    if (!theToken) return paramErr;
    if (theToken->descriptorType == typeAEList && HasKind(theToken, AEDescStorage::Kind::kList)) {
        for (AEDescStorage::Item& item : theToken->dataHandle->Items()) AEDisposeToken(&item.desc);
        return AEDisposeDesc(theToken);
    }
    // The application's null token holds nothing to let go of.
    if (theToken->descriptorType == typeNull && !theToken->dataHandle) return noErr;
    OSLDisposeTokenUPP dispose = State().callbacks.disposeToken;
    if (!dispose) return AEDisposeDesc(theToken);
    OSErr err = dispose(theToken);
    // Whatever the callback left is freed all the same.
    AEDisposeDesc(theToken);
    return err;
}

namespace ae_internal {

// Empties the state in place, as it is a static that lasts as long as the process.
void ResetObjectSupport() {
    ObjectState& state = State();
    state.accessors.clear();
    state.callbacks = {};
    state.contexts.clear();
}

} // namespace ae_internal
