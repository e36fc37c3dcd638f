/*
 * Lets the user pick a volume from a CVolList and turns the state of the controls into volume
 * options. DoSelectVolumeDLOG loads the controls, runs the modal loop and reads them out after OK;
 * meanwhile changes in the list, the optimise box and the drop pane arrive in ProviderChanged, and
 * commands in DoCommand. The auto-start name has no field of its own: it lives in the title of
 * fName, and the fAutoStart box says whether it counts. ISelectVolumeDLOG must run first, since it
 * finds the controls the other methods use without a check.
 */
#include "src/contents/hfs/CSelectVolumeDLOG.h"

#include "src/builders/hfs/CMacVolume.h"
#include "src/builders/hfs/UHFS.h"
#include "src/contents/hfs/CVolList.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/drag/CDropPane.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/views/CControl.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CWindow.h"

namespace {

// Why an auto-start file is refused (string list 234).
constexpr short kNameTooLongItem = 2, kNotAtRootItem = 3, kFolderItem = 4;

} // namespace

CSelectVolumeDLOG::~CSelectVolumeDLOG() = default;

void CSelectVolumeDLOG::ISelectVolumeDLOG(CDirectorOwner* owner) {
    {
        // The inner block ends the helper's life as soon as the dialog has been built.
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, owner, false);
    }
    fOK = FailNILRes(dynamic_cast<CButton*>(FindViewByID(kOKItem)));
    fOptimize = FailNILRes(dynamic_cast<CControl*>(FindViewByID(kOptimizeItem)));
    fBootable = FailNILRes(dynamic_cast<CControl*>(FindViewByID(kBootableItem)));
    fAutoStart = FailNILRes(dynamic_cast<CControl*>(FindViewByID(kAutoStartItem)));
    fName = FailNILRes(dynamic_cast<CControl*>(FindViewByID(kNameItem)));
    // Dropped files set the auto-start file; a click chooses one.
    if ((fDrop = dynamic_cast<CDropPane*>(FindViewByID(kChooseItem)))) {
        const OSType flavors[] = {'hfs '};
        fDrop->AcceptFlavors(flavors, 1);
        fDrop->SetClickCmd(kChooseCommand);
        CPaneBorderAppearance::SetAppearanceBorder(fDrop, CPaneBorderAppearance::kListBoxBorder);
    }
    auto* frame = FailNILRes(dynamic_cast<CPane*>(FindViewByID(kListItem)));
    CPaneBorderAppearance::SetAppearanceBorder(frame, CPaneBorderAppearance::kListBoxBorder);
    CWindow* window = fWindow;
    auto* scroller = new CScrollPane;
    scroller->IScrollPane(frame, window, 0, 0, 0, 0, sizELASTIC, sizELASTIC, false, true, false);
    scroller->FitToEnclFrame(true, true);
    fList = new CVolList;
    fList->IVolList(scroller, window, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    fList->FitToEnclosure(true, true);
    scroller->InstallPanorama(fList);
    fList->SetTableHeader(dynamic_cast<CPane*>(FindViewByID(kHeaderItem)));
    fList->SetWantsClicks(true);
    fList->SetCanBeGopher(true);
    fList->SetDblClickCmd(kDoubleClickCommand);
}

TCFString CSelectVolumeDLOG::GetAutoStartName() const {
    return fName->GetTitle();
}

// Clicks and active state are switched together, so that a control shown as inactive does not
// still react to the mouse.
void CSelectVolumeDLOG::EnableControl(CControl* control, bool enabled) {
    control->SetWantsClicks(enabled);
    if (enabled)
        control->Activate();
    else
        control->Deactivate();
}

bool CSelectVolumeDLOG::DoSelectVolumeDLOG(tVolumeOptions& options, short& volume) {
    // The list needs the mode before UpdateList below, because the reasons against each volume are
    // worked out for that mode when the rows are built.
    fList->SetOptimize(options.optimize != 0);
    fOptimize->SetValue(options.optimize ? 1 : 0);
    if (options.optimizeLock == tVolumeOptions::kForceOptimize) {
        fOptimize->SetValue(1);
        fList->SetOptimize(true);
        EnableControl(fOptimize, false);
    }
    if (options.canBeBootable) {
        fBootable->SetValue(options.bootable ? 1 : 0);
    } else {
        options.bootable = 0;
        fBootable->SetValue(0);
        EnableControl(fBootable, false);
    }
    const TCFString name(options.autoStartFile);
    fAutoStart->SetValue(name.IsEmpty() ? 0 : 1);
    fName->SetTitle(name);
    // The order matters: the initial selection is searched among the rows just built, and
    // AdjustButtons looks at that selection.
    fList->UpdateList();
    fList->SetInitialSelection(volume);
    AdjustButtons();
    const long usable = fList->GetSelectedVolume(false) ? kOKCommand : kCancelCommand;
    if (DoModalDialog(usable) != kOKCommand) return false;
    // Asked again, as the user may have selected another row since the dialog opened.
    volume = fList->GetSelectedVolume(false);
    options.bootable = fBootable->GetValue() ? 1 : 0;
    options.dontCopyFreeSpace = 0;
    options.optimize = fOptimize->GetValue() ? 1 : 0;
    // Emptied first, so an unticked box yields an empty name even when the options came in with
    // one.
    options.autoStartFile = HFSUniStr255{};
    if (fAutoStart->GetValue()) GetAutoStartName().HFSUniStr(options.autoStartFile);
    return true;
}

void CSelectVolumeDLOG::AdjustButtons() {
    // With no usable row selected, the default command becomes Cancel, so the default cannot
    // confirm a dialog that has no volume.
    const bool usable = fList->GetSelectedVolume(false) != 0;
    fOK->SetEnabled(usable);
    EnableControl(fOK, usable);
    if (auto* dialog = dynamic_cast<CDialog*>(fWindow)) dialog->SetDefaultCmd(usable ? kOKCommand : kCancelCommand);
}

void CSelectVolumeDLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (provider == fList && reason == CTable::kSelectionChanged) {
        AdjustButtons();
        return;
    }
    if (fDrop && provider == fDrop && reason == CPaneCatcher::kDropChange) {
        auto* drop = static_cast<CDropData*>(info);
        // When several files are dropped at once, only the first is considered.
        if (drop && drop->flavor == CDropData::kFilesFlavor && !drop->files.empty()) SetAutoStartSpec(drop->files[0]);
        return;
    }
    if (provider == fOptimize && reason == CControl::kValueChanged) {
        // The mode changes which volumes are refused: the system volume cannot be copied but can
        // be rebuilt. The rows are therefore rebuilt, and the buttons follow, because the selected
        // row may have become usable or unusable.
        fList->SetOptimize(fOptimize->GetValue() != 0);
        fList->UpdateList();
        AdjustButtons();
        return;
    }
    CDLOGDirector::ProviderChanged(provider, reason, info);
}

void CSelectVolumeDLOG::DoCommand(long command) {
    switch (command) {
    case kDoubleClickCommand:
        // Passing true tells the user why a refused volume cannot be taken; the dialog then stays
        // open.
        if (fList->GetSelectedVolume(true)) {
            fOK->SimulateClick();
            CDLOGDirector::DoCommand(kOKCommand);
        }
        break;
    case kChooseCommand:
        SelectAutoStartFile();
        break;
    case kAutoStartCommand:
        // The value read here is the one after the click: a box just ticked asks for a file, a box
        // just unticked drops the name.
        if (fAutoStart->GetValue())
            SelectAutoStartFile();
        else
            fName->SetTitle(TCFString());
        break;
    default:
        CDLOGDirector::DoCommand(command);
    }
}

void CSelectVolumeDLOG::Resume() {
    CDLOGDirector::Resume();
    // Volumes may have been mounted or unmounted while the program was in the background.
    fList->UpdateList();
}

void CSelectVolumeDLOG::SetAutoStartSpec(const TFSSpec& file) {
    short refusal = 0;
    // The first failing test decides the message. The folder test comes first, so a folder deep in
    // the tree is refused as a folder and not for its place.
    if (UHFS::GetFileType(file) == 'fold')
        refusal = kFolderItem;
    else if (file.GetFSSpec().parID != fsRtDirID)
        refusal = kNotAtRootItem;
    else if (file.GetName().Length() > CMacVolume::kMaxAutoStartLength)
        refusal = kNameTooLongItem;
    if (refusal) {
        UMessenger::ParamText(TCFString(), file.GetName(), TCFString(), TCFString());
        UMessenger::PostMessage(kAutoStartMessages, refusal);
        // A refusal also discards a file accepted earlier; name and box are cleared together.
        fName->SetTitle(TCFString());
        fAutoStart->SetValue(0);
        return;
    }
    fName->SetTitle(file.GetName());
    fAutoStart->SetValue(1);
}

void CSelectVolumeDLOG::SelectAutoStartFile() {
    TFSSpec chosen;
    TFSSpec start;
    // The HFS variant is asked because a volume that cannot be copied, such as the system's, is
    // still a good place to start browsing. Without one, no starting folder is passed.
    const short volume = fList->GetSelectedHFSVolume();
    if (volume) start = TFSSpec(volume, fsRtDirID);
    if (UNavigation::AskChooseAnyFile(chosen, nullptr, kChooseFlags, nullptr, nullptr, volume ? &start : nullptr,
                                      false)) {
        SetAutoStartSpec(chosen);
        return;
    }
    // After a cancel an earlier name stays in force. Without one the box is unticked, so that it
    // does not stay ticked with no file.
    if (GetAutoStartName().IsEmpty()) fAutoStart->SetValue(0);
}
