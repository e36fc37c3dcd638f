// Building object specifiers, tests and ranges: records of their own types.
#include "appleevents/AEInternal.h"
#include "appleevents/AEObjects.h"

namespace {

// One key of a record to be built. When `desc` is set it supplies the value, and `type` and `code`
// are ignored.
struct Field {
    AEKeyword key;
    DescType type;      // for a code field
    FourCharCode code;  // when desc is null
    const AEDesc* desc;
};

// Adds the fields to an ordinary record and gives it its special type last, once every field is
// in. On failure the partial record is freed.
OSErr MakeRecord(DescType type, const Field* fields, int count, AEDesc* result) {
    AEInitializeDesc(result);
    OSErr err = AECreateList(nullptr, 0, true, result);
    for (int i = 0; err == noErr && i < count; ++i) {
        const Field& field = fields[i];
        if (field.desc) err = AEPutKeyDesc(result, field.key, field.desc);
        else err = AEPutKeyPtr(result, field.key, field.type, &field.code, sizeof field.code);
    }
    if (err == noErr) result->descriptorType = type;
    else AEDisposeDesc(result);
    return err;
}

// Called on the error paths too: a caller that passed true has given its inputs away whatever the
// result, and must not dispose of them again.
void DisposeInputs(Boolean dispose, AEDesc* a, AEDesc* b) {
    if (!dispose) return;
    if (a) AEDisposeDesc(a);
    if (b) AEDisposeDesc(b);
}

} // namespace

OSErr CreateObjSpecifier(DescType desiredClass, AEDesc* theContainer, DescType keyForm, AEDesc* keyData,
                         Boolean disposeInputs, AEDesc* objSpecifier) {
    if (!objSpecifier || !keyData) {
        DisposeInputs(disposeInputs, theContainer, keyData);
        return paramErr;
    }
    // No container means the application, written as a null descriptor because ResolveSpecifier
    // requires the container key to be present.
    AEDesc noContainer;
    AEInitializeDesc(&noContainer);
    const Field fields[] = {{keyAEDesiredClass, typeType, desiredClass, nullptr},
                            {keyAEContainer, 0, 0, theContainer ? theContainer : &noContainer},
                            {keyAEKeyForm, typeEnumerated, keyForm, nullptr},
                            {keyAEKeyData, 0, 0, keyData}};
    OSErr err = MakeRecord(typeObjectSpecifier, fields, 4, objSpecifier);
    // Has to follow MakeRecord, since `fields` only borrows the inputs.
    DisposeInputs(disposeInputs, theContainer, keyData);
    return err;
}

// Gives the same signed 32-bit form that ElementByIndex uses as the key for an absolute position.
OSErr CreateOffsetDescriptor(long theOffset, AEDesc* theDescriptor) {
    SInt32 offset = SInt32(theOffset);
    return AECreateDesc(typeSInt32, &offset, sizeof offset, theDescriptor);
}

// The operands go in as they are, not resolved, so either may be a specifier built on 'exmn' that
// gets its meaning for each element tested.
OSErr CreateCompDescriptor(DescType comparisonOperator, AEDesc* operand1, AEDesc* operand2,
                           Boolean disposeInputs, AEDesc* theDescriptor) {
    if (!operand1 || !operand2 || !theDescriptor) {
        DisposeInputs(disposeInputs, operand1, operand2);
        return paramErr;
    }
    const Field fields[] = {{keyAECompOperator, typeEnumerated, comparisonOperator, nullptr},
                            {keyAEObject1, 0, 0, operand1},
                            {keyAEObject2, 0, 0, operand2}};
    OSErr err = MakeRecord(typeCompDescriptor, fields, 3, theDescriptor);
    DisposeInputs(disposeInputs, operand1, operand2);
    return err;
}

// The number of terms is not checked here: a NOT with two terms is built, and fails with
// errAEWrongNumberArgs when it is evaluated.
OSErr CreateLogicalDescriptor(AEDescList* theLogicalTerms, DescType theLogicOperator, Boolean disposeInputs,
                              AEDesc* theDescriptor) {
    if (!theLogicalTerms || !theDescriptor) {
        DisposeInputs(disposeInputs, theLogicalTerms, nullptr);
        return paramErr;
    }
    const Field fields[] = {{keyAELogicalOperator, typeEnumerated, theLogicOperator, nullptr},
                            {keyAELogicalTerms, 0, 0, theLogicalTerms}};
    OSErr err = MakeRecord(typeLogicalDescriptor, fields, 2, theDescriptor);
    DisposeInputs(disposeInputs, theLogicalTerms, nullptr);
    return err;
}

// The boundaries may be given in either order, as ResolveRange swaps them when needed.
OSErr CreateRangeDescriptor(AEDesc* rangeStart, AEDesc* rangeStop, Boolean disposeInputs, AEDesc* theDescriptor) {
    if (!rangeStart || !rangeStop || !theDescriptor) {
        DisposeInputs(disposeInputs, rangeStart, rangeStop);
        return paramErr;
    }
    const Field fields[] = {{keyAERangeStart, 0, 0, rangeStart}, {keyAERangeStop, 0, 0, rangeStop}};
    OSErr err = MakeRecord(typeRangeDescriptor, fields, 2, theDescriptor);
    DisposeInputs(disposeInputs, rangeStart, rangeStop);
    return err;
}
