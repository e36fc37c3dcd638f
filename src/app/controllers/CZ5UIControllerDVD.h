// The controller of DVD data discs: the data controller, whose new-item
// button offers a new DVD instead of a new disc while it is current.
#pragma once

#include "src/app/controllers/CZ5UIControllerData.h"

class CZ5UIControllerDVD : public CZ5UIControllerData {
public:
    explicit CZ5UIControllerDVD(CRiduDORURDoc* document, const OSType* buttons = kStealTheseButtonsDVD,
                                long count = 4);

    CBureaucrat* SwapIn() override;
    void SwapOut(bool destroy) override;
    void UpdateMenus() override;

private:
    void NameNewItemButton(short item) const;
};
