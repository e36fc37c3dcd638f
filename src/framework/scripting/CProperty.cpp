/*
 * Passes a script's get or set of one property to the object that owns it. DoGetDataEvent and
 * DoSetDataEvent unpack the event's parameters and call the owner's property operation with the
 * stored code. No value is kept here, so each get asks the owner again.
 */
#include "src/framework/scripting/CProperty.h"

#include "appleevents/AEObjects.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CWatchDesc.h"

CProperty::CProperty(CAppleEventObject* owner, DescType property, DescType defaultType)
    : CAppleEventObject(true), fOwner(owner), fProperty(property), fDefaultType(defaultType) {}

CProperty::~CProperty() = default;

DescType CProperty::GetClassID() {
    return cProperty;
}

void CProperty::AccessObject(DescType, const AEDesc*, DescType, DescType, const AEDesc*, AEDesc*, long) {
    Fail(errAENotAnElement);
}

void CProperty::MakeSelfDescriptor(DescType* form, AEDesc* keyData) {
    *form = formPropertyID;
    CreateLongDesc(typeType, long(fProperty), keyData);
}

void CProperty::DoGetDataEvent(CAppleEvent* event, AEDesc* result) {
    event->FailMoreRequiredParams();
    AEDesc requestedType;
    AEInitializeDesc(&requestedType);
    // The descriptor is initialised first, so the watch can dispose of it even when no type was
    // requested.
    CWatchDesc watch(requestedType);
    event->GetOptionalParamDesc(keyAERequestedType, typeWildCard, &requestedType);
    fOwner->DoPropertyGetDataEvent(fProperty, &requestedType, result);
    // A value that cannot take the requested type goes as it is.
    CoerceDescList(&requestedType, result);
}

void CProperty::DoSetDataEvent(CAppleEvent* event, AEDesc*) {
    AEDesc data;
    AEInitializeDesc(&data);
    CWatchDesc watch(data);
    event->GetRequiredParamDesc(keyAEData, typeWildCard, &data);
    // Checked after 'data' has been read, so that 'data' itself no longer counts as missed.
    event->FailMoreRequiredParams();
    fOwner->DoPropertySetDataEvent(fProperty, &data);
}
