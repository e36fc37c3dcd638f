// The dialog in which the user says how an image file stores its sectors:
// the sector size (a pop-up of 2048, 2056 and 2352), the sectors to skip at
// the start and at the end, and, for raw sectors only, whether they are
// scrambled. The window's title is the file's name; a text shows its length.
#pragma once

#include "src/disc/images/tDiscImageDescription.h"
#include "src/framework/dialogs/CDLOGDirector.h"

class CCheckBox;
class CControl;
class CIntegerText;
class CStaticTextControl;

class CImageFileFormatDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1041;
    enum : long {
        kFirstLabelItem = 3,
        kLastLabelItem = 5,
        kSizeTextItem = 6,
        kLeadingItem = 9,
        kTrailingItem = 10,
        kSectorSizeItem = 11,
        kScrambledItem = 12,
    };
    static constexpr long kOKCommand = 100;
    // The labels' alignment: flush right against their fields.
    static constexpr long kAlignRight = 40;
    static constexpr short kPopupAlignment = 2;

    void IImageFileFormatDLOG(CDirectorOwner* owner);
    // True when the user confirmed; the description then holds the sector
    // size, the leading and trailing sectors (limited to what the file
    // holds) and the scrambled flag. Cancelled, it stays as it was.
    virtual bool DoImageFileFormatDLOG(const TCFString& name, tDiscImageDescription& description);

    // Only raw sectors can be scrambled: the check box follows the pop-up.
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

    // The pop-up's item for a sector size, and the size of an item.
    static short ItemForSize(short size);
    static short SizeForItem(short item);
    // Leading and trailing sectors cut back so that together they fit the
    // sectors the file holds; false when they had to be.
    static bool LimitSkippedSectors(tDiscImageDescription& description);

private:
    void ShowScrambled(bool raw);

    tDiscImageDescription fDescription;
    CControl* fSectorSize = nullptr;
    CIntegerText* fLeading = nullptr;
    CIntegerText* fTrailing = nullptr;
    CControl* fScrambled = nullptr;
    CStaticTextControl* fSizeText = nullptr;
};
