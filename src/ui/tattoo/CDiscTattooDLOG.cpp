/*
 * Lets the user pick a label picture and shows it on the ring of the disc's free area. Labels go
 * by their number in UDiscLabel's list, from 1, and the pop-up holds them in that order.
 * UpdateMenu rebuilds the pop-up and ends in SetCurrentLabel, which brings the preview, the OK
 * button and the default command in line. SetCurrentLabel returns at once for the number already
 * in fCurrentLabel, so code that needs a fresh preview or has changed the list first sets that to
 * -1.
 */
#include "src/ui/tattoo/CDiscTattooDLOG.h"

#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/drag/CDropPane.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/views/CPicture.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/recording/CRecorder.h"
#include "src/ui/label/UDiscLabel.h"
#include "src/ui/label/UMura.h"
#include "src/ui/tattoo/DiscTattooPicture.h"
#include "src/ui/tattoo/UDiscTattoo.h"
#include "src/ui/volumedialogs/CardControls.h"

#include <memory>

namespace {

constexpr short kLabelStrings = 8105;
enum : short {
    kNoRangeItem = 6, kRemoveFromListItem = 12, kDeleteLabelItem = 13, kChooseFolderItem = 20, kUsageTextItem = 21,
};
constexpr short kDeleteLabelAlert = 632;
constexpr unsigned long kChooseFolderOptions = 0x10A5;
constexpr short kWellMargin = 5;

} // namespace

void SetImageWellPicture(CPicture* well, PicHandle picture) {
    if (!well) return;
    well->SetMacPicture(picture);
    well->SetScaled(true);
    well->Refresh();
}

long CDiscTattooDLOG::RunDiscTattooDialog() {
    std::unique_ptr<CDiscTattooDLOG> dialog(new CDiscTattooDLOG);
    dialog->IDiscTattooDLOG(gApplication);
    const bool ok = dialog->DoDiscTattooDLOG();
    return ok && dialog->fCurrentLabel > 0 ? dialog->fCurrentLabel : 0;
}

CDiscTattooDLOG::CDiscTattooDLOG() = default;

CDiscTattooDLOG::~CDiscTattooDLOG() {
    DisposePreview();
}

void CDiscTattooDLOG::IDiscTattooDLOG(CDirectorOwner* owner) {
    fCurrentLabel = -1;
    fPreview = nullptr;
    fPercentUsed = kDefaultPercentUsed;
    {
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, owner, false);
    }
    fOK = FailNILRes(dynamic_cast<CButton*>(FindViewByID(kOKItem)));
    fEdit = FailNILRes(dynamic_cast<CButton*>(FindViewByID(kEditItem)));
    fDelete = FailNILRes(dynamic_cast<CButton*>(FindViewByID(kDeleteItem)));
    fMenu = FailNILRes(dynamic_cast<CStdPopupControl*>(FindViewByID(kMenuItem)));
    fDrop = FailNILRes(dynamic_cast<CDropPane*>(FindViewByID(kDropItem)));
    fInvert = FailNILRes(dynamic_cast<CCheckBox*>(FindViewByID(kInvertItem)));
    fUsage = dynamic_cast<CStaticTextControl*>(FindViewByID(kUsageItem));
    auto* frame = FailNILRes(dynamic_cast<CPane*>(FindViewByID(kWellItem)));
    CPaneBorderAppearance::SetAppearanceBorder(frame, CPaneBorderAppearance::kListBoxBorder);
    fWell = new CPicture;
    fWell->IPicture(frame, fWindow, short(kPreviewSide), short(kPreviewSide), kWellMargin, kWellMargin,
                    sizFIXEDSTICKY, sizFIXEDSTICKY);
    fWell->SetScaled(true);
    if (auto* picture = dynamic_cast<CPicture*>(FindViewByID(kPictureItem))) picture->SetScaled(true);
    const OSType flavors[] = {'hfs '};
    fDrop->AcceptFlavors(flavors, 1);
    fInvert->SetValue(cInvertLabel ? 1 : 0);
    UseSmallSystemFont(fInvert);
    // The pop-up and the drop pane report through ProviderChanged; the buttons and the invert box
    // arrive as commands in DoCommand.
    DependUpon(fMenu);
    DependUpon(fDrop);
    // Asking the drive is left to the first Dawdle, so that building the dialog does not wait for
    // it.
    fCheckAtFirstIdle = true;
    UpdateMenu(true, 0);
}

bool CDiscTattooDLOG::DoDiscTattooDLOG() {
    const long ended = DoModalDialog(fCurrentLabel <= 0 ? kCancelCommand : kOKCommand);
    DisposePreview();
    return ended == kOKCommand;
}

void CDiscTattooDLOG::DisposePreview() {
    if (!fPreview) return;
    // The well lets go of the picture before its handle is disposed; otherwise a redraw could use
    // freed memory.
    SetImageWellPicture(fWell, nullptr);
    DisposeHandle(reinterpret_cast<Handle>(fPreview));
    fPreview = nullptr;
}

void CDiscTattooDLOG::SetItemActive(CButton* button, bool active) {
    if (!button) return;
    button->SetEnabled(active);
    button->SetWantsClicks(active);
    if (active)
        button->Activate();
    else
        button->Deactivate();
}

void CDiscTattooDLOG::Dawdle(long* maxSleep) {
    CDLOGDirector::Dawdle(maxSleep);
    if (!fCheckAtFirstIdle) return;
    // Cleared before the check, so that another idle call during it cannot start a second one.
    fCheckAtFirstIdle = false;
    if (UDiscTattoo::CanTattooCurrentDisc(false)) DoCheckDisc();
}

void CDiscTattooDLOG::Activate() {
    // fMenu is null until IDiscTattooDLOG has found the pop-up, so an earlier activation skips the
    // rebuild.
    CDLOGDirector::Activate();
    // Labels made in the label program meanwhile appear.
    if (fMenu) UpdateMenu(true, 0);
}

// The default goes in first, so a disc that cannot be tattooed or reports no range falls back to
// 43 per cent. Otherwise the share is inner times 100 over outer, cut to a whole number: 250 and
// 570 give 25000 / 570 = 43.
void CDiscTattooDLOG::DoCheckDisc() {
    const short old = fPercentUsed;
    fPercentUsed = kDefaultPercentUsed;
    StSpinCursor busy;
    if (UDiscTattoo::CanTattooCurrentDisc(true)) {
        long inner = 0, outer = 0;
        if (gRecorder->GetDiscTattooInfo(inner, outer) != noErr || inner == 0 || outer == 0)
            UMessenger::PostMessage(kLabelStrings, kNoRangeItem);
        else
            fPercentUsed = short(inner * 100 / outer);
    }
    ShowUsage();
    if (fPercentUsed != old) DoRefreshLabelPreview();
}

void CDiscTattooDLOG::ShowUsage() {
    if (fUsage)
        fUsage->SetTitle(TCFString(kLabelStrings, kUsageTextItem)
                             .ReplaceSubstring(TCFString("^0"), TCFString::Int(long(fPercentUsed))));
}

void CDiscTattooDLOG::UpdateMenu(bool rescan, long select) {
    // The date and the name are taken before ScanFolder, which can renumber the labels; the name
    // is how the old choice is found again.
    UInt32 date = UDiscLabel::GetMostRecentModificationDate();
    const TCFString oldName = UDiscLabel::GetLabelFileName(fCurrentLabel);
    if (rescan) UDiscLabel::ScanFolder();
    const bool dateChanged = rescan && UDiscLabel::GetMostRecentModificationDate() != date;
    fMenu->DeleteAllMenuItems();
    const long count = UDiscLabel::GetNumLabelFiles();
    // Item n is label n. The divider takes count + 1 and the folder choice count + 2, which
    // ProviderChanged relies on: with 5 labels, item 7 opens the folder dialog.
    for (long label = 1; label <= count; ++label) fMenu->AppendMenu(UDiscLabel::GetLabelFileName(label), true);
    fMenu->AppendMenu(TCFString("-"), false);
    fMenu->AppendMenu(TCFString(kLabelStrings, kChooseFolderItem), true);
    fMenu->SetMenuMinMax();
    ShowUsage();
    if (count == 0) {
        // Going through -1 makes SetCurrentLabel(0) run even if 0 was current; it draws the bare
        // ring and turns OK off.
        fCurrentLabel = -1;
        SetCurrentLabel(0);
        SetItemActive(fDelete, false);
        SetItemActive(fEdit, false);
        fMenu->SetCurrentMenuItem(0, false);
        return;
    }
    // The label asked for comes first, then the old one by name, then the newest, then the first.
    // When a rescan finds a changed date, the newest wins even over the one asked for.
    if (select == 0) select = UDiscLabel::FindLabelFile(oldName);
    if (select == 0 || dateChanged) select = UDiscLabel::GetMostRecentlyModifiedLabelFile();
    if (select == 0) select = 1;
    if (dateChanged) SetCurrentLabel(0);
    // The list was built anew: the same number may now be another label.
    fCurrentLabel = -1;
    SetCurrentLabel(select);
    fMenu->Activate();
    fMenu->SetCurrentMenuItem(short(select), false);
    SetItemActive(fDelete, true);
    SetItemActive(fEdit, true);
}

// Makes a label current. 0 stands for none: it gives the bare ring, disables OK and makes Cancel
// the default.
void CDiscTattooDLOG::SetCurrentLabel(long label) {
    if (label == fCurrentLabel) return;
    DisposePreview();
    fCurrentLabel = label;
    TFSSpec file;
    const bool withFile = label > 0;
    if (withFile) file = UDiscLabel::GetLabelFileSpec(label);
    try {
        fPreview = GetLabelPreviewPicture(withFile ? &file : nullptr, fPercentUsed, cInvertLabel);
    } catch (const LException&) {
        // The label stays current with an empty well; AddDroppedLabel takes the null preview as
        // its sign of an unreadable picture.
        fPreview = nullptr;
    }
    SetImageWellPicture(fWell, fPreview);
    // A custom label is just taken off the list, while one from the label folder has its file
    // deleted, so the button says which.
    fDelete->SetTitle(TCFString(kLabelStrings, UDiscLabel::IsCustomLabelFile(label) ? kRemoveFromListItem
                                                                                    : kDeleteLabelItem));
    SetItemActive(fOK, label > 0);
    if (CDialog* dialog = GetDialog()) {
        dialog->SetCmdEnable(kOKCommand, label > 0);
        dialog->SetDefaultCmd(label > 0 ? kOKCommand : kCancelCommand);
    }
}

void CDiscTattooDLOG::DoRefreshLabelPreview() {
    const long label = fCurrentLabel;
    fCurrentLabel = -1;
    SetCurrentLabel(label);
}

void CDiscTattooDLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (provider == fMenu && (reason == CStdPopupControl::kItemChanged || reason == CControl::kValueChanged)) {
        const short item = fMenu->GetValue();
        if (item == UDiscLabel::GetNumLabelFiles() + 2)
            DoSelectLabelFolder();
        else if (item >= 1 && item <= UDiscLabel::GetNumLabelFiles())
            SetCurrentLabel(item);
    } else if (provider == fDrop && reason == CPaneCatcher::kDropChange) {
        // info is read as a CDropData only for this provider and reason, so the cast waits for
        // both tests. Of several dropped files the first is taken.
        auto* drop = static_cast<CDropData*>(info);
        if (drop && drop->flavor == CDropData::kFilesFlavor && !drop->files.empty()) AddDroppedLabel(drop->files[0]);
    }
    CDLOGDirector::ProviderChanged(provider, reason, info);
}

void CDiscTattooDLOG::AddDroppedLabel(const TFSSpec& file) {
    const long index = UDiscLabel::AddCustomLabelFile(file);
    try {
        // No rescan here: a changed date would let the newest label replace index. SetCurrentLabel
        // catches the read error itself, so the null preview is turned into an exception to share
        // the clean-up below.
        UpdateMenu(false, index);
        // A picture that cannot be read has said so: it leaves the list.
        if (!fPreview) LException::Throw(1);
    } catch (const LException&) {
        UDiscLabel::RemoveCustomLabelFile(index);
        fCurrentLabel = -1;
        UpdateMenu(true, 0);
    }
}

void CDiscTattooDLOG::DoCommand(long command) {
    switch (command) {
    case kNewLabelCommand: DoNewDiscLabel(); break;
    case kEditLabelCommand: DoEditDiscLabel(); break;
    case kDeleteLabelCommand: DoDeleteDiscLabel(); break;
    case kCheckDiscCommand: DoCheckDisc(); break;
    case kInvertCommand:
        // The flag is global: it outlives the dialog, sets the box when the next one opens, and is
        // read again when the recorder's rings are made.
        cInvertLabel = !cInvertLabel;
        fInvert->SetValue(cInvertLabel ? 1 : 0);
        DoRefreshLabelPreview();
        break;
    default: CDLOGDirector::DoCommand(command); break;
    }
}

void CDiscTattooDLOG::DoNewDiscLabel() {
    TFSSpec folder = UDiscLabel::GetLabelFolderSpec();
    // The label program gets the folder here and the label's file in DoEditDiscLabel. What it
    // saves turns up through the rescan in Activate.
    UMura::LaunchMura(&folder, fPercentUsed, UMura::GetCurrentDisc());
}

void CDiscTattooDLOG::DoEditDiscLabel() {
    if (fCurrentLabel <= 0) return;
    TFSSpec label = UDiscLabel::GetLabelFileSpec(fCurrentLabel);
    UMura::LaunchMura(&label, fPercentUsed, UMura::GetCurrentDisc());
}

void CDiscTattooDLOG::DoDeleteDiscLabel() {
    if (fCurrentLabel < 1) return;
    // A custom label leaves the list without a question; deleting a file of the label folder needs
    // button 1 of the alert.
    if (UDiscLabel::IsCustomLabelFile(fCurrentLabel)) {
        UDiscLabel::RemoveCustomLabelFile(fCurrentLabel);
    } else {
        UMessenger::ParamText(UDiscLabel::GetLabelFileName(fCurrentLabel), TCFString(), TCFString(), TCFString());
        if (UMessenger::PresentAlert(kDeleteLabelAlert, 2) != 1) return;
        UDiscLabel::DeleteLabelFile(fCurrentLabel);
    }
    // The number now means another label or none, so it is forgotten before the list is rebuilt.
    fCurrentLabel = -1;
    UpdateMenu(true, 0);
}

// However the choice ends, the pop-up is built anew: it shows the chosen
// label again rather than its last item.
void CDiscTattooDLOG::DoSelectLabelFolder() {
    try {
        TFSSpec folder = UDiscLabel::GetLabelFolderSpec();
        long folderID = 0;
        if (UNavigation::AskChooseFolder(folder, folderID, kChooseFolderOptions, nullptr))
            UDiscLabel::SetLabelFolderSpec(folder);
    } catch (...) {
        fCurrentLabel = -1;
        UpdateMenu(true, 0);
        throw;
    }
    fCurrentLabel = -1;
    UpdateMenu(true, 0);
}
