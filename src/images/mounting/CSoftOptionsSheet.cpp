/*
 * Runs the modal sheet for a scratch partition's settings. The caller's values fill the controls
 * and are overwritten only after OK, so every return of false leaves them as they were. The disk
 * and format pop-ups each have a parallel vector, diskRefs and formatCodes, in which the one-based
 * item n stands at index n - 1; items and vectors must therefore grow together.
 */
#include "src/images/mounting/CSoftOptionsSheet.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/menus/Menus.h"
#include "src/builders/hfs/UHFSExtras.h"
#include "src/builders/hfs/tVolume.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/inline/CEditTextFilterAttachment.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/nib/CNibDialogDirector.h"
#include "src/images/mounting/CVolumeSizeFilter.h"
#include "src/images/mounting/USoftPartitionFormat.h"

#include <memory>
#include <vector>

namespace {

MenuRef PopupMenu(const CHIView& popup) {
    MenuRef menu = nullptr;
    Size size = 0;
    popup.GetData(kControlPopupButtonMenuHandleTag, kControlMenuPart, sizeof menu, &size, &menu);
    // The result of GetData is not looked at; a failure shows as a menu that is still null.
    if (!menu) LException::Throw(kNilObjectErr);
    return menu;
}

void AppendItem(MenuRef menu, const TCFString& text) {
    // Without the ignore-meta attribute, characters such as "/" or "(" in a disk's name would be
    // taken as menu item commands instead of text.
    FailOSErr(AppendMenuItemTextWithCFString(menu, text.StringRef(), kMenuItemAttrIgnoreMeta, 0, nullptr));
}

void FillPopup(CHIView popup, const std::vector<TCFString>& items, SInt32 current) {
    MenuRef menu = PopupMenu(popup);
    while (CountMenuItems(menu) > 0)
        DeleteMenuItem(menu, 1);
    for (const TCFString& item : items)
        AppendItem(menu, item);
    // The maximum goes first because a control limits its value to its current range. A current
    // item outside the list falls back to 1.
    popup.SetMaximum(SInt32(items.size()));
    popup.SetValue(current >= 1 && current <= SInt32(items.size()) ? current : 1);
}

} // namespace

// Colons are replaced before the first character is tested, and only a period in first place
// changes: ".a:b" becomes a bullet followed by "a b", while ":.x" becomes " .x" and keeps its
// period. An empty name comes back empty.
TCFString CleanVolName(const TCFString& name) {
    if (name.IsEmpty()) return name;
    TCFString clean = name.ReplaceSubstring(TCFString(":"), TCFString(" "));
    if (clean.HasPrefix(TCFString("."), false))
        clean = TCFString("\xE2\x80\xA2", kCFStringEncodingUTF8) + clean.Substring(1, clean.Length() - 1);
    return clean;
}

bool CSoftOptionsSheet::RunSoftOptionsSheet(TCFString& name, short* volume, long* sizeMiB,
                                            unsigned long* format, CWindow* parent) {
    // Nobody would ever answer the sheet.
    if (CurrentInteractionPolicy().RefusesInteraction()) return false;
    auto director = std::make_unique<CNibDialogDirector>();
    director->INibDialogDirector(TCFString(kNibName), TCFString(kWindowName), gApplication);
    if (parent) director->GetWindow()->SetSheetWindowParent(parent);
    CNibDialog* dialog = director->GetNibDialog();
    CHIView nameField = dialog->FindHIViewByID('VolN', 0, true);
    CHIView sizeField = dialog->FindHIViewByID('Size', 0, true);
    CHIView disks = dialog->FindHIViewByID('VolP', 0, true);
    CHIView formats = dialog->FindHIViewByID('FmtP', 0, true);
    CHIView ok = dialog->FindHIViewByID('okBt', 0, true);
    CHIView warning = dialog->FindHIViewByID('siNV', 0, true);

    nameField.SetEditText(name);
    auto* required = new CEditTextFilter;
    required->SetConstraints(true, 0);
    new CEditTextFilterAttachment(nameField, required);
    sizeField.SetEditText(TCFString::Int(*sizeMiB));
    auto* sizeFilter = new CVolumeSizeFilter(ok, warning);
    new CEditTextFilterAttachment(sizeField, sizeFilter);
    // The user has typed nothing yet, so the starting size is passed to the filter by hand.
    sizeFilter->Monitor(sizeField.GetEditText());

    CArray volumes(sizeof(tVolume), 4);
    UHFSExtras::GetVolumes(volumes, true);
    std::vector<TCFString> diskItems;
    std::vector<short> diskRefs;
    // Stays at the first disk when the caller's volume is not listed, as with 0 for no choice.
    SInt32 currentDisk = 1;
    for (long i = 1; i <= volumes.GetNumItems(); ++i) {
        tVolume v{};
        volumes.GetArrayItem(&v, i);
        diskItems.push_back(TCFString(kMessages, kDiskItem)
                                .PlugParams(TCFString(v.name), BytesToSmartMBString(v.freeBytes, true)));
        diskRefs.push_back(v.vRefNum);
        // The reference was just appended, so the vector's size is this disk's one-based item
        // number.
        if (v.vRefNum == *volume) currentDisk = SInt32(diskRefs.size());
    }
    FillPopup(disks, diskItems, currentDisk);

    std::vector<TCFString> formatItems;
    std::vector<OSType> formatCodes;
    SInt32 currentFormat = 1;
    for (short n = 1; n <= 5; ++n) {
        const OSType code = USoftPartitionFormat::FormatOfItem(n);
        // A skipped format shifts the later items up: if only number 2 is not offered, item 2
        // shows format number 3. The choice is therefore looked up in formatCodes, not derived
        // from the item number.
        if (!USoftPartitionFormat::IsOffered(code)) continue;
        formatItems.push_back(TCFString(kFormatNames, n));
        formatCodes.push_back(code);
        if (code == *format) currentFormat = SInt32(formatCodes.size());
    }
    FillPopup(formats, formatItems, currentFormat);

    dialog->SetDefaultHIButton('okBt', 0);
    if (director->DoModalDialog(kOKCommand) != kOKCommand) return false;
    name = CleanVolName(nameField.GetEditText());
    *sizeMiB = sizeField.GetEditText().ToLong();
    const SInt32 disk = disks.GetValue();
    // With an empty disk list no item number passes this test, and the caller's volume stays.
    if (disk >= 1 && disk <= SInt32(diskRefs.size())) *volume = diskRefs[size_t(disk - 1)];
    const SInt32 chosen = formats.GetValue();
    if (chosen >= 1 && chosen <= SInt32(formatCodes.size())) *format = formatCodes[size_t(chosen - 1)];
    return true;
}
