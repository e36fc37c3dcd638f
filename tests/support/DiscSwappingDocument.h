// A document that writes a disc of the test in place of its own.
#pragma once

#include "src/app/document/CRiduDORURDoc.h"

class DiscSwappingDocument : public CRiduDORURDoc {
public:
    // Puts disc in place of the document's own and answers the one it held.
    CDisc* Swap(CDisc* disc) {
        CDisc* was = fDisc;
        fDisc = disc;
        return was;
    }
};
