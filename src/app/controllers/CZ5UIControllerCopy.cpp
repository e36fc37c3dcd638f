/*
 * Keeps a list of the drives and what they hold, and ties the document's copy disc to the drive
 * chosen in the popup. Idle time compares a fresh list with fDrives; on a change the choice
 * follows its drive, the popup is rebuilt and CheckDisc runs. A choice by popup or tab key reaches
 * CheckDisc through DrivePopupChanged. CheckDisc passes drive and description to the disc, and
 * UpdateDiscInfo shows the result and records readiness in fReady. fChosen counts from 1, with 0
 * for no drive.
 */
#include "src/app/controllers/CZ5UIControllerCopy.h"

#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5CopyPane.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/disc/kinds/CCopyDisc.h"
#include "src/disc/UDisc.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CWindow.h"

#include "base/Clock.h"
#include "carbon/events/Events.h"
#include "src/foundation/core/Fail.h"

#include <algorithm>

namespace {
constexpr OSType kCDTextBox = 'CDTX';
constexpr ChangeReason kPopupValueChanged = 'CON0';
constexpr short kCopyStrings = 8102, kNoDrivesItem = 7, kNoVolumesItem = 8;
constexpr short kDocumentStrings = 8101, kImageRecorderItem = 40;
constexpr UInt8 kImageRecorderBus = UCDDriverPool::kBusImage;
constexpr long kMaxVolumes = 50;
constexpr char kTabChar = '\t';
// The disc's title and performer among its CD-Text.
constexpr long kDiscTrack = 0, kTitleKind = 0, kPerformerKind = 1;
} // namespace

unsigned long CZ5UIControllerCopy::sLastPoll = 0;
// Lets the very first poll run at once, whatever the tick count is.
bool CZ5UIControllerCopy::sPolled = false;

CZ5UIControllerCopy::CZ5UIControllerCopy(CRiduDORURDoc* document)
    : CZ5UIController(document, true, nullptr, 0) {}

CZ5UIControllerCopy::~CZ5UIControllerCopy() = default;

// --- The protocol

CBureaucrat* CZ5UIControllerCopy::SwapIn() {
    // Makes the controller hear of popup choices, which arrive in ProviderChanged.
    if (CStdPopupControl* popup = GetDrivePopup()) DependUpon(popup);
    // A new pane has an empty menu even when the drives are as last seen.
    if (!CheckDriveList()) {
        BuildDriveMenu();
        CheckDisc();
    }
    RefreshContentsPane();
    return CZ5UIController::SwapIn();
}

void CZ5UIControllerCopy::RefreshContentsPane() {
    CZ5UIController::RefreshContentsPane();
    // Also brings the formats drawer up to date, since UpdateDiscInfo ends with it.
    UpdateDiscInfo();
}

void CZ5UIControllerCopy::UpdateFormatsDrawer() {
    CZ5UIController::UpdateFormatsDrawer();
    CHIView box = GetDoc()->GetFormatsDrawerItem(kCDTextBox, 0, false);
    if (box.IsNull()) return;
    CCopyDisc* disc = GetCopyDisc();
    // CD-Text applies to audio discs only. For others the box is inactive and unchecked, but the
    // preference itself is not touched and shows again with the next audio disc.
    bool active = disc && disc->IsAudioDisc();
    CKavorPrefs* prefs = CKavorPrefs::Current();
    if (active)
        box.Activate();
    else
        box.Deactivate();
    box.SetValue(active && prefs && prefs->GetWriteCDText() ? 1 : 0);
}

OSStatus CZ5UIControllerCopy::ProcessHICommand(HICommand& command, EventHandlerCallRef, EventRef) {
    if (command.commandID != kCDTextBox) return kCommandNotHandled;
    CHIView box = GetDoc()->GetFormatsDrawerItem(kCDTextBox, 0, false);
    CKavorPrefs* prefs = CKavorPrefs::Current();
    // The command is this controller's own, so it counts as handled even when there is nothing to
    // change.
    if (box.IsNull() || !prefs) return noErr;
    prefs->SetWriteCDText(box.GetValue() == 1);
    // Turning the option on fetches the titles at once. As this is the user's own action, a disc
    // that was already looked up is asked about again.
    if (prefs->GetWriteCDText()) DoAddCDText(false);
    return noErr;
}

// --- The chain of command

// The drives are polled from the idle time, once a second at most; the poll
// of another copy document counts too.
void CZ5UIControllerCopy::Dawdle(long* maxSleep) {
    unsigned long now = TickCount();
    if ((!sPolled || now - sLastPoll >= kPollTicks) && !GetDoc()->IsWriting()) {
        CheckDriveList();
        // Readiness can change while the drives stay the same, and then CheckDriveList refreshes
        // nothing; hence the comparison with the last value shown.
        if (IsReady() != fReady) UpdateDiscInfo();
        CKavorPrefs* prefs = CKavorPrefs::Current();
        // Waits until UpdateDiscInfo has shown a disc. DoAddCDText skips the disc looked up last,
        // so this does not ask again at every poll.
        if (fDiscShown && prefs && prefs->GetWriteCDText()) DoAddCDText(true);
        sLastPoll = now;
        sPolled = true;
    }
    *maxSleep = long(kPollTicks);
}

void CZ5UIControllerCopy::DoCommand(long command) {
    switch (command) {
    case kLookUpTitlesCommand:
        DoCDDB();
        break;
    case kEjectCommand:
        DoEjectSourceDrive();
        break;
    default:
        CZ5UIController::DoCommand(command);
    }
}

void CZ5UIControllerCopy::UpdateMenus() {
    CZ5UIController::UpdateMenus();
    if (!gBartender) return;
    CCopyDisc* disc = GetCopyDisc();
    if (disc && disc->GetNumAudioTracks() > 0) gBartender->EnableCmd(kLookUpTitlesCommand);
    // Comes after the base class has set its menus, so that these commands end up disabled
    // whatever it did with them.
    for (long command : {kClearCommand, kSaveCommand, kSaveAsCommand})
        gBartender->DisableCmd(command);
}

void CZ5UIControllerCopy::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    if (theChar != kTabChar) {
        CZ5UIController::DoKeyDown(theChar, keyCode, event);
        return;
    }
    // Tab goes to the next drive, with shift to the previous one. Without an event there are no
    // modifiers to read, and it goes forward.
    ChooseNeighbour(event && (event->modifiers & shiftKey) ? -1 : 1);
}

// The choice wraps round: with three drives, forward from 3 gives 4 and so 1, and back from 1
// gives 0 and so 3.
void CZ5UIControllerCopy::ChooseNeighbour(int step) {
    CStdPopupControl* popup = GetDrivePopup();
    long count = long(fDrives.size());
    if (!popup || count == 0) return;
    long item = fChosen + step;
    if (item > count) item = 1;
    if (item < 1) item = count;
    popup->SetValue(short(item));
    // If SetValue has already led here through ProviderChanged, the item equals fChosen by now and
    // this second call does nothing.
    DrivePopupChanged(short(item));
}

void CZ5UIControllerCopy::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    CStdPopupControl* popup = GetDrivePopup();
    if (popup && provider == static_cast<CCollaborator*>(popup) &&
        (reason == CStdPopupControl::kItemChanged || reason == kPopupValueChanged)) {
        DrivePopupChanged(popup->GetValue());
        return;
    }
    CZ5UIController::ProviderChanged(provider, reason, info);
}

// --- The drives

CZ5CopyPane* CZ5UIControllerCopy::GetCopyPane() const {
    return dynamic_cast<CZ5CopyPane*>(GetCurrentContentPane());
}

CStdPopupControl* CZ5UIControllerCopy::GetDrivePopup() const {
    CZ5CopyPane* pane = GetCopyPane();
    return pane ? pane->GetDrivePopup() : nullptr;
}

// Null when the document's disc is of another kind, so callers test it before use.
CCopyDisc* CZ5UIControllerCopy::GetCopyDisc() const {
    return dynamic_cast<CCopyDisc*>(GetDoc()->GetDisc());
}

bool CZ5UIControllerCopy::IsReady() {
    return !GetDoc()->IsWriting() && GetDoc()->IsReadyToWrite();
}

// Returns the names for display, joined by commas. The volume number is given only if there is
// exactly one; for none or several it is 0.
TCFString CZ5UIControllerCopy::GetDriverVolumes(const TDriver& drive, short& volume) {
    short volumes[kMaxVolumes] = {};
    // Keeps the loop inside the array, and a negative count becomes 0, which gives the text for no
    // volumes.
    long count = std::clamp(drive.GetDriverVolumes(volumes, kMaxVolumes), 0L, kMaxVolumes);
    volume = count == 1 ? volumes[0] : 0;
    if (count == 0) return TCFString(kCopyStrings, kNoVolumesItem);
    TCFString names;
    for (long i = 0; i < count; ++i) {
        if (i > 0) names = names + TCFString(", ");
        // The name of a volume's root folder is the name of the volume.
        names = names + TFSSpec(volumes[i], fsRtDirID).GetName();
    }
    return names;
}

// Appends to the list it is given, so callers start with an empty one. The pool is brought up
// before its drivers are counted.
long CZ5UIControllerCopy::BuildDriveList(DriveList& list) {
    UCDDriverPool::InitPool(true);
    for (short i = 0; i < UCDDriverPool::NumDrivers(); ++i) {
        CCDDriver* driver = UCDDriverPool::NthDriver(i);
        // Skipped drivers leave no gap in the list, so a place in it need not match the pool's
        // index; the description below is therefore fetched by i.
        if (!driver) continue;
        tDriveStatus status;
        status.drive = driver->GetDriver();
        status.busType = status.drive.GetDeviceBusType();
        status.discID = UCDDriverPool::DiscIDFromDriver(status.drive);
        status.description = UCDDriverPool::GetDriveDescription(i);
        short volume = 0;
        TCFString volumes = GetDriverVolumes(status.drive, volume);
        status.volume = volume;
        // A disc counts as audio here when its first audio track is track 1. One that begins with
        // data is described by its volume names instead.
        bool audio = status.discID != 0 && UCDDriverPool::FirstAudioTrackNum(status.discID) == 1;
        status.discText = audio ? UTitlePool::GetDiscTitleAndArtist(status.discID) : volumes;
        list.push_back(status);
    }
    return long(list.size());
}

// Order matters: the same drives in another order count as a change, because fChosen is a position
// in the list. The volume number and bus type are not compared.
bool CZ5UIControllerCopy::DriveListsAreEqual(const DriveList& a, const DriveList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].drive == b[i].drive) || a[i].discID != b[i].discID) return false;
        if (!a[i].description.EqualString(b[i].description, false, false)) return false;
        if (!a[i].discText.EqualString(b[i].discText, false, false)) return false;
    }
    return true;
}

// An index outside 1 to the list's size gives an empty status, so callers can pass fChosen
// unchecked and test for an empty drive or description.
void CZ5UIControllerCopy::GetDriveStatus(const DriveList& list, long index, tDriveStatus& out) {
    out = tDriveStatus();
    if (index >= 1 && index <= long(list.size())) out = list[size_t(index - 1)];
}

// Follows the drive rather than its position: with the second of A, B chosen and only B left, the
// result is 1. If the chosen drive is gone, the first takes over; an empty list gives 0.
long CZ5UIControllerCopy::FindNewSelection(const DriveList& oldList, const DriveList& newList, long chosen) {
    tDriveStatus old;
    GetDriveStatus(oldList, chosen, old);
    for (size_t i = 0; i < newList.size(); ++i)
        if (!old.drive.IsEmpty() && newList[i].drive == old.drive) return long(i + 1);
    return newList.empty() ? 0 : 1;
}

// Returns true only if the list changed, in which case the menu and the disc have been brought up
// to date already. SwapIn relies on this to avoid doing it twice.
bool CZ5UIControllerCopy::CheckDriveList() {
    DriveList found;
    BuildDriveList(found);
    if (DriveListsAreEqual(found, fDrives)) return false;
    // Must come before the move, since the old position only has a meaning in the old list.
    fChosen = FindNewSelection(fDrives, found, fChosen);
    fDrives = std::move(found);
    BuildDriveMenu();
    CheckDisc();
    return true;
}

void CZ5UIControllerCopy::BuildDriveMenu() {
    CStdPopupControl* popup = GetDrivePopup();
    if (!popup) return;
    popup->Hide();
    popup->DeleteAllMenuItems();
    for (const tDriveStatus& status : fDrives)
        popup->AppendMenu(status.description, true);
    // This entry stands for no drive and has no counterpart in fDrives. Were it chosen,
    // GetDriveStatus would give an empty status.
    if (fDrives.empty()) popup->AppendMenu(TCFString(kCopyStrings, kNoDrivesItem), true);
    popup->SetMenuMinMax();
    if (fChosen > 0) popup->SetValue(short(fChosen));
    popup->Show();
    UpdateDriveDescription();
}

void CZ5UIControllerCopy::UpdateDriveDescription() {
    CZ5CopyPane* pane = GetCopyPane();
    if (!pane) return;
    tDriveStatus status;
    GetDriveStatus(fDrives, fChosen, status);
    TCFString text =
        status.description.IsEmpty() ? TCFString(kCopyStrings, kNoDrivesItem) : status.description;
    // The image recorder's bus type overrides the driver's own description with a fixed text.
    if (status.busType == kImageRecorderBus) text = TCFString(kDocumentStrings, kImageRecorderItem);
    pane->SetDriveDescription(text);
}

void CZ5UIControllerCopy::DrivePopupChanged(short item) {
    // Choosing the current drive again is ignored, which also makes repeated notices of one choice
    // harmless.
    if (item == 0 || item == fChosen) return;
    fChosen = item;
    UpdateDriveDescription();
    CheckDisc();
}

void CZ5UIControllerCopy::CheckDisc() {
    CCopyDisc* disc = GetCopyDisc();
    if (!disc) return;
    tDriveStatus status;
    GetDriveStatus(fDrives, fChosen, status);
    // With one drive the source's tracks were copied to the disk and the
    // source taken out for the blank: the copy keeps what it read.
    if (disc->GetDriver() == status.drive && status.discID == 0 && UDisc::DiscIsPreCached(disc)) {
        // The disc keeps its driver and description here. fReady is still renewed, or Dawdle would
        // find a difference at each poll.
        fReady = IsReady();
        return;
    }
    // A difference in drive, disc ID or either text is enough to hand the drive over again. When
    // all agree, the disc is left as it is and only the display is refreshed.
    if (!(disc->GetDriver() == status.drive) || disc->GetDiscID() != status.discID ||
        disc->DescriptionHasChanged(status.description, status.discText)) {
        disc->SetDescription(status.description, status.discText);
        disc->SetDriver(status.drive);
    }
    UpdateDiscInfo();
    UpdateFillIndicator();
}

void CZ5UIControllerCopy::UpdateDiscInfo() {
    CZ5CopyPane* pane = GetCopyPane();
    CCopyDisc* disc = GetCopyDisc();
    if (pane && disc) {
        bool multisession = disc->IsMultisession();
        long sectors = disc->CalcDiscSize(true, true);
        TCFString line1, line2;
        disc->GetDataDescription(line1, line2, nullptr);
        bool writing = GetDoc()->IsWriting();
        fReady = !writing && GetDoc()->IsReadyToWrite();
        tDriveStatus status;
        GetDriveStatus(fDrives, fChosen, status);
        // A size below one sector means there is nothing to copy, and the pane says so. Only a
        // disc with content sets fDiscShown, which Dawdle needs for its automatic lookup.
        if (sectors < 1) {
            pane->SetInfoNoDisc();
        } else {
            pane->SetInfo(line1, line2, status.volume, writing, multisession, fReady, disc->IsAudioDisc());
            fDiscShown = true;
        }
    }
    // Stands outside the test, so the drawer follows even without a pane or a copy disc.
    UpdateFormatsDrawer();
}

void CZ5UIControllerCopy::DoEjectSourceDrive() {
    tDriveStatus status;
    GetDriveStatus(fDrives, fChosen, status);
    if (!status.drive.IsEmpty()) UCDDriverPool::Eject(status.drive);
}

// --- The CD titles

void CZ5UIControllerCopy::DoAddCDText(bool automatic) {
    CCopyDisc* disc = GetCopyDisc();
    if (!disc || disc->GetDiscID() == 0 || !disc->IsAudioDisc()) return;
    // Existing titles are kept, whether the call is automatic or not.
    if (UTitlePool::HasCustomTitles(disc->GetDiscID())) return;
    // An automatic call asks once for a disc in a row, while a call from the user always asks.
    if (!automatic || disc->GetDiscID() != fLastLookUp) DoCDDB();
}

void CZ5UIControllerCopy::DoCDDB() {
    RefreshContentsPane();
    CCopyDisc* disc = GetCopyDisc();
    if (!disc || disc->GetNumAudioTracks() < 1) return;
    unsigned long id = disc->GetDiscID();
    // Noted before the lookup, so that one that fails counts as well and idle time does not repeat
    // it for the same disc.
    fLastLookUp = id;
    OSErr err = UTitlePool::GetTitlesFromCDDB(id, disc->GetTocList());
    // Leaves the method on an error, before the disc's title and performer are touched.
    if (err != noErr) Fail(err);
    disc->SetCDTextInfo(kDiscTrack, kTitleKind, UTitlePool::GetDiscTitle(id));
    disc->SetCDTextInfo(kDiscTrack, kPerformerKind, UTitlePool::GetDiscArtist(id));
    // The drive list still has the disc text of the last poll; BuildDriveList asks the title pool
    // for it again at the next one.
    CheckDisc();
}
