// A disc's link to another disc of the same document, by its disc type: the
// data part of an enhanced or mixed-mode audio CD is the document's
// files-and-folders disc, made on first demand and kept by the document.
#pragma once

#include "src/app/document/CRiduDORURDoc.h"
#include "src/disc/CDiscReference.h"

class CDataDiscReference : public CDiscReference {
public:
    CDataDiscReference(CRiduDORURDoc* document, short discType) : fDocument(document), fDiscType(discType) {}

    CDisc* GetDisc() override { return fDocument ? fDocument->GetDiscForType(fDiscType) : nullptr; }

private:
    CRiduDORURDoc* fDocument;
    short fDiscType;
};
