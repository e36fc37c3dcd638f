/*
 * Lets scripts treat a document's file as an object contained in that document. Access to the name
 * or the stationery property makes a CProperty token bound to this element, and other requests go
 * to the base class. A change of name is passed to the document, and setting any other property is
 * refused.
 */
#include "src/framework/scripting/CFileElement.h"

#include "appleevents/AEObjects.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/CFile.h"
#include "src/framework/documents/CDocument.h"
#include "src/framework/scripting/CProperty.h"

#include <memory>

CFileElement::CFileElement(CFile* file, CDocument* document)
    : CAppleEventObject(true), fDocument(document), fFile(file) {}

CFileElement::~CFileElement() = default;

CAppleEventObject* CFileElement::GetContainer() {
    return fDocument;
}

DescType CFileElement::GetClassID() {
    return cFile;
}

DescType CFileElement::GetDefaultType() {
    return typeObjectSpecifier;
}

TCFString CFileElement::GetElementName() {
    return fFile->GetName();
}

void CFileElement::AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon) {
    if (desiredClass == cProperty) {
        DescType property = GetProperty(keyData);
        DescType type = 0;
        // The base class would offer the name as cChar; answering first makes it typeIntlText
        // here. A type still 0 means the property is left to the base class.
        if (property == pName) type = typeIntlText;
        if (property == pIsStationeryPad) type = typeBoolean;
        if (type) {
            auto made = std::make_unique<CProperty>(this, property, type);
            made->MakeToken(token);
            made.release();
            return;
        }
    }
    CAppleEventObject::AccessObject(desiredClass, container, containerClass, keyForm, keyData, token, refCon);
}

bool CFileElement::EqualObject(CAppleEventObject* other) {
    // Two separate elements are equal when they stand for the same CFile. The cast gives null for
    // a null pointer or an object of another class, and the answer is then false.
    auto* element = dynamic_cast<CFileElement*>(other);
    return element && element->fFile == fFile;
}

void CFileElement::DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) {
    if (property == pIsStationeryPad)
        CreateBooleanDesc(false, result);
    else
        CAppleEventObject::DoPropertyGetDataEvent(property, requestedType, result);
}

void CFileElement::DoPropertySetDataEvent(DescType property, const AEDesc* data) {
    if (property != pName) FailEvent();
    Str255 name;
    // Names over 255 bytes are cut, not refused.
    GetDescString(data, name, 255);
    fDocument->ChangeName(TCFString(name, TCFString::DefaultEncoding()));
}

void CFileElement::Preflight(FSSpec*) {}
