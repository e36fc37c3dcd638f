#include "src/app/controllers/CZ5UIControllerDVD.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/framework/menus/CBartender.h"
#include "src/hiview/skin/Z6Button.h"

CZ5UIControllerDVD::CZ5UIControllerDVD(CRiduDORURDoc* document, const OSType* buttons, long count)
    : CZ5UIControllerData(document, buttons, count) {}

CBureaucrat* CZ5UIControllerDVD::SwapIn() {
    NameNewItemButton(kNewDVDItem);
    return CZ5UIControllerData::SwapIn();
}

// The button is shared with the data controller, which names it a new disc.
void CZ5UIControllerDVD::SwapOut(bool destroy) {
    CZ5UIControllerData::SwapOut(destroy);
    NameNewItemButton(kNewDiscItem);
}

void CZ5UIControllerDVD::UpdateMenus() {
    CZ5UIControllerData::UpdateMenus();
    CISOBuilder* builder = GetBuilder();
    if (gBartender && !(builder && builder->GetRoot()))
        gBartender->SetCmdText(kNewFolderCommand, TCFString(kDocumentStrings, kNewDVDItem));
}

// An image button's title names its pictures; what it reads is its caption.
void CZ5UIControllerDVD::NameNewItemButton(short item) const {
    CHIView button = GetControl('6NuD');
    auto* skinned = button.IsNull() ? nullptr : dynamic_cast<Z6Button*>(button.GetTViewPlus(false));
    CHIView caption = skinned ? skinned->GetCaption() : CHIView();
    if (!caption.IsNull()) caption.SetDescriptor(TCFString(kDocumentStrings, item));
}
