// The controller of MP3 discs: the data controller unchanged, kept apart so
// that the document has one controller per family.
#pragma once

#include "src/app/controllers/CZ5UIControllerData.h"

class CZ5UIControllerMP3 : public CZ5UIControllerData {
public:
    explicit CZ5UIControllerMP3(CRiduDORURDoc* document, const OSType* buttons = kStealTheseButtonsMP3,
                                long count = 4);
};
