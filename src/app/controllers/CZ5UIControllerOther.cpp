/*
 * Starts the base controller with no button list and a count of 0.
 */
#include "src/app/controllers/CZ5UIControllerOther.h"

CZ5UIControllerOther::CZ5UIControllerOther(CRiduDORURDoc* document)
    : CZ5UIController(document, true, nullptr, 0) {}
