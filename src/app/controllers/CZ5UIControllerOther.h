// The controller of every disc type without a family of its own (images,
// bin/cue, CD-ROM, XA, ...): the document's disc pane shows such a disc, so
// this controller takes over no buttons and has nothing of its own.
#pragma once

#include "src/app/controllers/CZ5UIController.h"

class CZ5UIControllerOther : public CZ5UIController {
public:
    explicit CZ5UIControllerOther(CRiduDORURDoc* document);
};
