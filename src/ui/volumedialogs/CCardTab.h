// The tab of the Mac volume dialog's cards. The dialog has one card, so the
// tab draws nothing and offers no choice; its value (from 0) names the card
// shown, which the dialog reads back when it ends.
#pragma once

#include "src/framework/views/CPane.h"

class CCardTab : public CPane {
public:
    CCardTab() = default;

    void ICardTab(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                  short vPlace);

    short GetValue() const { return fValue; }
    void SetValue(short value) { fValue = value; }

private:
    short fValue = 0;
};
