// One property of another object while a script reads or sets it. Resolving
// a property yields a temporary CProperty that remembers its owner; the
// get-data and set-data events it receives go back to the owner's property
// operations. Its owner must outlive it.
#pragma once

#include "src/framework/scripting/CAppleEventObject.h"

class CProperty : public CAppleEventObject {
public:
    CProperty(CAppleEventObject* owner, DescType property, DescType defaultType);
    ~CProperty() override;

    // The owner's value, coerced to the requested type 'rtyp' when given.
    void DoGetDataEvent(CAppleEvent* event, AEDesc* result) override;
    // The owner takes the required 'data'.
    void DoSetDataEvent(CAppleEvent* event, AEDesc* result) override;
    CAppleEventObject* GetContainer() override { return fOwner; }
    DescType GetClassID() override;
    DescType GetDefaultType() override { return fDefaultType; }
    // A property is no container: -10008.
    void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                      const AEDesc* keyData, AEDesc* token, long refCon) override;
    // The property of the owner: 'prop' and the code as 'type'.
    void MakeSelfDescriptor(DescType* form, AEDesc* keyData) override;

    CAppleEventObject* GetOwner() const { return fOwner; }
    DescType GetPropertyCode() const { return fProperty; }

private:
    CAppleEventObject* fOwner;
    DescType fProperty;
    DescType fDefaultType;
};
