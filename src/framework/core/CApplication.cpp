/*
 * Runs the program from startup to quitting and stands at the top of its chain of command.
 * IApplication sets up memory, cursors and helpers; Run then enters DoRun, which handles one event
 * at a time through the switchboard. Menu commands end in DoCommand and Apple events in
 * DoAppleEvent, and both lead to the same opening, creating and quitting methods. Work that cannot
 * be done at once is left in flags and lists, such as a pending quit or chores, which the loop
 * looks at between events. A memory reserve, shrunk by the grow zone and refilled in idle time,
 * backs failing allocations.
 */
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
#include "src/foundation/system/CPreferences.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/core/CChore.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/core/CError.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/core/CTask.h"
#include "src/framework/views/CView.h"
#include "src/framework/windows/CWindow.h"
#include "src/framework/core/SystemInfo.h"
#include "src/framework/documents/CDocument.h"
#include "src/framework/navigation/LFileTypeList.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CProperty.h"
#include "src/framework/scripting/CWatchDesc.h"
#include "appleevents/AEDataModel.h"
#include "appleevents/AppleEvents.h"
#include "base/Endian.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/processes/ProcessInformation.h"
#include "src/foundation/collections/CArray.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>


// Flipped by Suspend and Resume, which also use it to ignore a repeated call.
bool gInBackground = false;
// In ticks, sixty to the second, so idle sleep is capped at ten seconds.
long CApplication::cMaxSleepTime = 600;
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
// Help commands run from the base to the base + 99; DoCommand subtracts the base to get the menu
// item.
constexpr long kMaxHelpItems = 99;
constexpr long kNoLimit = 0x7FFFFFFF;
// All mask bits but 0x0080, the one for disk insertion.
constexpr EventMask kAllButDiskEvents = 0xFF7F;
constexpr short kIBeamCursorID = 1;
constexpr short kWatchCursorID = 4;

// Scripting: event classes and ids the application answers itself, its
// properties and the resources it reads for them.
constexpr AEEventClass kScriptingClass = 'ascr';
constexpr AEEventID kGetDictionary = 'gdte';
constexpr AEEventID kShowPreferences = 'pref';
constexpr AEEventID kRecordingOn = 'rec1';
constexpr AEEventID kRecordingOff = 'rec0';
constexpr AEEventID kActivate = 'actv';
constexpr DescType kFrontmost = 'pisf';
constexpr DescType kName = 'pnam';
constexpr DescType kVersion = 'vers';
constexpr DescType kClipboard = 'pcli';
constexpr DescType kInsertionPoint = 'pins';
constexpr DescType kUserSelection = 'pusl';
constexpr ResType kDictionaryType = 'aete';
constexpr short kDictionaryID = 0;
// An 'aete' begins with two version bytes; the language and script words follow them.
constexpr long kDictionaryLanguageOffset = 2;
constexpr ResType kVersionType = 'vers';
constexpr short kVersionID = 1;
constexpr long kQuitRefusedMessage = 7;
constexpr long kForeverTicks = 0x7FFFFFFF;


// Set while the reserve itself is being reallocated, so that the allocation
// does not ask the grow zone again.
thread_local bool tInGrowZone = false;

// Keeps the handle being grown in place while the grow zone works, and puts
// its state back also when the grow zone raises.
class StGrowingHandleLock {
public:
    // A null handle is allowed, since the heap may be making a new block rather than growing one.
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

// An answer of 0 tells the heap that nothing was freed, so the request fails; any other answer
// makes it try again.
long GrowZoneFunc(Size bytesNeeded) {
    if (!gApplication || tInGrowZone) return 0;
    StGrowingHandleLock lock(GZSaveHnd());
    return gApplication->GrowMemory(bytesNeeded);
}

} // namespace

// --- Construction

CApplication::CApplication() : CDirectorOwner(nullptr), CAppleEventObject(false) {
    gApplication = this;
    gGopher = this;
    gSleepTime = 0;
    gInBackground = false;
    gSignature = kUnknownType;
    gDesktop = nullptr;
    gClipboard = nullptr;
    // The helper globals stay null until MakeHelpers runs, which is why so many methods here test
    // them first.
    gError = nullptr;
    gBartender = nullptr;
    InitCursor();
    // Remembered so that DoGetAETEEvent can look for the dictionary in this file, whichever file
    // is current by then.
    fResourceFile = CurResFile();
    InstallActivationHandler();
    SetApplicationObject(this);
    SetEventPackager(PackageThroughApplication);
}

// The directors go first: their windows leave the desktop as they go.
CApplication::~CApplication() {
    // The handler carries this object as its data, so it goes before anything it could reach.
    if (fActivationHandler) RemoveEventHandler(fActivationHandler);
    // Taken out first, as CDirectorOwner's destructor does.
    CPtrArray_CDirector* directors = fDirectors;
    fDirectors = nullptr;
    if (directors) directors->DisposeAll();
    // Urgent chores belong to the application and are deleted with it. Idle chores are not deleted
    // here.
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
    // Another application object may have taken the global over; then its grow zone and cursors
    // are left alone.
    if (gApplication == this) {
        SetGrowZone(nullptr);
        gApplication = nullptr;
        // The cursors are resources of a file that may close after us.
        gIBeamCursor = nullptr;
        gWatchCursor = nullptr;
    }
    // Tested apart from gApplication, because this registration is set separately and may name
    // another object.
    if (GetApplicationObject() == this) {
        SetApplicationObject(nullptr);
        SetEventPackager(nullptr);
    }
    AEDisposeDesc(&fSelfPsnDesc);
    if (fReserve) DisposeHandle(fReserve);
}

namespace {

// The program came to the front (kind 1) or went behind (kind 2). The system
// goes on with its own handling.
OSStatus ActivationHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* application = static_cast<CApplication*>(userData);
    // Suspend and Resume ignore a state already reached, so a repeated notice does no harm.
    if (GetEventKind(event) == kEventAppActivated)
        application->Resume();
    else if (GetEventKind(event) == kEventAppDeactivated)
        application->Suspend();
    // Claiming the event as handled would keep the system from its own part of the switch.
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
    // Comes first, so that the allocations below already have the grow zone and the reserve behind
    // them.
    InitMemory(reserveSize, creditLimit, criticalBalance);
    InspectSystem();
    gIBeamCursor = GetCursor(kIBeamCursorID);
    gWatchCursor = GetCursor(kWatchCursorID);
    // The cursors are dereferenced later without being loaded again, so they must not be purged.
    if (gIBeamCursor) HNoPurge(reinterpret_cast<Handle>(gIBeamCursor));
    if (gWatchCursor) HNoPurge(reinterpret_cast<Handle>(gWatchCursor));
    if (!gUtilRgn) gUtilRgn = FailNIL(NewRgn());
    // Reads the flag that InspectSystem has just set.
    if (gSystem.hasAppleEvents) MakeSelfPsnDesc();
    MakeHelpers();
}

// Apple events are always there; the desktop always draws into a port of
// its own.
void CApplication::InspectSystem() {
    gSystem = SystemInfo();
    gSystem.hasAppleEvents = true;
    gSystem.desktopHasOwnPort = true;
}

void CApplication::MakeSelfPsnDesc() {
    // Releases what an earlier call made, so the method can run more than once.
    AEDisposeDesc(&fSelfPsnDesc);
    ProcessSerialNumber self{0, kCurrentProcess};
    FailOSErr(AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &fSelfPsnDesc));
}

// --- Helpers

void CApplication::MakeHelpers() {
    for (const RequiredResource& required : kRequiredResources) {
        Handle resource = GetResource(required.type, required.id);
        if (!resource) FailNILResThrow();
        // Loaded now and kept in memory, so that showing a memory error does not itself need to
        // load them.
        HNoPurge(resource);
    }
    // DoRun takes a switchboard as the sign that the helpers exist and calls MakeHelpers only
    // without one.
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
    // The global may later name another object; the member remembers the one made here, and that
    // is the one the destructor deletes.
    gError = fErrorMade = new CError();
}

void CApplication::MakeDesktop() {
    gDesktop = fDesktopMade = new CDesktop();
}

// The clipboard is one of the directors and goes with them.
void CApplication::MakeClipboard() {
    gClipboard = new CClipboard(true);
}

void CApplication::SetUpFileParameters() {
    // A count of -1 means no restriction: ChooseFile then offers an empty type list.
    fFileTypeCount = -1;
    fFileTypes.assign(1, kUnknownType);
}

void CApplication::SetUpMenus() {
    MakeBartender();
    // Needs the bartender made just above.
    gBartender->SetDimOption(1, kDimNone);
}

void CApplication::MakeBartender() {
    gBartender = fBartenderMade = new CBartender(1, 0, false);
}

// --- The event loop

void CApplication::Exit() {
    CPreferences::Flush();
}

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
        // A command that raised may have left its menu title highlighted.
        HiliteMenu(0);
    }
}

void CApplication::DoRun() {
    // An exception of a foreign kind during startup leaves the phase as it is, so the next entry
    // from Run goes through startup again.
    if (fPhase == kPhaseStarting) {
        try {
            if (!fSwitchboard) MakeHelpers();
            ShowSplashScreen();
            Preload();
            // Reached once the splash screen and Preload have succeeded; after a failure the alert
            // is shown and the flag keeps its earlier value.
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
            // Caught inside the loop, so a failed event costs that event alone and the next one is
            // handled as usual.
            ErrorAlert(e);
            HiliteMenu(0);
        }
        // Both flags can be raised while an event is being handled, so they are looked at after
        // it. Termination comes first and does not wait for modal loops; a deferred quit waits
        // until none is running.
        if (fTerminating)
            QuitForTermination();
        else if (fQuitPending && fModalRuns == 0)
            QuitAfterModalRuns();
    }
    fPhase = kPhaseStopped;
}

void CApplication::Terminate() {
    // A second signal has nothing more to do.
    if (fTerminating) return;
    fTerminating = true;
    // NthDocument answers null past the last document, which ends the walk. One changed document
    // is enough for the notice, so it is printed once however many there are.
    for (long index = 1; CDocument* document = NthDocument(index); ++index) {
        if (!document->GetChanged()) continue;
        std::fprintf(stderr, "kavor: ending on a signal; unsaved changes are not saved\n");
        std::fflush(stderr);
        break;
    }
    try {
        CancelRunningWork();
    } catch (...) {
        // Cancelling is best effort: the loops end all the same.
    }
}

// No director may keep the program: one that refuses to close, or fails to,
// is left to the process's end.
void CApplication::QuitForTermination() {
    // With this option set, closing does not stop to ask about unsaved changes.
    CDocument::SetSaveOption(kAENo);
    try {
        Quit();
    } catch (...) {
    }
    CDocument::SetSaveOption(kAEAsk);
    // Quit sets the flag back to true when a director refuses or raises, so it is cleared again
    // here to end the loop.
    fRunning = false;
}

void CApplication::Preload() {
    StartUpAction(0);
}

void CApplication::StartUpAction(short preloadCount) {
    FlushEvents(kAllButDiskEvents, 0);
    // With Apple events present, the first document comes from the open-application event in
    // DoAppleEvent instead; making one here too would give two.
    if (!gSystem.hasAppleEvents && preloadCount == 0 && fStartupNew && gGopher) gGopher->DoCommand(2);
}

// Before the helpers exist (a write run from a test, say) a pass only lets
// time and the periodicals pass; events stay queued for whoever reads them.
void CApplication::Process1Event() {
    // Gives other threads a turn; outside a thread there is nothing to yield from.
    if (LXThread::GetCurrentThread()) LXThreadYield();
    // Noted before the event and compared after it, since the event itself can bring a system
    // window to the front or take it away.
    bool systemWindowBefore = SystemWindowInFront();
    if (fSwitchboard)
        fSwitchboard->ProcessEvent();
    else
        AwaitWithoutSwitchboard();
    SetCriticalOperation(false);
    // Urgent chores run after the event that assigned them has finished, not in the middle of it.
    if (fUrgentChoresPending) DoUrgentChores();
    if (SystemWindowInFront()) {
        // While a system window is in front the loop does not sleep between events.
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
        // Ticks become milliseconds: 30 ticks are 30 * 1000 / 60 = 500.
        LXThreadSleep(int(gSleepTime * 1000 / 60));
        EventAvail(everyEvent, &event);
    }
    // EventAvail leaves the event in the queue, so passing it here does not use it up. Repeaters
    // get time on each pass, idlers on a pass without an event.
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
        // Perform wants a place for its answer, but an urgent chore runs once, so the value is not
        // used.
        long sleep = kNoLimit;
        try {
            chore->Perform(&sleep);
        } catch (...) {
            delete chore;
            throw;
        }
        delete chore;
    }
    // Not reached when a chore throws: the flag stays set, and the next pass goes on with the
    // rest.
    fUrgentChoresPending = false;
}

void CApplication::Idle(EventRecord*) {
    RefillReserve();
    // The shortest wish wins: with a cap of 600 and chain members asking for 60 and 20 the result
    // is 20, and an idle chore may bring it lower still.
    long sleep = std::min(cMaxSleepTime, AskChainToDawdle());
    if (!fIdleChores.empty()) DoChores(&sleep);
    gSleepTime = sleep;
}

long CApplication::AskChainToDawdle() {
    long sleep = kNoLimit;
    for (CBureaucrat* member = gGopher; member; member = member->GetSupervisor()) {
        // Each member starts from no limit, so one that leaves the value alone does not shorten
        // the sleep.
        long asked = kNoLimit;
        member->Dawdle(&asked);
        sleep = std::min(sleep, asked);
    }
    return sleep;
}

// A chore cancelled during the walk leaves an empty place, taken out after
// it, so the walk never skips the chore behind it.
void CApplication::DoChores(long* maxSleep) {
    // A count rather than a flag, because a chore can run code that starts another walk inside
    // this one.
    ++fChoreWalks;
    try {
        // The size is read again on each round, so a chore added during the walk still gets its
        // turn in it. An index stays good when the vector moves its storage; an iterator would
        // not.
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
    // Only the outermost walk closes the gaps; doing it in an inner one would shift the places the
    // outer one is counting through.
    if (--fChoreWalks > 0) return;
    fIdleChores.erase(std::remove(fIdleChores.begin(), fIdleChores.end(), nullptr), fIdleChores.end());
}

// The heap cannot tell its largest free block, so the reserve is simply
// taken whole again when that succeeds, and the part left is kept otherwise.
void CApplication::RefillReserve() {
    // Set by GiveUpReserve; without it the reserve is whole and idle time costs nothing here.
    if (!fReserveUsed) return;
    if (RegrowReserve()) {
        fReserveUsed = false;
        fLowMemoryWarned = false;
        MemoryReplenished();
        return;
    }
    // One alert for each shortage: the flag is cleared again when the reserve has been refilled.
    if (!fLowMemoryWarned) {
        fLowMemoryWarned = true;
        if (gError) gError->PostAlert(kMemoryNotes, kReserveUsedNote);
    }
}

bool CApplication::RegrowReserve() {
    std::lock_guard<std::mutex> lock(fReserveLock);
    // Keeps GrowZoneFunc from answering if this allocation runs short. Otherwise GiveUpReserve
    // would be entered on this thread and would wait for the lock already held here.
    tInGrowZone = true;
    Handle full = NewHandle(fReserveSize);
    tInGrowZone = false;
    if (!full) return false;
    // The old part is let go only after the new block exists, so a failed attempt loses nothing.
    if (fReserve) DisposeHandle(fReserve);
    fReserve = full;
    fReserveNow = fReserveSize;
    return true;
}

[[noreturn]] void CApplication::JumpToEventLoop() {
    // Unwinds to the nearest handler; during event handling that is the catch in DoRun, which goes
    // on with the next event.
    LException::Throw(kSilentErr);
}

bool CApplication::SystemWindowInFront() {
    WindowRef front = FrontWindow();
    // A negative window kind marks a window owned by the system side, not by the program.
    return front && GetWindowKind(front) < 0;
}

void CApplication::SwitchToDA() {
    Suspend();
}

void CApplication::SwitchFromDA() {
    Resume();
}

void CApplication::Suspend() {
    // Both the activation event and SwitchToDA lead here, so the second call must do nothing.
    if (gInBackground) return;
    CDirectorOwner::Suspend();
    // Set after the directors have been suspended, so they still find the program in front while
    // they react. Resume does the reverse and clears it first.
    gInBackground = true;
    BecomeGopher(true);
}

void CApplication::Resume() {
    CView::ForceNextPrepare();
    // With a system window still in front the program stays suspended; Process1Event calls again
    // through SwitchFromDA once that window is gone.
    if (!gInBackground || SystemWindowInFront()) return;
    gInBackground = false;
    CDirectorOwner::Resume();
}

// --- Quitting

bool CApplication::Quit() {
    // A sheet must be answered first: it is brought forward and the quit is refused without asking
    // any director.
    if (CWindow* sheet = gDesktop ? gDesktop->GetTopSheetWindow() : nullptr) {
        sheet->Select();
        SysBeep(3);
        return false;
    }
    // Cleared before asking, so the loop ends if all windows go; a refusal or an exception sets it
    // back.
    fRunning = false;
    try {
        // Asks the director of the top window, then looks again, since a director that closes may
        // take several windows along.
        while (CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr) {
            CDirector* director = top->GetDirector();
            // A window that stays on top after its director agreed to go
            // would be asked forever: it counts as a refusal.
            if (!director || !director->Quit() || (gDesktop && gDesktop->GetTopWindow() == top)) {
                fRunning = true;
                break;
            }
        }
    } catch (...) {
        // A director that failed to close (a script that may not ask about
        // a changed document, say) keeps the program running.
        fRunning = true;
        throw;
    }
    return !fRunning;
}

// --- Commands and menus

bool CApplication::Factoring() {
    // While an event is being handled a command acts directly; sending another event from here
    // would have the work done through a second one.
    if (!gSystem.hasAppleEvents || CAppleEvent::currentEvent) return false;
    // Mode 2 sends events at all times, mode 1 just while a recorder is listening.
    return fFactoringMode == 2 || (fFactoringMode == 1 && fRecording);
}

void CApplication::DoCommand(long command) {
    // Taken out before the switch because it is a range: base + 3 becomes help item 3.
    if (command >= kHelpCommandBase && command <= kHelpCommandBase + kMaxHelpItems) {
        HandleHelpMenuItem(short(command - kHelpCommandBase));
        return;
    }
    switch (command) {
    case kQuitCommand:
        // When factoring, the command goes out as an event to the program itself and returns
        // through DoAppleEvent, where a recorder can see it. Otherwise it acts at once.
        if (Factoring())
            SendAEQuit(kAEAsk);
        else
            Quit();
        break;
    case kNewCommand:
        if (gWatchCursor) SetCursor(*gWatchCursor);
        if (Factoring())
            SendCreateElementToThis(kDocumentClass);
        else
            CreateDocument();
        break;
    case kOpenCommand:
        OpenChosenFile();
        break;
    case kUndoCommand:
        UndoLastTask();
        break;
    case kToggleClipboardCommand:
        if (gClipboard) gClipboard->Toggle();
        break;
    default:
        break; // the top of the chain: nobody else would take it
    }
}

bool CApplication::ChooseFile(TFSSpec& spec) {
    // During an event that may not interact with the user this raises, so no dialog appears.
    RequestInteraction(true);
    // A count of -1 offers every type: an empty list.
    std::vector<OSType> offered;
    // The count is held to the entries present, so a count of 5 with 3 types offers 3.
    if (fFileTypeCount > 0)
        offered.assign(fFileTypes.begin(),
                       fFileTypes.begin() + std::min<long>(fFileTypeCount, long(fFileTypes.size())));
    LFileTypeList types(std::move(offered));
    return UNavigation::AskOpenOneFile(spec, types, kOpenDialogFlags);
}

// With a script recorder listening, the document opened records its own open
// event, which must not open the file a second time.
void CApplication::OpenChosenFile() {
    TFSSpec spec;
    if (!ChooseFile(spec)) return;
    if (gWatchCursor) SetCursor(*gWatchCursor);
    // Read before the document is opened, so that opening cannot change the answer.
    bool factoring = Factoring();
    // Cleared so that what is found afterwards was added by this opening; when nothing is added,
    // the cast below gives null.
    fLastDirectorAdded = nullptr;
    OpenDocument(spec);
    if (auto* document = dynamic_cast<CDocument*>(fLastDirectorAdded); document && factoring)
        document->SendOpen(kAENeverInteract | kAEDontExecute);
}

void CApplication::UndoLastTask() {
    if (SystemWindowInFront() || !fLastTask) return;
    // One task is kept, and the flag tells which way it goes next, so the same command alternates
    // between undo and redo.
    if (fLastTaskUndone)
        fLastTask->Redo();
    else
        fLastTask->Undo();
    if (gGopher) gGopher->ToggleChanged();
    fLastTaskUndone = !fLastTaskUndone;
}

bool CApplication::ModalWindowUp() const {
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    // A sheet blocks its own window rather than the whole program, so it does not count.
    return top && top->IsModal() && !top->IsSheet();
}

void CApplication::UpdateMenus() {
    if (!gBartender) return;
    gBartender->EnableCmd(kQuitCommand);
    if (gInBackground) {
        for (long command : {4L, 16L, 18L, 19L, 20L, 21L})
            gBartender->EnableCmd(command);
    } else if (!ModalWindowUp()) {
        gBartender->EnableCmd(kToggleClipboardCommand);
    }
    // New and Open need memory, so they stay off while part of the reserve is spent.
    if (!ReserveUsed() && !ModalWindowUp()) {
        gBartender->EnableCmd(kNewCommand);
        gBartender->EnableCmd(kOpenCommand);
    }
    // Puts the plain text back first; without a task to undo, the last task's name would otherwise
    // remain in the item.
    gBartender->SetCmdText(kUndoCommand, TCFString(kMenuStrings, kUndoItem));
    if (fLastTask && gGopher && gGopher->IsTaskWindowInFront()) {
        gBartender->EnableCmd(kUndoCommand);
        UpdateUndo();
    }
}

void CApplication::UpdateUndo() {
    if (!gBartender) return;
    // The verb and the task's name come from two string lists: after an undo the verb is the redo
    // text. In the background or without a task the plain undo text stands alone.
    TCFString text(kMenuStrings, fLastTaskUndone ? kRedoItem : kUndoItem);
    if (gInBackground || !fLastTask) text = TCFString(kMenuStrings, kUndoItem);
    else text = text + TCFString(kUndoNames, fLastTask->GetNameIndex());
    gBartender->SetCmdText(kUndoCommand, text);
}

void CApplication::NotifyClean(CTask* task) {
    // The application owns the last task, so taking a new one deletes the one before. The same
    // task may be handed in again and must then survive.
    if (fLastTask && fLastTask != task) delete fLastTask;
    fLastTask = task;
    fLastTaskUndone = false;
}

void CApplication::AddDirector(CDirector* director) {
    CDirectorOwner::AddDirector(director);
    // Lets a caller learn which director an opening or creating hook made, since those hooks
    // return nothing here.
    fLastDirectorAdded = director;
}

void CApplication::RemoveDirector(CDirector* director) {
    CDirectorOwner::RemoveDirector(director);
    // Without this the pointer would go on naming a director that has left and may be deleted.
    if (fLastDirectorAdded == director) fLastDirectorAdded = nullptr;
}

// --- Help menu

void CApplication::SetUpHelpMenu(short menuID, short listID) {
    fHelpListID = listID;
    MenuRef ours = GetMenu(menuID);
    if (!ours) LException::Throw(kNilObjectErr);
    MenuRef help = nullptr;
    MenuItemIndex firstCustom = 0;
    if (HMGetHelpMenu(&help, &firstCustom) == noErr && help) {
        // Counted before ours are appended; HandleHelpMenuItem subtracts it to find the entry.
        fHelpItemsBefore = short(CountMenuItems(help));
        for (UInt16 item = 1; item <= CountMenuItems(ours); ++item)
            CopyMenuItem(ours, item, help);
    }
    // The items were copied, so the source menu can go whether or not a help menu was found.
    DisposeMenu(ours);
    InvalMenuBar();
}

void CApplication::CopyMenuItem(MenuRef from, UInt16 item, MenuRef to) {
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(from, item, &text);
    MenuItemIndex added = 0;
    // Gives back the new item's index in the target menu, which the setters below need; it differs
    // from the index in the source.
    AppendMenuItemTextWithCFString(to, text, 0, 0, &added);
    // Balances the copy call above, which may have left text null.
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
    // With 2 system items in front, menu item 3 is entry 1; item 2 gives 0 and is ignored.
    short entry = short(item - fHelpItemsBefore);
    if (entry < 1 || fHelpListID == 0) return;
    TCFString text(fHelpListID, entry);
    if (text.IsEmpty()) return;
    if (text.HasPrefix(TCFString("#"), false)) {
        DoCommand(text.Substring(1, text.Length() - 1).ToLong());
        return;
    }
    CFURLRef url = CFURLCreateWithString(nullptr, text.StringRef(), nullptr);
    // Text that cannot be parsed as an address is passed over without an error.
    if (!url) return;
    OSStatus status = LSOpenCFURLRef(url, nullptr);
    // Released before the status is checked, because the check may raise.
    CFRelease(url);
    FailOSErr(status);
}

// --- Chores

void CApplication::AssignIdleChore(CChore* chore) {
    fIdleChores.push_back(chore);
    // Lets the next pass come at once instead of after the sleep set earlier.
    gSleepTime = 0;
}

void CApplication::CancelIdleChore(CChore* chore) {
    auto it = std::find(fIdleChores.begin(), fIdleChores.end(), chore);
    if (it == fIdleChores.end()) return;
    // During a walk the place is emptied, not removed. The chore itself is not deleted, so it
    // stays with whoever assigned it.
    if (fChoreWalks > 0)
        *it = nullptr;
    else
        fIdleChores.erase(it);
}

void CApplication::AssignUrgentChore(CChore* chore) {
    fUrgentChores.push_back(chore);
    // The list is looked at only when this flag is set, so adding a chore without it would leave
    // the chore waiting.
    fUrgentChoresPending = true;
}

// --- Memory
void CApplication::InitMemory(long reserveSize, long creditLimit, long criticalBalance) {
    // Installed before the reserve is allocated. A request failing then finds no reserve to give
    // up and ends in OutOfMemory.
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
    // The size can change on another thread while the reserve shrinks or is refilled, so it is
    // read under the same lock.
    std::lock_guard<std::mutex> lock(fReserveLock);
    return fReserveNow;
}

long CApplication::GrowMemory(long bytesNeeded) {
    MemoryShortage(bytesNeeded);
    // The heap asks only once it has refused the request, and cannot tell
    // its largest free block: the whole request counts as missing.
    long shortfall = std::max(bytesNeeded, 1L);
    if (GiveUpReserve(shortfall)) {
        // Brings the next idle time sooner, where RefillReserve tries to make the reserve whole
        // again.
        gSleepTime = 0;
        return 1;
    }
    // Code that has said it can cope gets a plain failed allocation; all other code gets an
    // exception.
    if (fMayFail) return 0;
    OutOfMemory(bytesNeeded);
    return 0;
}

bool CApplication::GiveUpReserve(long shortfall) {
    std::lock_guard<std::mutex> lock(fReserveLock);
    if (!fReserve) return false;
    long newSize = fReserveNow - shortfall;
    long floor = fCriticalOperation ? fCriticalBalance : fCreditLimit;
    // From a reserve of 100000, a shortfall of 30000 leaves 70000. Against a floor of 80000 that
    // is refused when the caller may fail, but granted when it may not, since the alternative is
    // an exception. A result below zero is refused either way.
    if (newSize < floor && (fMayFail || newSize < 0)) return false;
    ShrinkReserve(newSize);
    fReserveUsed = true;
    return true;
}

// Handles keep their room when they shrink, so the reserve is given back to
// the heap whole and a smaller one taken in its place.
void CApplication::ShrinkReserve(long newSize) {
    // The caller holds the reserve lock, so the grow zone must not be entered again on this thread
    // while the smaller block is taken.
    tInGrowZone = true;
    DisposeHandle(fReserve);
    fReserve = newSize > 0 ? NewHandle(newSize) : nullptr;
    tInGrowZone = false;
    // If the smaller block could not be had, the reserve counts as empty, so the number matches
    // what is really held.
    fReserveNow = fReserve ? newSize : 0;
}

void CApplication::OutOfMemory(long /*bytesNeeded*/) {
    Failure(memFullErr, 0);
}

// --- Scripting

CAppleEvent* CApplication::PackageThroughApplication(const AppleEvent* event, AppleEvent* reply, long refCon) {
    // Events can arrive while no application object exists; they are then wrapped in the plain
    // class.
    if (!gApplication) return new CAppleEvent(event, reply, refCon);
    return gApplication->PackageAppleEvent(event, reply, refCon);
}

CAppleEvent* CApplication::PackageAppleEvent(const AppleEvent* event, AppleEvent* reply, long refCon) {
    return new CAppleEvent(event, reply, refCon);
}

void CApplication::DoAppleEvent(CAppleEvent* event, AEDesc* result) {
    AEEventClass eventClass = event->GetEventClass();
    AEEventID eventID = event->GetEventID();
    if (eventClass == kCoreEventClass) {
        switch (eventID) {
        case kAEOpenApplication:
            // Fails the event if it carries a required parameter that nobody has read.
            event->FailMoreRequiredParams();
            if (fStartupNew && gGopher) gGopher->DoCommand(kNewCommand);
            return;
        case kAEOpenDocuments:
        case kAEPrintDocuments:
            FailEventIfBusy(event);
            DoOpenOrPrintDocEvent(event);
            return;
        case kShowPreferences:
            FailEventIfBusy(event);
            DoShowPreferencesEvent(event);
            return;
        case kAEQuitApplication:
            // Comes before the busy test, which would refuse the quit because of the modal window.
            if (fModalRuns > 0) return DeferQuitApplicationEvent(event);
            FailEventIfBusy(event);
            DoQuitApplicationEvent(event);
            return;
        case kAEReopenApplication:
            DoReopenApplicationEvent(event);
            return;
        case kRecordingOn:
            // Factoring reads this in mode 1.
            fRecording = true;
            return;
        case kRecordingOff:
            fRecording = false;
            return;
        default:
            break;
        }
    } else if (eventClass == kScriptingClass && eventID == kGetDictionary) {
        DoGetAETEEvent(event, result);
        return;
    } else if (eventClass == kAEMiscStandards && eventID == kActivate) {
        BringSelfToFront();
        return;
    }
    // Reached by other classes and by core events without a case above.
    CAppleEventObject::DoAppleEvent(event, result);
}

void CApplication::BringSelfToFront() {
    ProcessSerialNumber self{0, kCurrentProcess};
    // Before MakeSelfPsnDesc has run there is no stored number, and the constant for the current
    // process serves instead.
    if (fSelfPsnDesc.descriptorType == typeProcessSerialNumber)
        FailOSErr(AEGetDescData(&fSelfPsnDesc, &self, sizeof self));
    FailOSErr(SetFrontProcess(&self));
}

namespace {

bool IsSheetWindow(WindowRef window) {
    WindowClass windowClass = 0;
    // A window whose class cannot be read counts as no sheet.
    if (GetWindowClass(window, &windowClass) != noErr) return false;
    return windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass;
}

bool IsFrameworkWindow(WindowRef window) {
    // The reference constant must be set as well as the kind; a window with 0 there is treated as
    // foreign.
    return GetWindowKind(window) == CWindow::kFrameworkWindowKind && GetWRefCon(window) != 0;
}

} // namespace

// The user is busy with something that must not be interrupted: a sheet or
// a modal window, or a window that is not the program's own in front.
void CApplication::FailEventIfBusy(CAppleEvent* event) {
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    WindowRef front = FrontWindow();
    bool sheetInFront = (front && IsSheetWindow(front)) || (top && top->IsSheet());
    // Not busy: no sheet, no modal window of ours on top, and the front window, if there is one,
    // belongs to the framework.
    if (!sheetInFront && (!top || !top->IsModal()) && (!front || IsFrameworkWindow(front))) return;
    AEEventClass eventClass = event->GetEventClass();
    // Reading data changes nothing on the screen, so it may go on even then.
    if (eventClass == kAECoreSuite && event->GetEventID() == kAEGetData) return;
    // A sheet on top still lets the core, scripting and miscellaneous classes through; a modal
    // window that is no sheet does not.
    if (top && top->IsSheet() &&
        (eventClass == kCoreEventClass || eventClass == kScriptingClass || eventClass == kAEMiscStandards))
        return;
    Fail(paramErr);
}

void CApplication::DoOpenOrPrintDocEvent(CAppleEvent* event) {
    if (gWatchCursor) SetCursor(*gWatchCursor);
    // The list is freed also when opening one of the files raises, which ends the loop before the
    // rest.
    std::unique_ptr<CArray> files(event->ExtractFromDescList(keyDirectObject, typeFSRef, sizeof(FSRef)));
    event->FailMoreRequiredParams();
    bool printing = event->GetEventID() == kAEPrintDocuments;
    for (long item = 1; item <= files->GetNumItems(); ++item) {
        FSRef file;
        files->GetArrayItem(&file, item);
        OpenDocument(TFSSpec(file));
        if (!printing) continue;
        // Draws the new document's window before the print command takes over.
        if (gDesktop) gDesktop->UpdateWindows();
        if (gGopher) gGopher->DoCommand(kPrintCommand);
        if (gGopher) gGopher->DoCommand(kCloseCommand);
    }
}

namespace {

// The documents' save option for the time of one quit, 'ask ' again after.
class StSaveOption {
public:
    explicit StSaveOption(OSType option) { CDocument::SetSaveOption(option); }
    // Runs also when Quit raises, so a quit without saving cannot carry its option over to a later
    // one.
    ~StSaveOption() { CDocument::SetSaveOption(kAEAsk); }
    StSaveOption(const StSaveOption&) = delete;
    StSaveOption& operator=(const StSaveOption&) = delete;
};

} // namespace

void CApplication::DoQuitApplicationEvent(CAppleEvent* event) {
    OSType option = kAEAsk;
    // Without the parameter the option stays at asking.
    event->GetOptionalParamPtr(keyAESaveOptions, typeEnumerated, sizeof option, &option);
    event->FailMoreRequiredParams();
    {
        StSaveOption saving(option);
        Quit();
    }
    // Quit leaves the flag true when it was refused, and the sender is told so by a failure.
    if (fRunning) FailEventMsg(kQuitRefusedMessage);
}

// A modal dialog cannot take a quit: it is ended as cancelled, and the quit
// follows once every modal loop has unwound.
void CApplication::DeferQuitApplicationEvent(CAppleEvent* event) {
    OSType option = kAEAsk;
    event->GetOptionalParamPtr(keyAESaveOptions, typeEnumerated, sizeof option, &option);
    // The event is answered here, before the quit is tried, so a later refusal cannot reach the
    // sender.
    event->FailMoreRequiredParams();
    fPendingSaveOption = option;
    // DoRun looks for this after each event and acts once no modal loop is left.
    fQuitPending = true;
}

// A quit the documents refuse leaves the program running, as it would have
// without the dialog.
void CApplication::QuitAfterModalRuns() {
    // Cleared before trying; otherwise a refused quit would be asked again after each event.
    fQuitPending = false;
    StSaveOption saving(fPendingSaveOption);
    try {
        Quit();
    } catch (const LException& e) {
        // Shown here because the event that asked for the quit has already been answered.
        ErrorAlert(e);
    }
}

// A document made while the event is handled is deleted again when the
// answer cannot be given. The last director added is cleared first, so that
// a hook that makes nothing is not taken for one that made an older one.
void CApplication::DoCreateElementEvent(CAppleEvent* event, AEDesc* result) {
    DescType elementClass = 0;
    event->GetRequiredParamPtr(keyAEObjectClass, typeType, sizeof elementClass, &elementClass);
    AEDesc location{typeNull, nullptr};
    DescType position = 0;
    event->GetInsertionLoc(false, &location, &position);
    CWatchDesc watchLocation(location);
    event->FailMoreRequiredParams();
    // Only documents can be made, and only without a stated location.
    if (elementClass != kDocumentClass || location.descriptorType != typeNull) FailEvent();
    fLastDirectorAdded = nullptr;
    CreateDocument();
    auto* document = dynamic_cast<CDocument*>(fLastDirectorAdded);
    if (!document) FailEvent();
    try {
        document->MakeSelfSpecifier(result);
    } catch (...) {
        delete document;
        throw;
    }
}

void CApplication::DoGetAETEEvent(CAppleEvent* event, AEDesc* result) {
    SInt32 languageAndScript = 0;
    event->GetRequiredParamPtr(keyDirectObject, typeSInt32, sizeof languageAndScript, &languageAndScript);
    event->FailMoreRequiredParams();
    short current = CurResFile();
    UseResFile(fResourceFile);
    Handle dictionary = Get1Resource(kDictionaryType, kDictionaryID);
    // Read before the file is switched back, since UseResFile sets the resource error itself.
    OSErr err = ResError();
    // Put back ahead of the checks, so a missing dictionary does not leave another file current.
    UseResFile(current);
    if (!dictionary) Fail(err != noErr ? err : resNotFound);
    long size = GetHandleSize(dictionary);
    // Two version bytes and four for language and script: at least 6 must be there to compare.
    if (size < kDictionaryLanguageOffset + 4) FailEvent();
    const auto* bytes = reinterpret_cast<const UInt8*>(*dictionary);
    // Language and script are compared together as one 32-bit number, so both must match the
    // single dictionary held.
    if (UInt32(languageAndScript) != ReadBE32(bytes + kDictionaryLanguageOffset)) FailEvent();
    CreateDesc(kDictionaryType, bytes, size, result);
}

void CApplication::DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) {
    switch (property) {
    case kFrontmost:
        CreateBooleanDesc(!gInBackground, result);
        return;
    case kVersion:
        ReadVersionResource(result);
        return;
    default:
        CAppleEventObject::DoPropertyGetDataEvent(property, requestedType, result);
    }
}

void CApplication::ReadVersionResource(AEDesc* result) {
    Handle version = GetResource(kVersionType, kVersionID);
    if (!version) Fail(memFullErr);
    CreateDesc(kVersionType, *version, GetHandleSize(version), result);
}

void CApplication::DoPropertySetDataEvent(DescType property, const AEDesc* data) {
    CAppleEventObject::DoPropertySetDataEvent(property, data);
}

void CApplication::SendAEQuit(OSType saveOption) {
    AppleEvent event{typeNull, nullptr};
    MakeEventToThis(kCoreEventClass, kAEQuitApplication, false, &event);
    CWatchDesc watchEvent(event);
    FailOSErr(AEPutParamPtr(&event, keyAESaveOptions, typeEnumerated, &saveOption, sizeof saveOption));
    // Returns without waiting for an answer; the event reaches DoAppleEvent like one sent from
    // outside.
    SendEventNoReply(&event, kAEAlwaysInteract);
}

void CApplication::MakeSelfSpecifier(AEDesc* specifier) {
    // The application is the root of the object hierarchy and is named by a null descriptor.
    AEInitializeDesc(specifier);
}

bool CApplication::RequestInteraction(bool required) {
    CAppleEvent* event = CAppleEvent::currentEvent;
    // Outside an event the user is at work in the program, so there is nobody to ask.
    if (!event) return true;
    OSErr err = event->RequestInteraction(kForeverTicks);
    if (err != noErr) {
        // A caller that cannot do without the user gets an exception; any other gets false and can
        // go on without asking.
        if (required) Fail(err);
        return false;
    }
    return event->InteractionPermitted(true);
}

CAppleEventObject* CApplication::GetSelection() {
    CDocument* document = FindActiveDoc();
    return document ? document->GetSelection() : nullptr;
}

TCFString CApplication::GetElementName() {
    Str255 name{};
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    // The call writes the name through this pointer, so the buffer and the length must be set
    // before it.
    info.processName = name;
    ProcessSerialNumber self{0, kCurrentProcess};
    FailOSErr(GetProcessInformation(&self, &info));
    return TCFString(name, kCFStringEncodingMacRoman);
}

void CApplication::MakePropertyToken(DescType property, DescType type, AEDesc* token) {
    (new CProperty(this, property, type))->MakeToken(token);
}

void CApplication::AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon) {
    if (desiredClass == typeProperty) {
        switch (DescType property = GetProperty(keyData)) {
        case kFrontmost:
            MakePropertyToken(property, typeBoolean, token);
            return;
        case kName:
            MakePropertyToken(property, typeIntlText, token);
            return;
        case kVersion:
            MakePropertyToken(property, typeSInt32, token);
            return;
        case kInsertionPoint:
        case kUserSelection:
            // Neither is a property with a token here: both are resolved by the selection's own
            // access method.
            AccessSelection(desiredClass, container, containerClass, keyForm, keyData, token, refCon);
            return;
        case kClipboard:
            // Without a clipboard the request falls through to the inherited method below.
            if (!gClipboard) break;
            gClipboard->MakeToken(token);
            return;
        default:
            break;
        }
    }
    CAppleEventObject::AccessObject(desiredClass, container, containerClass, keyForm, keyData, token, refCon);
}

void CApplication::GetElementByIndex(DescType elementClass, long index, AEDesc* token) {
    if (elementClass == kWindowClass) {
        // Indices begin at 1; a smaller one is answered like one past the end.
        CWindow* window = gDesktop && index >= 1 ? gDesktop->NthWindow(index) : nullptr;
        if (!window) Fail(errAEIndexTooLarge);
        window->MakeToken(token);
    } else if (elementClass == kDocumentClass) {
        CDocument* document = NthDocument(index);
        if (!document) Fail(errAEIndexTooLarge);
        document->MakeToken(token);
    } else {
        CAppleEventObject::GetElementByIndex(elementClass, index, token);
    }
}

void CApplication::CountObjects(DescType elementClass, long* count) {
    if (elementClass == kWindowClass)
        *count = gDesktop ? gDesktop->GetNumWindows() : 0;
    else if (elementClass == kDocumentClass)
        *count = CountDocuments();
    else
        CAppleEventObject::CountObjects(elementClass, count);
}

// Only documents among the directors are the application's 'docu' elements:
// a dialog's director is no document and cannot answer as one.
CDocument* CApplication::NthDocument(long index) const {
    if (!fDirectors || index < 1) return nullptr;
    for (long item = 1; item <= fDirectors->GetNumItems(); ++item) {
        auto* document = dynamic_cast<CDocument*>(fDirectors->NthItem(item));
        // The index counts down at documents alone: with a dialog, document A and document B as
        // directors, index 2 answers B.
        if (document && --index == 0) return document;
    }
    return nullptr;
}

long CApplication::CountDocuments() const {
    long count = 0;
    if (fDirectors)
        for (long item = 1; item <= fDirectors->GetNumItems(); ++item)
            if (dynamic_cast<CDocument*>(fDirectors->NthItem(item))) ++count;
    // Counts by the same test as NthDocument, so the indices from 1 to this number each find a
    // document.
    return count;
}

CDocument* CApplication::FindActiveDoc() const {
    if (!fDirectors) return nullptr;
    for (long item = 1; item <= fDirectors->GetNumItems(); ++item) {
        auto* document = dynamic_cast<CDocument*>(fDirectors->NthItem(item));
        // The first active document in list order wins; with none active the answer is null.
        if (document && document->IsActive()) return document;
    }
    return nullptr;
}
