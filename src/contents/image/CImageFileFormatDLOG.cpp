/*
 * Runs the dialog for an image's sector format and keeps skipped sectors within the file's length.
 * DoImageFileFormatDLOG copies the description into fDescription, fills the fields from it and
 * writes it back only on OK. While the dialog is open, a change of the pop-up reaches
 * ProviderChanged, which sets the scrambled box. LimitSkippedSectors needs no dialog and also
 * serves descriptions from elsewhere.
 */
#include "src/contents/image/CImageFileFormatDLOG.h"

#include "carbon/processes/Sound.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/dialogs/CIntegerText.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CControl.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>

void CImageFileFormatDLOG::IImageFileFormatDLOG(CDirectorOwner* owner) {
    {
        // The inner block limits this object's life to the building of the dialog.
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, owner, false);
    }
    for (long item = kFirstLabelItem; item <= kLastLabelItem; ++item)
        if (auto* label = dynamic_cast<CStaticTextControl*>(FindViewByID(item))) label->SetAlignCmd(kAlignRight);
    // These four fields are used without a test later, so a missing one fails here. The size text
    // may be absent and is tested at its use.
    fSectorSize = FailNIL(dynamic_cast<CControl*>(FindViewByID(kSectorSizeItem)));
    fLeading = FailNIL(dynamic_cast<CIntegerText*>(FindViewByID(kLeadingItem)));
    fTrailing = FailNIL(dynamic_cast<CIntegerText*>(FindViewByID(kTrailingItem)));
    fScrambled = FailNIL(dynamic_cast<CControl*>(FindViewByID(kScrambledItem)));
    fSizeText = dynamic_cast<CStaticTextControl*>(FindViewByID(kSizeTextItem));
    if (auto* popup = dynamic_cast<CStdPopupControl*>(fSectorSize))
        popup->AlignPopup(short(fLeading->GetHPlace() - kPopupAlignment));
    // Without this dependency, changes of the pop-up would not reach ProviderChanged.
    DependUpon(fSectorSize);
}

short CImageFileFormatDLOG::ItemForSize(short size) {
    switch (size) {
    case 2056:
        return 2;
    case 2352:
        return 3;
    default:
        // Item 1 stands for 2048 and also for a size the pop-up does not offer.
        return 1;
    }
}

short CImageFileFormatDLOG::SizeForItem(short item) {
    switch (item) {
    case 2:
        return 2056;
    case 3:
        return 2352;
    default:
        return 2048;
    }
}

bool CImageFileFormatDLOG::LimitSkippedSectors(tDiscImageDescription& description) {
    // The fallback avoids a division by zero when the size is unset.
    const SInt64 size = description.sectorSize > 0 ? description.sectorSize : 2048;
    // Rounds down, so a partial last sector cannot be skipped.
    const SInt64 sectors = SInt64(description.length) / size;
    SInt64 leading = std::max<SInt64>(description.pregap, 0);
    SInt64 trailing = std::max<SInt64>(description.trailingSectors, 0);
    bool limited = leading != description.pregap || trailing != description.trailingSectors;
    // Leading sectors take precedence. In a file of 100 sectors, 90 leading and 20 trailing become
    // 90 and 10; 150 leading become 100 and leave no trailing ones.
    if (sectors < leading + trailing) {
        leading = std::min(leading, sectors);
        trailing = sectors - leading;
        limited = true;
    }
    description.pregap = SInt32(leading);
    description.trailingSectors = SInt32(trailing);
    return limited;
}

void CImageFileFormatDLOG::ShowScrambled(bool raw) {
    if (raw) {
        // The value comes from the description, not from the box, so leaving 2352 and returning to
        // it brings back the setting the dialog opened with.
        fScrambled->SetValue(fDescription.scrambled ? 1 : 0);
        fScrambled->Activate();
    } else {
        fScrambled->SetValue(0);
        fScrambled->Deactivate();
    }
}

bool CImageFileFormatDLOG::DoImageFileFormatDLOG(const TCFString& name, tDiscImageDescription& description) {
    fDescription = description;
    if (fWindow) fWindow->SetTitle(name);
    if (fSizeText) fSizeText->SetTitle(BytesToSmartMBString(Int64(SInt64(fDescription.length)), true));
    fLeading->SetIntValue(fDescription.pregap);
    fTrailing->SetIntValue(fDescription.trailingSectors);
    const short item = ItemForSize(fDescription.sectorSize);
    fSectorSize->SetValue(item);
    ShowScrambled(item == 3);

    if (DoModalDialog(kOKCommand) != kOKCommand) return false;

    fDescription.pregap = SInt32(fLeading->GetIntValue());
    fDescription.trailingSectors = SInt32(fTrailing->GetIntValue());
    // The new size must be in place before the limit, which counts the file's sectors by it.
    fDescription.sectorSize = SizeForItem(fSectorSize->GetValue());
    if (LimitSkippedSectors(fDescription)) SysBeep(1);
    // For sizes other than 2352 ShowScrambled has cleared the box, so the flag becomes false.
    fDescription.scrambled = fScrambled->GetValue() != 0;
    description = fDescription;
    return true;
}

void CImageFileFormatDLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (provider == fSectorSize && (reason == CStdPopupControl::kItemChanged || reason == CControl::kValueChanged))
        ShowScrambled(fSectorSize->GetValue() == 3);
    CDLOGDirector::ProviderChanged(provider, reason, info);
}
