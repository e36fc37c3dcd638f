/*
 * Passes its document and buttons straight on to the data controller.
 */
#include "src/app/controllers/CZ5UIControllerMP3.h"

CZ5UIControllerMP3::CZ5UIControllerMP3(CRiduDORURDoc* document, const OSType* buttons, long count)
    : CZ5UIControllerData(document, buttons, count) {}
