/*
 * Sets up a pane held at the left and top that asks for no clicks.
 */
#include "src/ui/volumedialogs/CCardTab.h"

void CCardTab::ICardTab(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                        short vPlace) {
    IPane(enclosure, supervisor, width, height, hPlace, vPlace, sizFIXEDLEFT, sizFIXEDTOP);
    SetWantsClicks(false);
}
