/*
 * Runs a modal choice of one device. DoSelectDeviceRef makes provider and dialog,
 * ISelectDeviceDLOG builds the table and finds the texts, and DoSelectDeviceDLOG, which needs both
 * done, binds the provider, preselects a row and runs the modal loop. While it runs, Dawdle lets
 * the provider check its devices, and what changes comes back through ProviderChanged to the
 * buttons and the status text. ItemIsOK holds the rule for a usable row; the preselection, the
 * button state and the select command all ask it.
 */
#include "src/ui/devices/CSelectDeviceDLOG.h"

#include "base/Clock.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/devices/CSCSIDeviceProvider.h"
#include "src/recording/devices/UDevices.h"
#include "src/ui/devices/CDeviceTable.h"

#include <memory>
#include <string>

namespace {

constexpr SInt32 kSilentFailure = 1;
// Six blanks on each side of the bus text of the device being scanned.
constexpr const char* kStatusFrame = "      ";

} // namespace

CSelectDeviceDLOG::~CSelectDeviceDLOG() = default;

void CSelectDeviceDLOG::DoSelectDeviceRef(DeviceRef& device, unsigned char preferGiven, unsigned char checkBusy,
                                          unsigned char* title) {
    CSCSIDeviceProvider provider(checkBusy != 0);
    auto dialog = std::make_unique<CSelectDeviceDLOG>();
    dialog->ISelectDeviceDLOG(gApplication, title);
    const bool selected = dialog->DoSelectDeviceDLOG(&provider, device, preferGiven);
    // The dialog keeps a pointer to the provider, a local of this function, so it must go first;
    // here it is gone before a cancel turns into an exception.
    dialog.reset();
    if (!selected) throw LException(kSilentFailure);
}

void CSelectDeviceDLOG::ISelectDeviceDLOG(CDirectorOwner* owner, unsigned char* title, short dialogId) {
    {
        // The guard is in force only while IDLOGDirector builds the items; the prompt and status
        // are looked up as CStaticTextControl after that.
        StStaticTextAsControls asControls;
        IDLOGDirector(dialogId, owner, false);
    }
    if (title && title[0]) fWindow->SetTitle(TCFString(title));
    auto* frame = FailNILRes(dynamic_cast<CPane*>(FindViewByID(kFrameItem)));
    fPrompt = FailNILRes(dynamic_cast<CStaticTextControl*>(FindViewByID(kPromptItem)));
    // Unlike the frame and the prompt, the status text may be absent, so the code here tests
    // fStatus before using it.
    fStatus = dynamic_cast<CStaticTextControl*>(FindViewByID(kStatusItem));
    if (fStatus) {
        fStatus->SetFontNumber(kStatusFont);
        fStatus->SetFontSize(kStatusSize);
    }
    CPaneBorderAppearance::SetAppearanceBorder(frame, CPaneBorderAppearance::kListBoxBorder);
    auto* scroller = new CScrollPane;
    scroller->IScrollPane(frame, fWindow, 0, 0, 0, 0, sizELASTIC, sizELASTIC, false, true, false);
    scroller->FitToEnclFrame(true, true);
    fTable = new CDeviceTable;
    fTable->IDeviceTable(scroller, fWindow);
    fTable->FitToEnclosure(true, true);
    scroller->InstallPanorama(fTable);
    fTable->SetCanBeGopher(true);
}

bool CSelectDeviceDLOG::DoSelectDeviceDLOG(CDeviceProvider* provider, DeviceRef& device, unsigned char preferGiven) {
    fProvider = provider;
    fTable->SetProvider(provider);
    // This has to precede UpdateProvider: the messages sent during its scan reach ProviderChanged
    // only once the dialog depends on the provider.
    DependUpon(provider);
    unsigned char prompt[256] = {};
    provider->GetPrompt(prompt);
    fPrompt->SetTitle(TCFString(prompt));
    UpdateProvider(provider);
    FindBestSelection(device, preferGiven);
    const long ended = DoModalDialog(CanDoOK() ? kSelectCommand : kCancelCommand);
    if (ended != kSelectCommand) return false;
    // The caller's device is written only at this point, so after a cancel it still holds what it
    // held before.
    GetSelectedDeviceRef(device);
    return true;
}

void CSelectDeviceDLOG::EnableButtons(bool enable) {
    CDialog* dialog = GetDialog();
    if (!dialog) return;
    for (long command : {kSelectCommand, kCancelCommand, kRescanCommand})
        dialog->SetCmdEnable(command, enable);
}

void CSelectDeviceDLOG::ShowStatus(const unsigned char* text) {
    if (fStatus) fStatus->SetTitle(TCFString(text));
}

void CSelectDeviceDLOG::UpdateProvider(CDeviceProvider* provider) {
    StSpinCursor busy;
    // Known devices are only re-read: the list does not blink while they are.
    const bool known = provider->KnowsDevices();
    // A first scan turns off all three buttons, Cancel included, until Update returns. Cancel and
    // Rescan then come back in any case, Select only with a usable selection.
    if (!known) EnableButtons(false);
    provider->Update();
    if (!known) ShowStatus(reinterpret_cast<const unsigned char*>(""));
    UpdateButtons();
    if (CDialog* dialog = GetDialog()) {
        dialog->SetCmdEnable(kCancelCommand, true);
        dialog->SetCmdEnable(kRescanCommand, true);
    }
}

void CSelectDeviceDLOG::UpdateButtons() {
    const bool ok = CanDoOK();
    if (CDialog* dialog = GetDialog()) {
        dialog->SetCmdEnable(kSelectCommand, ok);
        dialog->SetDefaultCmd(ok ? kSelectCommand : kCancelCommand);
    }
}

void CSelectDeviceDLOG::DoRescan() {
    EnableButtons(false);
    DeviceRef remembered = UDevices::SafeInvalidDeviceRef();
    {
        StSpinCursor busy;
        const UInt32 start = TickCount();
        // The selection is remembered by device reference and not by row, since the rescan may
        // list the same device on another row. With nothing selected, the invalid reference stays
        // in place.
        GetSelectedDeviceRef(remembered);
        fTable->DeselectAll(true);
        fProvider->Rescan();
        FindBestSelection(remembered, true);
        // A quick rescan still shows that it happened.
        const UInt32 passed = TickCount() - start;
        // With kRescanTicks at 20, a rescan that took 5 ticks waits 15 more, and one of 20 or more
        // does not wait.
        if (passed < kRescanTicks) Delay(kRescanTicks - passed, nullptr);
    }
    ShowStatus(reinterpret_cast<const unsigned char*>(""));
    UpdateButtons();
    if (CDialog* dialog = GetDialog()) {
        dialog->SetCmdEnable(kCancelCommand, true);
        dialog->SetCmdEnable(kRescanCommand, true);
    }
}

bool CSelectDeviceDLOG::ItemIsOK(long index) {
    // The range test comes first, so the provider is not asked about a row it does not have.
    return fProvider && index >= 1 && index <= fProvider->GetNumItems() && fProvider->GetNthReady(index) &&
           !fProvider->NthItemIsBusy(index);
}

bool CSelectDeviceDLOG::CanDoOK() {
    const long selected = fTable ? fTable->GetSelectedIndex() : 0;
    return selected > 0 && ItemIsOK(selected);
}

void CSelectDeviceDLOG::GetSelectedDeviceRef(DeviceRef& device) {
    const long selected = fTable ? fTable->GetSelectedIndex() : 0;
    auto* scsi = dynamic_cast<CSCSIDeviceProvider*>(fProvider);
    // Without a selection, or with a provider of another class, device keeps its value.
    if (selected > 0 && scsi) device = scsi->Item(selected).info.reference;
}

void CSelectDeviceDLOG::FindBestSelection(DeviceRef device, unsigned char preferGiven) {
    long row = 0;
    // The given device wins even when it is busy or not ready; UpdateButtons then leaves Select
    // off. If it is not found or not preferred, the first usable row is taken: with row 1 busy and
    // row 2 ready, row 2.
    if (preferGiven) row = fProvider->FindData(&device);
    for (long i = 1; row == 0 && i <= fProvider->GetNumItems(); ++i)
        if (ItemIsOK(i)) row = i;
    if (row)
        fTable->SelectIndex(row);
    else
        fTable->DeselectAll(true);
    UpdateButtons();
}

void CSelectDeviceDLOG::DoCommand(long command) {
    switch (command) {
    case kSelectCommand:
        // The test is repeated here because a double click in the table sends the same command
        // without passing through the button.
        if (CanDoOK()) CDLOGDirector::DoCommand(command);
        break;
    case kRescanCommand:
        DoRescan();
        break;
    default:
        CDLOGDirector::DoCommand(command);
    }
}

void CSelectDeviceDLOG::Dawdle(long* sleep) {
    if (fProvider) fProvider->PeriodicCheck(sleep);
}

void CSelectDeviceDLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (provider == fTable) {
        UpdateButtons();
    } else if (fProvider && provider == fProvider) {
        if (reason == CSCSIDeviceProvider::kScanningDevice && info) {
            unsigned char bus[256] = {};
            UDevices::MakeIDString(*static_cast<DeviceRef*>(info), bus, true);
            // Byte 0 of the bus text is its length: a text of 5 characters sits in bytes 1 to 5
            // and comes out 17 characters long with its blanks.
            const std::string framed = kStatusFrame + std::string(bus + 1, bus + 1 + bus[0]) + kStatusFrame;
            if (fStatus) fStatus->SetTitle(TCFString(framed.c_str()));
        } else if (reason == CArray::kChanged) {
            UpdateButtons();
        }
    }
    CDLOGDirector::ProviderChanged(provider, reason, info);
}
