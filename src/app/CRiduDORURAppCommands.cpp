// The application's own commands, its menu enabling, its key combinations
// and the about box.
#include "src/app/CRiduDORURApp.h"

#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "diskarbitration/DAPutAway.h"
#include "src/app/CKavorAboutBox.h"
#include "src/app/CKavorCreditsBox.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/disc/writing/CBlankDiscThread.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/system/UAppleHelp.h"
#include "src/foundation/system/UEvents.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/images/mounting/CSoftPartition.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UXDriver.h"
#include "src/ui/assistant/KavorSetupAssistant.h"
#include "src/ui/compare/CCompareDirector.h"
#include "src/ui/discinfo/CDiscInfoDLOG.h"
#include "src/ui/tattoo/UDiscTattoo.h"
#include "src/ui/preferences/KavorPrefsDialog.h"
#include "src/ui/recordersettings/CRecorderSettingsDialog.h"

#include <memory>

namespace {

enum : long {
    kOpenDocCommand = 3,
    kAboutCommand = 256,
    kHelpCommand = 8201,
    kPlayCommand = 25009,
    kRecorderInfoCommand = 25014,
    kNewPartitionCommand = 25028,
    kMountImageCommand = 25029,
    kSimulationCommand = 25030,
    kDiscInfoCommand = 25031,
    kPreferencesCommand = 25035,
    kEjectCommand = 25036,
    kCompareCommand = 25042,
    kCloseTrayCommand = 25071,
    kScriptCloseTrayCommand = 25074,
    kEraseCommand = 25078,
    kRecorderChangedCommand = 25089,
    kDiscLabelCommand = 25092,
    kSetupAssistantCommand = 25099,
    kServerModeFlagCommand = 50002,
};

// Modifier bits of an event record.
constexpr EventModifiers kCommandBit = 0x0100;
constexpr EventModifiers kOptionBit = 0x0800;
constexpr EventModifiers kControlBit = 0x1000;

constexpr char kDeleteChar = 8;
constexpr Byte kSlashKeyCode = 44;
constexpr Byte kSKeyCode = 1;

// The alert sounds: a refused reset, and a disc that stays in.
constexpr short kRefusedBeep = 7;
constexpr short kDiscStaysBeep = 8;

constexpr short kDocumentStrings = 8101;
constexpr short kPlayTextItem = 20;

constexpr OSStatus kSilentError = 1;

// Whether every volume of the device is unmounted; otherwise the first that
// stays.
bool unmountedAllVols(DeviceRef device, short* vRefNum) {
    *vRefNum = 0;
    TDriver driver;
    driver.GetDeviceDriver(device);
    short volumes[10];
    long count = driver.GetDriverVolumes(volumes, 10);
    if (count == 0 || driver.UnmountAll()) return true;
    *vRefNum = volumes[0];
    return false;
}

// The desktop is asked to put the volume away, as the user would from the
// file manager: its volume manager unmounts it by its own rules (and asks
// the user where it must), and ejects the disc when nothing of it stays.
OSStatus askFinderToPutAwayVol(short vRefNum) {
    char device[64] = {}; // a device path, as the volume parameters give it
    if (OSStatus status = UXDriver::GetVolumeBSDName(vRefNum, device)) return status;
    if (!device[0]) return nsvErr;
    return DAPutAwayDisk(device);
}

// The unit is asked first: a tray without a disc ejects nothing. A disc
// whose volumes cannot all be unmounted is never ejected by force: the user
// hears so and the desktop is asked to put the volume away.
void EjectCurrentDisc() {
    if (!gRecorder) return;
    if (gRecorder->TestUnitReady() == kUnitNoMedium) return;
    short vRefNum = 0;
    if (unmountedAllVols(gRecorder->GetDeviceRef(), &vRefNum)) {
        gRecorder->Eject();
        return;
    }
    SysBeep(kDiscStaysBeep);
    askFinderToPutAwayVol(vRefNum);
}

void CloseTrayForScript() {
    if (!gRecorder) return;
    if (!gRecorder->HasTray()) Fail(kSilentError);
    gRecorder->CloseTray();
}

} // namespace

void CRiduDORURApp::DoCommand(long command) {
    switch (command) {
    case kAboutCommand:
        if (UEvents::OptionKeyIsDown()) CKavorCreditsBox::ShowSecretAboutBox(this);
        else DoAbout();
        break;
    case kHelpCommand: DoHelp(); break;
    case kRecorderInfoCommand: DoRecorderInfo(); break;
    case kNewPartitionCommand:
        if (CSoftPartition* partition = CreateMacPartition()) fScratchPartitions->Add(partition);
        break;
    case kMountImageCommand: MountImageFile(nullptr); break;
    case kEraseCommand: EraseDisc(); break;
    case kDiscInfoCommand: CDiscInfoDLOG::RunDiscInfoDialog(); break;
    case kDiscLabelCommand: TattooDisc(); break;
    case kSetupAssistantCommand: RunSetupAssistant(false); break;
    case kSimulationCommand:
        if (gRecorder) SetSimulationMode(!CRecorder::GetSimulationMode());
        break;
    case kPreferencesCommand: DoPreferences(); break;
    case kEjectCommand: EjectCurrentDisc(); break;
    case kCompareCommand: DoCompare(); break;
    case kCloseTrayCommand:
        if (gRecorder && gRecorder->HasTray()) gRecorder->CloseTray();
        break;
    case kScriptCloseTrayCommand: CloseTrayForScript(); break;
    case kRecorderChangedCommand: break;
    case kServerModeFlagCommand: SetServerMode(!GetServerMode()); break;
    case kNewCommand:
        if (gDoc) ResetDocument(true);
        else CApplication::DoCommand(command);
        break;
    default: CApplication::DoCommand(command); break;
    }
}

void CRiduDORURApp::UpdateMenus() {
    CApplication::UpdateMenus();
    // A sheet on the document's window waits for an answer about the disc
    // that is there: nothing may open another one meanwhile.
    CWindow* docWindow = gDoc ? gDoc->GetWindow() : nullptr;
    if (docWindow && gDesktop && gDesktop->GetWindowSheetWindow(docWindow)) {
        gBartender->DisableCmd(kOpenDocCommand);
    } else {
        gBartender->EnableCmd(kRecorderInfoCommand);
        if (gRecorder && !gRecorder->IsDriveless()) {
            gBartender->EnableCmd(kDiscInfoCommand);
            if (gRecorder->CanBlank()) gBartender->EnableCmd(kEraseCommand);
        }
    }
    if (gRecorder) {
        gBartender->EnableCmd(kEjectCommand);
        if (gRecorder->HasTray()) gBartender->EnableCmd(kCloseTrayCommand);
    }
    gBartender->EnableCmd(kNewPartitionCommand);
    gBartender->EnableCmd(kMountImageCommand);
    gBartender->EnableCmd(kCompareCommand);
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    if (top && !top->IsModal()) gBartender->EnableCmd(kPreferencesCommand);
    gBartender->SetCmdText(kPlayCommand, TCFString(kDocumentStrings, kPlayTextItem));
    RestoreTattooItem();
    if (fTattooItemPresent) gBartender->EnableCmd(kDiscLabelCommand);
}

// The disc-label item, taken out at start-up, comes back the first time a
// recorder that can label discs is current, and then stays.
void CRiduDORURApp::RestoreTattooItem() {
    if (fTattooItemPresent || fTattooItemMenu == 0 || !gRecorder || !gRecorder->HasDiscTattoo()) return;
    gBartender->InsertMenuCmd(fTattooItemCommand, fTattooItemText, fTattooItemMenu, short(fTattooItemItem - 1));
    short menuID = 0;
    MenuRef menu = nullptr;
    short item = 0;
    gBartender->FindMenuItem(fTattooItemCommand, &menuID, &menu, &item);
    if (menu) {
        SetItemCmd(menu, MenuItemIndex(item), CharParameter(fTattooItemKey));
        SetMenuItemModifiers(menu, MenuItemIndex(item), fTattooItemModifiers);
    }
    fTattooItemPresent = true;
}

void CRiduDORURApp::DoKeyDown(char ch, Byte keyCode, EventRecord* event) {
    EventModifiers modifiers = event ? event->modifiers : 0;
    if ((modifiers & kCommandBit) && (keyCode == kSlashKeyCode || ch == '?')) {
        gGopher->DoCommand(kHelpCommand);
    } else if ((modifiers & kOptionBit) && (ch == 'S' || ch == 's' || keyCode == kSKeyCode)) {
        DoCommand(kSimulationCommand);
    } else if (ch == kDeleteChar) {
        constexpr EventModifiers kResetChord = kCommandBit | kOptionBit | kControlBit;
        if ((modifiers & kResetChord) == kResetChord) ResetDocument();
    } else {
        CApplication::DoKeyDown(ch, keyCode, event);
    }
}

// The reset chord, and New while the document is open (the program keeps
// one document), make a new, empty document in place of the present one;
// under a modal window, with no document, or while a disc is being written,
// they only beep.
void CRiduDORURApp::ResetDocument(bool askFirst) {
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    if ((top && top->IsModal()) || !gDoc || gDoc->IsWriting()) {
        SysBeep(kRefusedBeep);
        return;
    }
    if (askFirst && !gDoc->CloseAllDiscs(false)) return;
    delete gDoc;
    gDoc = nullptr;
    CreateDocument();
}

// Switching on needs a recorder that can simulate; switching off always
// works. A write under way keeps the mode it started with. Each document's
// recorder pane names the mode.
void CRiduDORURApp::SetSimulationMode(bool on) {
    if (!gRecorder) return;
    if (on && !gRecorder->HasSimulationMode()) return;
    if (gDoc && gDoc->IsWriting()) return;
    CRecorder::SetSimulationMode(on);
    for (long i = 1; CDocument* document = NthDocument(i); ++i)
        if (auto* disc = dynamic_cast<CRiduDORURDoc*>(document)) disc->UpdateRecorderPane();
}

void CRiduDORURApp::DoAbout() {
    if (fAboutBox) {
        if (CWindow* window = fAboutBox->GetWindow()) window->Select();
        return;
    }
    fAboutBox = CKavorAboutBox::MakeAboutBox(this);
}

// The flag tells the rest of the program that the drive is busy erasing; it
// falls again however the erase ends.
void CRiduDORURApp::EraseDisc() {
    if (!gRecorder) return;
    struct StBlanking {
        explicit StBlanking(bool& flag) : fFlag(flag), fWas(flag) { fFlag = true; }
        ~StBlanking() { fFlag = fWas; }
        bool& fFlag;
        bool fWas;
    } blanking(fBlanking);
    CBlankDiscThread::BlankDiscWithProgressDisplay();
}

// The flag tells the rest of the program that the drive is busy printing a
// tattoo; it falls again however the tattoo ends.
void CRiduDORURApp::TattooDisc() {
    struct StTattooing {
        explicit StTattooing(bool& flag) : fFlag(flag), fWas(flag) { fFlag = true; }
        ~StTattooing() { fFlag = fWas; }
        bool& fFlag;
        bool fWas;
    } tattooing(fTattooing);
    UDiscTattoo::TattooDisc();
}

void CRiduDORURApp::DoPreferences() {
    KavorPrefsDialog::ShowKavorPrefsDialog();
}

void CRiduDORURApp::RunSetupAssistant(bool atStart) {
    if (!KavorSetupAssistant::RunKavorSetupAssistant(atStart)) Fail(kSilentError);
}

void CRiduDORURApp::DoRecorderInfo() {
    CRecorderSettingsDialog::RunRecorderSettingsDialog(nullptr, false);
}

void CRiduDORURApp::DoCompare() {
    CCompareDirector::RunCompareDialog();
}

// A book that cannot be found or shown is an error of its own, with its
// own text.
void CRiduDORURApp::DoHelp() {
    if (OSStatus status = UAppleHelp::OpenBook()) Fail(status);
}

// --- Disc images

CSoftPartition* CreateMacPartition() {
    auto partition = std::make_unique<CSoftPartition>();
    partition->Create();
    return partition.release();
}

void MountImageFile(TFSSpec* file) {
    // No window takes clicks while the image is looked at and mounted.
    const bool deactivated = gDesktop && gDesktop->IsActive();
    if (deactivated) gDesktop->Deactivate();
    try {
        CSoftPartition partition;
        partition.OpenImage(file);
    } catch (...) {
        if (deactivated) gDesktop->Activate();
        throw;
    }
    if (deactivated) gDesktop->Activate();
}
