#include "src/framework/core/CApplication.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/events/Events.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/threads/LXThread.h"
#include "carbon/drawing/Cursors.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/menus/Menus.h"
#include "carbon/processes/Sound.h"
#include "carbon/windows/Sheets.h"
#include "files/LaunchServices.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CACurs.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/core/CChore.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/core/CError.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/core/CTask.h"
#include "src/framework/views/CView.h"
#include "src/framework/windows/CWindow.h"
#include "src/framework/core/SystemInfo.h"

#include <algorithm>
#include <exception>


bool gInBackground = false;
OSType gSignature = kUnknownType;
SystemInfo gSystem;
CursHandle gIBeamCursor = nullptr;
RgnHandle gUtilRgn = nullptr;

namespace {

// Resources the program cannot report a failure without.
struct RequiredResource {
    ResType type;
    short id;
};
constexpr RequiredResource kRequiredResources[] = {
    {'STR ', 301}, {'STR#', 131}, {'STR#', 129}, {'ALRT', 128}, {'ALRT', 252}, {'ALRT', 251},
};

constexpr short kMenuStrings = 128;
constexpr short kUndoItem = 3;
constexpr short kRedoItem = 4;
constexpr short kUndoNames = 130;
constexpr short kMemoryNotes = 129;
constexpr short kReserveUsedNote = 1;
constexpr long kForeignExceptionMessage = 8;
constexpr long kHelpCommandBase = kHelpMenuCommandBase;
constexpr long kMaxHelpItems = 99;
constexpr long kNoLimit = 0x7FFFFFFF;
constexpr EventMask kAllButDiskEvents = 0xFF7F;
constexpr short kIBeamCursorID = 1;
constexpr short kWatchCursorID = 4;


// Set while the reserve itself is being reallocated, so that the allocation
// does not ask the grow zone again.
thread_local bool tInGrowZone = false;

// Keeps the handle being grown in place while the grow zone works, and puts
// its state back also when the grow zone raises.
class StGrowingHandleLock {
public:
    explicit StGrowingHandleLock(Handle h) : fHandle(h), fState(h ? HGetState(h) : 0) {
        if (fHandle) HLock(fHandle);
    }
    ~StGrowingHandleLock() {
        if (fHandle) HSetState(fHandle, fState);
    }

private:
    Handle fHandle;
    SInt8 fState;
};

long GrowZoneFunc(Size bytesNeeded) {
    if (!gApplication || tInGrowZone) return 0;
    StGrowingHandleLock lock(GZSaveHnd());
    return gApplication->GrowMemory(bytesNeeded);
}

} // namespace

// --- Construction

CApplication::CApplication() : CDirectorOwner(nullptr) {
    gApplication = this;
    gGopher = this;
    gSleepTime = 0;
    gInBackground = false;
    gSignature = kUnknownType;
    gDesktop = nullptr;
    gError = nullptr;
    gBartender = nullptr;
    InitCursor();
    fResourceFile = CurResFile();
    InstallActivationHandler();
}

// The directors go first: their windows leave the desktop as they go.
CApplication::~CApplication() {
    if (fActivationHandler) RemoveEventHandler(fActivationHandler);
    // Taken out first, as CDirectorOwner's destructor does.
    CPtrArray_CDirector* directors = fDirectors;
    fDirectors = nullptr;
    if (directors) directors->DisposeAll();
    for (CChore* chore : fUrgentChores)
        delete chore;
    fUrgentChores.clear();
    delete fLastTask;
    fLastTask = nullptr;
    delete fSwitchboard;
    fSwitchboard = nullptr;
    DeleteHelper(fBartenderMade, gBartender);
    DeleteHelper(fDesktopMade, gDesktop);
    DeleteHelper(fErrorMade, gError);
    if (gGopher == this) gGopher = nullptr;
    if (gApplication == this) {
        SetGrowZone(nullptr);
        gApplication = nullptr;
    }
    if (fReserve) DisposeHandle(fReserve);
}

namespace {

// The program came to the front (kind 1) or went behind (kind 2). The system
// goes on with its own handling.
OSStatus ActivationHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* application = static_cast<CApplication*>(userData);
    if (GetEventKind(event) == kEventAppActivated)
        application->Resume();
    else if (GetEventKind(event) == kEventAppDeactivated)
        application->Suspend();
    return eventNotHandledErr;
}

} // namespace

// Only what this application made goes with it, and the global is cleared
// only while it still names that object.
template <class Helper> void CApplication::DeleteHelper(Helper*& made, Helper*& global) {
    if (global == made) global = nullptr;
    delete made;
    made = nullptr;
}

void CApplication::InstallActivationHandler() {
    static const EventTypeSpec kinds[] = {{kEventClassApplication, kEventAppDeactivated},
                                          {kEventClassApplication, kEventAppActivated}};
    InstallEventHandler(GetApplicationEventTarget(), ActivationHandler, 2, kinds, this, &fActivationHandler);
}

void CApplication::IApplication(short /*extraMasters*/, long reserveSize, long creditLimit, long criticalBalance) {
    InitMemory(reserveSize, creditLimit, criticalBalance);
    InspectSystem();
    gIBeamCursor = GetCursor(kIBeamCursorID);
    gWatchCursor = GetCursor(kWatchCursorID);
    if (gIBeamCursor) HNoPurge(reinterpret_cast<Handle>(gIBeamCursor));
    if (gWatchCursor) HNoPurge(reinterpret_cast<Handle>(gWatchCursor));
    if (!gUtilRgn) gUtilRgn = FailNIL(NewRgn());
    MakeHelpers();
}

// This build has no Apple events yet; the desktop always draws into a port
// of its own.
void CApplication::InspectSystem() {
    gSystem = SystemInfo();
    gSystem.hasAppleEvents = false;
    gSystem.desktopHasOwnPort = true;
}

// --- Helpers

void CApplication::MakeHelpers() {
    for (const RequiredResource& required : kRequiredResources) {
        Handle resource = GetResource(required.type, required.id);
        if (!resource) FailNILResThrow();
        HNoPurge(resource);
    }
    MakeSwitchboard();
    MakeError();
    MakeDesktop();
    MakeClipboard();
    SetUpFileParameters();
    ForceClassReferences();
    SetUpMenus();
}

void CApplication::MakeSwitchboard() {
    fSwitchboard = new CSwitchboard();
    fSwitchboard->InitAppleEvents();
}

void CApplication::MakeError() {
    gError = fErrorMade = new CError();
}

void CApplication::MakeDesktop() {
    gDesktop = fDesktopMade = new CDesktop();
}

// The clipboard window is not part of this build; command 22 stays off.
void CApplication::MakeClipboard() {}

void CApplication::SetUpFileParameters() {
    fFileTypeCount = -1;
    fFileTypes.assign(1, kUnknownType);
}

void CApplication::SetUpMenus() {
    MakeBartender();
    gBartender->SetDimOption(1, kDimNone);
}

void CApplication::MakeBartender() {
    gBartender = fBartenderMade = new CBartender(1, 0, false);
}

// --- The event loop

void CApplication::Run() {
    while (fRunning)
        HandleForeignExceptions();
}

// An exception of some other kind than the program's own is shown as a
// generic failure, and the loop is entered again.
void CApplication::HandleForeignExceptions() {
    try {
        DoRun();
    } catch (const LException&) {
        throw;
    } catch (...) {
        TCFString message = GetErrorMsgText(paramErr, kForeignExceptionMessage);
        ErrorAlert(paramErr, &message);
        HiliteMenu(0);
    }
}

void CApplication::DoRun() {
    if (fPhase == kPhaseStarting) {
        try {
            if (!fSwitchboard) MakeHelpers();
            ShowSplashScreen();
            Preload();
            fRunning = true;
        } catch (const LException& e) {
            ErrorAlert(e);
            HiliteMenu(0);
        }
    }
    fPhase = kPhaseRunning;
    while (fRunning) {
        try {
            Process1Event();
        } catch (const LException& e) {
            ErrorAlert(e);
            HiliteMenu(0);
        }
    }
    fPhase = kPhaseStopped;
}

void CApplication::Preload() {
    StartUpAction(0);
}

void CApplication::StartUpAction(short preloadCount) {
    FlushEvents(kAllButDiskEvents, 0);
    if (!gSystem.hasAppleEvents && preloadCount == 0 && fStartupNew && gGopher) gGopher->DoCommand(2);
}

// Before the helpers exist (a write run from a test, say) a pass only lets
// time and the periodicals pass; events stay queued for whoever reads them.
void CApplication::Process1Event() {
    if (LXThread::GetCurrentThread()) LXThreadYield();
    bool systemWindowBefore = SystemWindowInFront();
    if (fSwitchboard)
        fSwitchboard->ProcessEvent();
    else
        AwaitWithoutSwitchboard();
    SetCriticalOperation(false);
    if (fUrgentChoresPending) DoUrgentChores();
    if (SystemWindowInFront()) {
        gSleepTime = 0;
        if (!systemWindowBefore) SwitchToDA();
    } else if (systemWindowBefore) {
        SwitchFromDA();
    }
    CView::ForceNextPrepare();
}

void CApplication::AwaitWithoutSwitchboard() {
    EventRecord event{};
    if (!EventAvail(everyEvent, &event) && gSleepTime > 0) {
        LXThreadSleep(int(gSleepTime * 1000 / 60));
        EventAvail(everyEvent, &event);
    }
    LPeriodical::DevoteTimeToRepeaters(event);
    if (event.what == nullEvent) LPeriodical::DevoteTimeToIdlers(event);
}

// Each chore leaves the list before it runs, so one it assigns runs in this
// pass too; a chore that throws is deleted all the same, and the rest wait
// for the next pass.
void CApplication::DoUrgentChores() {
    while (!fUrgentChores.empty()) {
        CChore* chore = fUrgentChores.front();
        fUrgentChores.erase(fUrgentChores.begin());
        long sleep = kNoLimit;
        try {
            chore->Perform(&sleep);
        } catch (...) {
            delete chore;
            throw;
        }
        delete chore;
    }
    fUrgentChoresPending = false;
}

void CApplication::Idle(EventRecord*) {
    RefillReserve();
    long sleep = std::min(cMaxSleepTime, AskChainToDawdle());
    if (!fIdleChores.empty()) DoChores(&sleep);
    gSleepTime = sleep;
}

long CApplication::AskChainToDawdle() {
    long sleep = kNoLimit;
    for (CBureaucrat* member = gGopher; member; member = member->GetSupervisor()) {
        long asked = kNoLimit;
        member->Dawdle(&asked);
        sleep = std::min(sleep, asked);
    }
    return sleep;
}

// A chore cancelled during the walk leaves an empty place, taken out after
// it, so the walk never skips the chore behind it.
void CApplication::DoChores(long* maxSleep) {
    ++fChoreWalks;
    try {
        for (size_t i = 0; i < fIdleChores.size(); ++i) {
            if (!fIdleChores[i]) continue;
            long sleep = kNoLimit;
            fIdleChores[i]->Perform(&sleep);
            *maxSleep = std::min(*maxSleep, sleep);
        }
    } catch (...) {
        EndChoreWalk();
        throw;
    }
    EndChoreWalk();
}

void CApplication::EndChoreWalk() {
    if (--fChoreWalks > 0) return;
    fIdleChores.erase(std::remove(fIdleChores.begin(), fIdleChores.end(), nullptr), fIdleChores.end());
}

// The heap cannot tell its largest free block, so the reserve is simply
// taken whole again when that succeeds, and the part left is kept otherwise.
void CApplication::RefillReserve() {
    if (!fReserveUsed) return;
    if (RegrowReserve()) {
        fReserveUsed = false;
        fLowMemoryWarned = false;
        MemoryReplenished();
        return;
    }
    if (!fLowMemoryWarned) {
        fLowMemoryWarned = true;
        if (gError) gError->PostAlert(kMemoryNotes, kReserveUsedNote);
    }
}

bool CApplication::RegrowReserve() {
    std::lock_guard<std::mutex> lock(fReserveLock);
    tInGrowZone = true;
    Handle full = NewHandle(fReserveSize);
    tInGrowZone = false;
    if (!full) return false;
    if (fReserve) DisposeHandle(fReserve);
    fReserve = full;
    fReserveNow = fReserveSize;
    return true;
}

[[noreturn]] void CApplication::JumpToEventLoop() {
    LException::Throw(kSilentErr);
}

bool CApplication::SystemWindowInFront() {
    WindowRef front = FrontWindow();
    return front && GetWindowKind(front) < 0;
}

void CApplication::SwitchToDA() {
    Suspend();
}

void CApplication::SwitchFromDA() {
    Resume();
}

void CApplication::Suspend() {
    if (gInBackground) return;
    CDirectorOwner::Suspend();
    gInBackground = true;
    BecomeGopher(true);
}

void CApplication::Resume() {
    CView::ForceNextPrepare();
    if (!gInBackground || SystemWindowInFront()) return;
    gInBackground = false;
    CDirectorOwner::Resume();
}

// --- Quitting

bool CApplication::Quit() {
    if (CWindow* sheet = gDesktop ? gDesktop->GetTopSheetWindow() : nullptr) {
        sheet->Select();
        SysBeep(3);
        return false;
    }
    fRunning = false;
    while (CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr) {
        CDirector* director = top->GetDirector();
        // A window that stays on top after its director agreed to go would
        // be asked forever: it counts as a refusal.
        if (!director || !director->Quit() || (gDesktop && gDesktop->GetTopWindow() == top)) {
            fRunning = true;
            break;
        }
    }
    return !fRunning;
}

// --- Commands and menus

bool CApplication::Factoring() {
    if (!gSystem.hasAppleEvents) return false;
    return fFactoringMode == 2 || (fFactoringMode == 1 && fRecording);
}

void CApplication::DoCommand(long command) {
    if (command >= kHelpCommandBase && command <= kHelpCommandBase + kMaxHelpItems) {
        HandleHelpMenuItem(short(command - kHelpCommandBase));
        return;
    }
    switch (command) {
    case kQuitCommand:
        Quit();
        break;
    case kNewCommand:
        if (gWatchCursor) SetCursor(*gWatchCursor);
        CreateDocument();
        break;
    case kUndoCommand:
        UndoLastTask();
        break;
    default:
        break; // the top of the chain: nobody else would take it
    }
}

void CApplication::UndoLastTask() {
    if (SystemWindowInFront() || !fLastTask) return;
    if (fLastTaskUndone)
        fLastTask->Redo();
    else
        fLastTask->Undo();
    if (gGopher) gGopher->ToggleChanged();
    fLastTaskUndone = !fLastTaskUndone;
}

bool CApplication::ModalWindowUp() const {
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    return top && top->IsModal() && !top->IsSheet();
}

void CApplication::UpdateMenus() {
    if (!gBartender) return;
    gBartender->EnableCmd(kQuitCommand);
    if (gInBackground) {
        for (long command : {4L, 16L, 18L, 19L, 20L, 21L})
            gBartender->EnableCmd(command);
    }
    if (!ReserveUsed() && !ModalWindowUp()) gBartender->EnableCmd(kNewCommand);
    gBartender->SetCmdText(kUndoCommand, TCFString(kMenuStrings, kUndoItem));
    if (fLastTask && gGopher && gGopher->IsTaskWindowInFront()) {
        gBartender->EnableCmd(kUndoCommand);
        UpdateUndo();
    }
}

void CApplication::UpdateUndo() {
    if (!gBartender) return;
    TCFString text(kMenuStrings, fLastTaskUndone ? kRedoItem : kUndoItem);
    if (gInBackground || !fLastTask) text = TCFString(kMenuStrings, kUndoItem);
    else text = text + TCFString(kUndoNames, fLastTask->GetNameIndex());
    gBartender->SetCmdText(kUndoCommand, text);
}

void CApplication::NotifyClean(CTask* task) {
    if (fLastTask && fLastTask != task) delete fLastTask;
    fLastTask = task;
    fLastTaskUndone = false;
}

void CApplication::AddDirector(CDirector* director) {
    CDirectorOwner::AddDirector(director);
    fLastDirectorAdded = director;
}

// --- Help menu

void CApplication::SetUpHelpMenu(short menuID, short listID) {
    fHelpListID = listID;
    MenuRef ours = GetMenu(menuID);
    if (!ours) LException::Throw(kNilObjectErr);
    MenuRef help = nullptr;
    MenuItemIndex firstCustom = 0;
    if (HMGetHelpMenu(&help, &firstCustom) == noErr && help) {
        fHelpItemsBefore = short(CountMenuItems(help));
        for (UInt16 item = 1; item <= CountMenuItems(ours); ++item)
            CopyMenuItem(ours, item, help);
    }
    DisposeMenu(ours);
    InvalMenuBar();
}

void CApplication::CopyMenuItem(MenuRef from, UInt16 item, MenuRef to) {
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(from, item, &text);
    MenuItemIndex added = 0;
    AppendMenuItemTextWithCFString(to, text, 0, 0, &added);
    if (text) CFRelease(text);
    SInt16 icon = 0, style = 0;
    CharParameter mark = 0, key = 0;
    GetItemIcon(from, item, &icon);
    GetItemMark(from, item, &mark);
    GetItemCmd(from, item, &key);
    GetItemStyle(from, item, &style);
    SetItemIcon(to, added, icon);
    SetItemMark(to, added, mark);
    SetItemCmd(to, added, key);
    SetItemStyle(to, added, style);
}

// Our items follow the system's own; the first of ours reads the list's
// first entry. An entry "#n" is command n, any other a web address.
void CApplication::HandleHelpMenuItem(short item) {
    short entry = short(item - fHelpItemsBefore);
    if (entry < 1 || fHelpListID == 0) return;
    TCFString text(fHelpListID, entry);
    if (text.IsEmpty()) return;
    if (text.HasPrefix(TCFString("#"), false)) {
        DoCommand(text.Substring(1, text.Length() - 1).ToLong());
        return;
    }
    CFURLRef url = CFURLCreateWithString(nullptr, text.StringRef(), nullptr);
    if (!url) return;
    OSStatus status = LSOpenCFURLRef(url, nullptr);
    CFRelease(url);
    FailOSErr(status);
}

// --- Chores

void CApplication::AssignIdleChore(CChore* chore) {
    fIdleChores.push_back(chore);
    gSleepTime = 0;
}

void CApplication::CancelIdleChore(CChore* chore) {
    auto it = std::find(fIdleChores.begin(), fIdleChores.end(), chore);
    if (it == fIdleChores.end()) return;
    if (fChoreWalks > 0)
        *it = nullptr;
    else
        fIdleChores.erase(it);
}

void CApplication::AssignUrgentChore(CChore* chore) {
    fUrgentChores.push_back(chore);
    fUrgentChoresPending = true;
}

// --- Memory
void CApplication::InitMemory(long reserveSize, long creditLimit, long criticalBalance) {
    SetGrowZone(GrowZoneFunc);
    fReserveSize = reserveSize;
    fCreditLimit = creditLimit;
    fCriticalBalance = criticalBalance;
    fReserveUsed = false;
    fMayFail = false;
    fCriticalOperation = false;
    fReserve = NewHandle(reserveSize);
    if (!fReserve) OutOfMemory(reserveSize);
    fReserveNow = reserveSize;
}

long CApplication::ReserveSize() const {
    std::lock_guard<std::mutex> lock(fReserveLock);
    return fReserveNow;
}

long CApplication::GrowMemory(long bytesNeeded) {
    MemoryShortage(bytesNeeded);
    // The heap asks only once it has refused the request, and cannot tell
    // its largest free block: the whole request counts as missing.
    long shortfall = std::max(bytesNeeded, 1L);
    if (GiveUpReserve(shortfall)) {
        gSleepTime = 0;
        return 1;
    }
    if (fMayFail) return 0;
    OutOfMemory(bytesNeeded);
    return 0;
}

bool CApplication::GiveUpReserve(long shortfall) {
    std::lock_guard<std::mutex> lock(fReserveLock);
    if (!fReserve) return false;
    long newSize = fReserveNow - shortfall;
    long floor = fCriticalOperation ? fCriticalBalance : fCreditLimit;
    if (newSize < floor && (fMayFail || newSize < 0)) return false;
    ShrinkReserve(newSize);
    fReserveUsed = true;
    return true;
}

// Handles keep their room when they shrink, so the reserve is given back to
// the heap whole and a smaller one taken in its place.
void CApplication::ShrinkReserve(long newSize) {
    tInGrowZone = true;
    DisposeHandle(fReserve);
    fReserve = newSize > 0 ? NewHandle(newSize) : nullptr;
    tInGrowZone = false;
    fReserveNow = fReserve ? newSize : 0;
}

void CApplication::OutOfMemory(long /*bytesNeeded*/) {
    Failure(memFullErr, 0);
}
