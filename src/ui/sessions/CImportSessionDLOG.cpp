/*
 * Runs the session picker as a modal dialog driven by idle time. GetSession builds the dialog and
 * runs it; while it is open, Dawdle polls the recorder and hands SetState the result, and a change
 * to ready makes CreateSessionArray read the table of contents and each data session's volume
 * descriptor. The rows live in one array shared by the dialog, which deletes it, and the list,
 * which shows it. A session's date doubles as its usable mark: while it is 0, the list reports no
 * selection and OK stays disabled.
 */
#include "src/ui/sessions/CImportSessionDLOG.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "src/builders/iso/records/ISODates.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/builders/names/JolietNames.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UApplicationInfo.h"
#include "src/foundation/graphics/CBackgroundEnvirons.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CRadioGroupPane.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/CRecorder.h"
#include "src/recording/CRecorderTOC.h"
#include "src/recording/devices/UDevices.h"
#include "src/ui/sessions/CSessionList.h"
#include "src/ui/sessions/tImportSessionInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr SInt32 kSilentFailure = 1;
constexpr short kSessionsBlock = 3;
constexpr long kBlockSize = 2048;
constexpr short kSingleSelection = 1;
constexpr short kCaptionFont = 1, kCaptionSize = 10;
constexpr short kCenter = 1;

// A volume's descriptors follow its system area.
constexpr UInt32 kDescriptorOffset = 16;
constexpr UInt32 kLastDescriptorOffset = 25;
constexpr UInt8 kPrimaryDescriptor = 1, kSupplementaryDescriptor = 2, kTerminator = 255;
constexpr size_t kVolumeIdentifier = 40, kVolumeIdentifierWidth = 32;
constexpr size_t kVolumeSpaceSize = 84;
constexpr size_t kEscapeSequences = 88;
constexpr size_t kModificationDate = 830;
constexpr unsigned char kMaxNameLength = 31;

bool IsDescriptor(const UInt8* block) { return std::memcmp(block + 1, "CD001", 5) == 0; }

bool IsJoliet(const UInt8* block) { return IsJolietEscapeSequence(block + kEscapeSequences); }

// Byte 0 of a Pascal string is its length, so lowering it cuts the name without touching the
// characters.
void CutName(unsigned char* name) { name[0] = std::min(name[0], kMaxNameLength); }

} // namespace

CImportSessionDLOG::CImportSessionDLOG() = default;

// The list lets go of the array as it goes.
CImportSessionDLOG::~CImportSessionDLOG() { delete fSessions; }

void CImportSessionDLOG::GetSession(tImportSessionInfo& info) {
    std::unique_ptr<CImportSessionDLOG> dialog(new CImportSessionDLOG);
    dialog->IImportSessionDLOG(gApplication);
    if (!dialog->DoImportSessionDLOG(info)) throw LException(kSilentFailure);
}

void CImportSessionDLOG::IImportSessionDLOG(CDirectorOwner* owner) {
    fSessions = new CArray(sizeof(Session), kSessionsBlock);
    {
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, owner, false);
    }
    // The list cannot do without its scroll pane, so a missing one fails here; the OK button, the
    // caption and the mode group may be missing and are tested before use.
    auto* scroller = FailNILRes(dynamic_cast<CScrollPane*>(FindViewByID(kListItem)));
    fList = new CSessionList;
    fList->ISessionList(scroller, fWindow, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    fList->FitToEnclosure(true, true);
    scroller->InstallPanorama(fList);
    fList->SetArray(fSessions, false);
    fList->SetTableHeader(dynamic_cast<CPane*>(FindViewByID(kHeaderItem)));
    CPaneBorderAppearance::SetAppearanceBorder(scroller, CPaneBorderAppearance::kListBoxBorder);
    fList->SetSelectionFlags(kSingleSelection);
    fList->SetCanBeGopher(true);
    fList->SetDblClickCmd(kDoubleClickCommand);

    fOKButton = dynamic_cast<CButton*>(FindViewByID(kOKItem));
    fCaption = dynamic_cast<CStaticTextControl*>(FindViewByID(kCaptionItem));
    if (fCaption) {
        fCaption->SetFontNumber(kCaptionFont);
        fCaption->SetFontSize(kCaptionSize);
        fCaption->SetFontStyle(GetBoldFaceValue());
        fCaption->SetAlignment(kCenter);
    }
    for (short item : {kAsTreeItem, kIntoFolderItem})
        if (auto* pane = dynamic_cast<CPane*>(FindViewByID(item)))
            pane->AppendEnvirons(new CBackgroundEnvirons(pane, CBackgroundEnvirons::kDialogBackground));
}

bool CImportSessionDLOG::DoImportSessionDLOG(tImportSessionInfo& info) {
    // Checked before the modal loop starts, so GetSession leaves by the same silent exception as
    // for a cancel.
    if (!gRecorder || !gRecorder->CanMultiSession()) throw LException(kSilentFailure);
    auto* group = dynamic_cast<CRadioGroupPane*>(FindViewByID(kModeGroupItem));
    if (group) group->SetStationID(info.mode == tImportSessionInfo::kImportIntoFolder ? kIntoFolderItem : kAsTreeItem);
    // Without a choice of mode the folder button goes inactive, and info.mode is left as it came.
    if (info.mode == tImportSessionInfo::kNoChoice)
        if (auto* intoFolder = dynamic_cast<CPane*>(FindViewByID(kIntoFolderItem))) intoFolder->Deactivate();
    // Must be set before the modal loop: the descriptors are read from Dawdle while the loop runs.
    fJoliet = info.joliet != 0;
    AdjustButtons();
    if (DoModalDialog(kOKCommand) != kOKCommand) return false;

    short number = fList->GetSelectedSession(false);
    info.session = number;
    if (number < 1) return false;
    Session session{};
    fSessions->GetArrayItem(&session, number);
    info.start = session.start;
    // Copies the length byte and at most 31 characters. A 40-character name would copy 32 bytes
    // with a length byte still saying 40, which CutName then lowers to 31.
    std::memcpy(info.name, session.name, size_t(std::min(session.name[0], kMaxNameLength)) + 1);
    CutName(info.name);
    if (info.mode != tImportSessionInfo::kNoChoice)
        info.mode = SInt16(group && group->GetStationID() == kIntoFolderItem ? tImportSessionInfo::kImportIntoFolder
                                                                              : tImportSessionInfo::kImportAsTree);
    return true;
}

void CImportSessionDLOG::AdjustButtons() {
    bool usable = fList && fList->GetSelectedSession(false) >= 1;
    CDialog* dialog = GetDialog();
    if (!dialog) return;
    dialog->SetCmdEnable(kOKCommand, usable);
    dialog->SetDefaultCmd(usable ? kOKCommand : kCancelCommand);
}

void CImportSessionDLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (fList && provider == fList && reason == CTable::kSelectionChanged) {
        AdjustButtons();
        return;
    }
    CDLOGDirector::ProviderChanged(provider, reason, info);
}

void CImportSessionDLOG::DoCommand(long command) {
    if (command == kDoubleClickCommand) {
        // Passing true makes the list beep when the selected session is unusable; the double click
        // then ends here.
        if (fList->GetSelectedSession(true) < 1) return;
        // The click of the flashing button carries the command itself.
        if (fOKButton) fOKButton->SimulateClick();
        // A click that already ended the dialog must not send OK twice; without a button, or when
        // the click did not end the dialog, the command goes on as OK.
        if (GetEndCommand() == kOKCommand) return;
        command = kOKCommand;
    }
    CDLOGDirector::DoCommand(command);
}

void CImportSessionDLOG::Dawdle(long* maxSleep) {
    CDLOGDirector::Dawdle(maxSleep);
    UInt32 now = TickCount();
    // The first check runs at once. The unsigned difference stays right when the tick count wraps.
    // With 12 ticks gone since the last check, the sleep is capped at 18 so that the next one
    // comes on time.
    if (!fFirstCheck && now - fLastCheck < UInt32(kCheckTicks)) {
        *maxSleep = std::min(*maxSleep, long(kCheckTicks - (now - fLastCheck)));
        return;
    }
    fLastCheck = now;
    *maxSleep = std::min(*maxSleep, kCheckTicks);
    // Leaves fFirstCheck set, so a recorder that turns up later still gets its one chance to open
    // the tray.
    if (!gRecorder) return;
    short unit = gRecorder->TestUnitReady();
    // A medium change is taken as a one-time report, so the second answer tells the disc's present
    // state.
    if (unit == kUnitMediumChanged) unit = gRecorder->TestUnitReady();
    short state = fState;
    switch (unit) {
    case kUnitReady:
        state = kReady;
        break;
    case kUnitNoMedium:
        state = kNoDisc;
        break;
    case kUnitError:
        state = kNoDisc;
        // The tray opens once so that a disc can go in; a drive that keeps
        // failing is not made to open it again and again.
        if (fFirstCheck && gRecorder->HasTray()) gRecorder->Eject();
        break;
    case kUnitBusy:
        state = kBusy;
        break;
    default:
        // A medium change reported twice in a row, or an answer nobody
        // knows: the disc is not to be read yet.
        state = kBusy;
        break;
    }
    StSpinCursor cursor;
    SetState(state);
    fFirstCheck = false;
}

void CImportSessionDLOG::SetState(short state) {
    // An unchanged state returns here, so a disc that stays ready is not read again at every
    // check.
    if (state == fState) return;
    fState = state;
    while (fSessions->GetNumItems() > 0) fSessions->DeleteItem(fSessions->GetNumItems());
    fList->SetArray(fSessions, false);
    switch (state) {
    case kNoDisc:
        SetCaption(kNoDiscItem);
        break;
    case kBusy:
        SetCaption(kBusyItem);
        break;
    default:
        if (fCaption) {
            fCaption->SetTitle(TCFString());
            fCaption->Hide();
        }
        break;
    }
    // Draws the emptied list and the new caption before CreateSessionArray blocks on the disc.
    fWindow->Update();
    if (state == kReady) {
        CreateSessionArray();
        // Also reached when the table of contents could not be read, since CreateSessionArray then
        // adds no rows.
        if (fSessions->GetNumItems() == 0) SetCaption(kNoSessionsItem);
    }
    AdjustButtons();
}

void CImportSessionDLOG::SetCaption(short item) {
    if (!fCaption) return;
    fCaption->SetTitle(TCFString(kStrings, item));
    fCaption->Show();
}

void CImportSessionDLOG::CreateSessionArray() {
    // The recorder keeps its table.
    CRecorderTOC* toc = nullptr;
    if (gRecorder->GetTOC(toc) != 0 || !toc) {
        UMessenger::PostMessage(kTOCMessages, kTOCUnreadableItem);
        gRecorder->EjectSynchronous();
        return;
    }
    for (short number = 1; number <= toc->NumSessions(); ++number) {
        // Zeroed, so audio sessions and unreadable data sessions keep date 0 and cannot be chosen.
        Session session{};
        session.start = UInt32(toc->GetSessionStart(number));
        session.size = UInt32(toc->GetSessionSize(number));
        if (toc->IsDataSession(number)) {
            // A failed read still gets a row, under a fixed name, so the row numbers stay in step
            // with the session numbers.
            if (!ReadVolumeDescriptor(session)) TCFString(kStrings, kUnreadableItem).PString(session.name, 63);
        } else {
            short tracks = toc->GetNumTracksInSession(number);
            TCFString name = tracks < 2 ? TCFString(kStrings, kAudioTrackItem)
                                        : TCFString(kStrings, kAudioTracksItem)
                                              .ReplaceSubstring(TCFString("^0"), TCFString::Int(tracks));
            name.PString(session.name, 63);
        }
        AddSession(session);
    }
}

bool CImportSessionDLOG::ReadVolumeDescriptor(Session& session) {
    UInt8 block[kBlockSize];
    bool read = false;
    // Ten failed tries wait 30 ticks each, 300 ticks or about 5 seconds in all, besides the reads
    // themselves.
    for (short attempt = 1; attempt <= kDescriptorTries && !read; ++attempt) {
        read = ReadBlock(session.start + kDescriptorOffset, block);
        if (!read) Delay(kRetryTicks, nullptr);
    }
    if (!read) return false;
    // A readable block that is no primary descriptor counts as success: the name stays empty and
    // the date 0, so the row is shown but cannot be chosen.
    if (block[0] != kPrimaryDescriptor || !IsDescriptor(block)) return true;
    CopyISOToPString(reinterpret_cast<const char*>(block + kVolumeIdentifier), session.name,
                     short(kVolumeIdentifierWidth));
    CutName(session.name);
    session.date = UInt32(GetISODateTime(reinterpret_cast<const ISODateTime*>(block + kModificationDate)));
    // The volume space size is stored in both byte orders; this offset holds the big-endian copy,
    // which replaces the size from the table of contents.
    session.size = ReadBE32(block + kVolumeSpaceSize);
    if (session.date != 0 && fJoliet) ReadJolietName(session);
    return true;
}

void CImportSessionDLOG::ReadJolietName(Session& session) {
    UInt8 block[kBlockSize];
    // Starts one block past the primary descriptor. A failed read, a block of another sort or the
    // terminator ends the scan and leaves the ISO name in place.
    for (UInt32 offset = kDescriptorOffset + 1; offset <= kLastDescriptorOffset; ++offset) {
        if (!ReadBlock(session.start + offset, block) || !IsDescriptor(block) || block[0] == kTerminator) return;
        if (block[0] != kSupplementaryDescriptor || !IsJoliet(block)) continue;
        // The 32 bytes hold 16 two-byte characters, and the result overwrites the ISO name.
        CopyJolietToPString(reinterpret_cast<const char*>(block + kVolumeIdentifier), session.name,
                            short(kVolumeIdentifierWidth));
        CutName(session.name);
        return;
    }
}

// The recorder's own READ(10): the system's driver of a drive is not at
// hand for every recorder (an emulated one has none). The command goes
// only through the device held alone.
bool CImportSessionDLOG::ReadBlock(UInt32 block, UInt8* buffer) {
    DeviceRef device = gRecorder->GetDeviceRef();
    // ReleaseDevice pairs only with a successful acquire. The device is held for one block at a
    // time, so the waits between tries do not keep it.
    if (UDevices::AcquireDevice(device, true) != 0) return false;
    OSErr status = UDevices::ReadWriteBlocks(device, reinterpret_cast<char*>(buffer), long(block), 1,
                                             short(kBlockSize), kDeviceRead, 0, 0);
    UDevices::ReleaseDevice(device, true);
    return status == 0;
}

void CImportSessionDLOG::AddSession(const Session& session) {
    Session copy = session;
    fSessions->Add(&copy);
    short row = short(fSessions->GetNumItems() - 1);
    // Each new row is selected as it is added, so the selection ends on the disc's last session.
    fList->SelectCell(Point{row, 0}, false, true);
    fWindow->Update();
    fList->ScrollToSelection();
}
