// The pane of the Mac volume dialog in which its card is built. It grows
// with the window, so that the card's list does too.
#pragma once

#include "src/framework/views/CPane.h"

class CCardFrame : public CPane {
public:
    CCardFrame() = default;

    void ICardFrame(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                    short vPlace);
};
