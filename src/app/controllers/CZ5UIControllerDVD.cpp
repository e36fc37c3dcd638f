#include "src/app/controllers/CZ5UIControllerDVD.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/framework/menus/CBartender.h"

CZ5UIControllerDVD::CZ5UIControllerDVD(CRiduDORURDoc* document, const OSType* buttons, long count)
    : CZ5UIControllerData(document, buttons, count) {}

CBureaucrat* CZ5UIControllerDVD::SwapIn() {
    CHIView newDisc = GetControl('6NuD');
    if (!newDisc.IsNull()) newDisc.SetTitle(TCFString(kDocumentStrings, kNewDVDItem));
    return CZ5UIControllerData::SwapIn();
}

// The button is shared with the data controller, which names it a new disc.
void CZ5UIControllerDVD::SwapOut(bool destroy) {
    CZ5UIControllerData::SwapOut(destroy);
    CHIView newDisc = GetControl('6NuD');
    if (!newDisc.IsNull()) newDisc.SetTitle(TCFString(kDocumentStrings, kNewDiscItem));
}

void CZ5UIControllerDVD::UpdateMenus() {
    CZ5UIControllerData::UpdateMenus();
    CISOBuilder* builder = GetBuilder();
    if (gBartender && !(builder && builder->GetRoot()))
        gBartender->SetCmdText(kNewFolderCommand, TCFString(kDocumentStrings, kNewDVDItem));
}
