// CAppleEventObject: one step of a specifier resolved in this object as the
// container, by property, unique id, index, ordinal or name.
#include "src/framework/scripting/CAppleEventObject.h"

#include "carbon/drawing/QDRandom.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/scripting/CProperty.h"

#include <memory>

namespace {

// The value type of each generic property, or 0 for a property the generic
// object does not make.
DescType GenericPropertyType(DescType property) {
    switch (property) {
    case pID:
    case pIndex:
        return typeSInt32;
    case pDefaultType:
    case pBestType:
    case pClass:
        return typeType;
    case pName:
        return cChar;
    default:
        return 0;
    }
}

} // namespace

void CAppleEventObject::AccessObject(DescType desiredClass, const AEDesc*, DescType, DescType keyForm,
                                     const AEDesc* keyData, AEDesc* token, long) {
    if (desiredClass == cProperty) {
        DescType property = GetProperty(keyData);
        // Zero leaves the property to the key form switch below, where formPropertyID has no case
        // and so ends in errAENotAnElement.
        if (DescType type = GenericPropertyType(property)) {
            // The unique_ptr owns the new property only until MakeToken returns, so a failure
            // there deletes it. After release it lives on behind the token, and DisposeToken later
            // asks it to delete itself.
            auto made = std::make_unique<CProperty>(this, property, type);
            made->MakeToken(token);
            made.release();
            return;
        }
    }
    switch (keyForm) {
    case formUniqueID:
        GetElementByID(desiredClass, GetDescLong(keyData), token);
        break;
    case formAbsolutePosition:
        IndexedElement(this, desiredClass, keyData, token);
        break;
    case formName: {
        Str255 name;
        // 255 characters and the length byte exactly fill the 256 bytes of a Str255.
        GetDescString(keyData, name, 255);
        GetElementByName(desiredClass, TCFString(name, TCFString::DefaultEncoding()), token);
        break;
    }
    default:
        Fail(errAENotAnElement);
    }
}

// Takes a number or an absolute ordinal and turns it into calls of the container's
// GetElementByIndex, whose indexes run from 1 to count. An empty container fails with
// errAEIndexTooLarge before the key is looked at, so even kAEAll raises there instead of giving an
// empty list.
void CAppleEventObject::IndexedElement(CAppleEventObject* container, DescType desiredClass, const AEDesc* keyData,
                                       AEDesc* token) {
    long count = 0;
    container->CountObjects(desiredClass, &count);
    if (count < 1) Fail(errAEIndexTooLarge);
    if (keyData->descriptorType == typeSInt32) {
        long index = GetDescLong(keyData);
        // Negative numbers count back from the end: with five elements, -1 becomes 5 and -5
        // becomes 1, while -6 becomes 0 and fails the range check that follows.
        if (index < 0) index = count + index + 1;
        if (index < 1 || index > count) Fail(errAEIndexTooLarge);
        container->GetElementByIndex(desiredClass, index, token);
        return;
    }
    if (keyData->descriptorType != typeAbsoluteOrdinal) Fail(errAENotAnElement);
    DescType ordinal = 0;
    GetDescData(keyData, &ordinal, sizeof ordinal);
    if (ordinal != kAEAll) {
        container->GetElementByIndex(desiredClass, AbsoluteIndex(ordinal, count), token);
        return;
    }
    // For kAEAll the token is a list with one element token for each index, in index order.
    CreateList(token);
    try {
        for (long i = 1; i <= count; ++i) {
            AEDesc element;
            AEInitializeDesc(&element);
            container->GetElementByIndex(desiredClass, i, &element);
            // The status is held until the element's descriptor is disposed. AEPutDesc has copied
            // the descriptor into the list, so AEDisposeDesc is the right call here: DisposeToken
            // would also ask the object to delete itself while the list still points to it.
            OSErr err = AEPutDesc(token, 0, &element);
            AEDisposeDesc(&element);
            FailOSErr(err);
        }
    } catch (...) {
        AEDisposeDesc(token);
        throw;
    }
}

// Turns an ordinal into an index from 1; count must be at least 1, which IndexedElement has
// checked. kAEAll has no case here because it names more than one element.
long CAppleEventObject::AbsoluteIndex(DescType ordinal, long count) {
    switch (ordinal) {
    case kAEFirst:
        return 1;
    case kAELast:
        return count;
    case kAEMiddle:
        // An even count takes the later of the two middle elements: 5 gives 3, 4 also gives 3, and
        // 1 gives 1.
        return count / 2 + 1;
    case kAEAny: {
        // The random number read as unsigned: the last element comes up only
        // when it is also the first.
        long random = static_cast<UInt16>(Random());
        return 1 + (random * (count - 1)) / 65536;
    }
    default:
        Fail(errAECorruptData);
    }
}

// The generic object has no elements to hand out. A class that overrides CountObjects has to
// override this method too, since the searches by name and by id fetch their candidates here.
void CAppleEventObject::GetElementByIndex(DescType, long, AEDesc*) {
    Fail(errAENotAnElement);
}

// Searches in index order by making a token for each element in turn, so the first of several
// elements with the same name wins. The matching token passes to the caller as it is; the others
// are disposed on the way. No match, or no elements at all, raises errAENotAnElement.
void CAppleEventObject::GetElementByName(DescType elementClass, const TCFString& name, AEDesc* token) {
    long count = 0;
    CountObjects(elementClass, &count);
    for (long i = 1; i <= count; ++i) {
        AEDesc element;
        AEInitializeDesc(&element);
        GetElementByIndex(elementClass, i, &element);
        bool match = false;
        // Asking for the name can raise, and the candidate's token belongs to nobody else yet, so
        // it is disposed before the failure goes on.
        try {
            CAppleEventObject* object = TokenToPtr(&element);
            match = object && object->GetElementName().EqualString(name, false, false);
        } catch (...) {
            DisposeToken(&element);
            throw;
        }
        if (match) {
            *token = element;
            return;
        }
        DisposeToken(&element);
    }
    Fail(errAENotAnElement);
}

// The same search as GetElementByName, but comparing ids. A class that can find an element by its
// id directly can override it and spare making a token for each candidate.
void CAppleEventObject::GetElementByID(DescType elementClass, long id, AEDesc* token) {
    long count = 0;
    CountObjects(elementClass, &count);
    for (long i = 1; i <= count; ++i) {
        AEDesc element;
        AEInitializeDesc(&element);
        GetElementByIndex(elementClass, i, &element);
        CAppleEventObject* object = TokenToPtr(&element);
        // TokenToPtr answers null for a token whose data is not the size of a pointer; such an
        // element counts as no match.
        if (object && object->GetElementID() == id) {
            *token = element;
            return;
        }
        DisposeToken(&element);
    }
    Fail(errAENotAnElement);
}

void CAppleEventObject::AccessSelection(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                        DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon) {
    CAppleEventObject* selection = GetSelection();
    if (!selection) Fail(errAENoUserSelection);
    // The selected object takes the place of the container, while the original container
    // descriptor is passed along unchanged.
    selection->AccessObject(desiredClass, container, containerClass, keyForm, keyData, token, refCon);
}

// Refuses by default, so access by index, ordinal, name or id fails here until a class overrides
// the count.
void CAppleEventObject::CountObjects(DescType, long*) {
    FailEvent();
}
