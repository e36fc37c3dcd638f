/*
 * Sets up a pane that is elastic in width and height and accepts clicks.
 */
#include "src/ui/volumedialogs/CCardFrame.h"

void CCardFrame::ICardFrame(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                            short hPlace, short vPlace) {
    IPane(enclosure, supervisor, width, height, hPlace, vPlace, sizELASTIC, sizELASTIC);
    SetWantsClicks(true);
}
