// The dialog in which the user sets the sector size of an XA image: a
// pop-up of the three sizes, OK and Cancel.
#pragma once

#include "src/framework/dialogs/CDLOGDirector.h"

class CBlocksizeDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1015;
    static constexpr long kSizeItem = 3;
    static constexpr long kOKCommand = 100;

    void IBlocksizeDLOG(CDirectorOwner* owner);
    // True when the user confirmed; size then holds 2056, 2332 or 2352.
    // Cancelled, size stays as it was. -108 when the dialog lacks its
    // pop-up.
    bool DoBlocksizeDLOG(short* size);

    // The pop-up's item for a size, and the size of an item.
    static short ItemForSize(short size);
    static short SizeForItem(short item);
};
