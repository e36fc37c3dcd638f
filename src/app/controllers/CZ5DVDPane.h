// The content pane of DVD data discs: the data pane, named for its subtype.
#pragma once

#include "src/app/controllers/CZ5DataPane.h"

class CZ5DVDPane : public CZ5DataPane {
public:
    void IZ5DVDPane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                    short height, short left, short top, SizingOption hSizing, SizingOption vSizing);
};
