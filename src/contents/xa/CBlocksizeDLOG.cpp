/*
 * Runs the modal sector-size dialog, turning the caller's size into a pop-up item and the chosen
 * item back into a size.
 */
#include "src/contents/xa/CBlocksizeDLOG.h"

#include "src/foundation/core/Fail.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CControl.h"

void CBlocksizeDLOG::IBlocksizeDLOG(CDirectorOwner* owner) {
    StStaticTextAsControls asControls;
    IDLOGDirector(kDialogID, owner, false);
}

short CBlocksizeDLOG::ItemForSize(short size) {
    switch (size) {
    case 2056:
        return 1;
    case 2332:
        return 2;
    // Sizes without an item of their own show as the 2352 item, matching the default of
    // SizeForItem.
    default:
        return 3;
    }
}

short CBlocksizeDLOG::SizeForItem(short item) {
    switch (item) {
    case 1:
        return 2056;
    case 2:
        return 2332;
    default:
        return 2352;
    }
}

bool CBlocksizeDLOG::DoBlocksizeDLOG(short* size) {
    auto* popup = FailNIL(dynamic_cast<CControl*>(FindViewByID(kSizeItem)));
    popup->SetValue(ItemForSize(*size));
    // Returning here, before the size is written, is what leaves the caller's value alone.
    if (DoModalDialog(kOKCommand) != kOKCommand) return false;
    *size = SizeForItem(popup->GetValue());
    return true;
}
