/*
 * Sets up the data pane for DVDs, passing false so that the title gets no subtype menu.
 */
#include "src/app/controllers/CZ5DVDPane.h"

void CZ5DVDPane::IZ5DVDPane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                            short height, short left, short top, SizingOption hSizing, SizingOption vSizing) {
    IZ5DataPane(document, enclosure, supervisor, width, height, left, top, hSizing, vSizing, false);
}
