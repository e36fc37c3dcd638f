// The one application object and the top of the chain of command. It makes
// and owns the framework's helpers (switchboard, desktop, error reporter,
// menu manager), owns the directors, keeps the chores, the last undoable task
// and the memory reserve, handles the application's menu commands and runs
// the event loop on the main thread until the user quits.
//
// The reserve is a block held back at start-up; when an allocation fails, the
// Memory Manager's grow zone gives up part of it, keeping a floor for the
// program's own recovery unless the request must not fail.
#pragma once

#include "base/MacTypes.h"
#include "carbon/events/Events.h"
#include "src/framework/core/CDirectorOwner.h"
#include "src/framework/core/FrameworkCommands.h"
#include "carbon/drawing/Cursors.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/menus/Menus.h"

#include <atomic>
#include <mutex>
#include <vector>

// The type and creator that stand for any: '????'.
inline constexpr OSType kUnknownType = 0x3F3F3F3F;

class CBartender;
class CChore;
class CDesktop;
class CError;
class CSwitchboard;
class TFSSpec;

class CApplication : public CDirectorOwner {
public:
    enum { kPhaseStarting = 0, kPhaseRunning = 1, kPhaseStopped = 2 };
    // The longest event wait, in ticks.
    static constexpr long cMaxSleepTime = 600;

    // Becomes gApplication and the gopher; listens for the program coming to
    // the front and going behind.
    CApplication();
    ~CApplication() override;

    // Extra master pointers (nothing to do here), then the reserve's size,
    // the floor of requests that may fail and that of critical operations.
    virtual void IApplication(short extraMasters, long reserveSize, long creditLimit, long criticalBalance);

    // --- Helpers, made in this order by MakeHelpers
    virtual void MakeHelpers();
    virtual void MakeSwitchboard();
    virtual void MakeError();
    virtual void MakeDesktop();
    virtual void MakeClipboard();
    virtual void SetUpFileParameters();
    virtual void ForceClassReferences() {}
    virtual void SetUpMenus();
    virtual void MakeBartender();
    virtual CSwitchboard* GetSwitchboard() const { return fSwitchboard; }

    // --- Help menu
    virtual void SetUpHelpMenu(short menuID, short listID);
    virtual void HandleHelpMenuItem(short item);

    // --- The chain of command's top
    void NotifyClean(CTask* task) override;
    void DoKeyDown(char, Byte, EventRecord*) override {}
    void DoAutoKey(char, Byte, EventRecord*) override {}
    void DoKeyUp(char, Byte, EventRecord*) override {}
    void DoCommand(long command) override;
    void UpdateMenus() override;
    virtual void UpdateUndo();
    void AddDirector(CDirector* director) override;
    void Suspend() override;
    void Resume() override;
    // Refused with a beep while a sheet is up; otherwise closes the front
    // window's director until no window is left or one refuses.
    bool Quit() override;
    // Whether commands go to the program itself as Apple events first.
    virtual bool Factoring();

    // --- Memory
    // Whether the pending memory requests may fail rather than spend the
    // reserve below its floor.
    virtual void RequestMemory(bool mayFail) { fMayFail = mayFail; }
    bool MayFail() const { return fMayFail; }
    // During a critical operation the reserve keeps the larger floor.
    virtual void SetCriticalOperation(bool critical) { fCriticalOperation = critical; }
    // The grow zone: gives up part of the reserve for a request of
    // bytesNeeded; answers non-zero when it freed something, 0 when the
    // request may fail, and otherwise raises OutOfMemory.
    virtual long GrowMemory(long bytesNeeded);
    // Told before the reserve is touched; nothing here.
    virtual void MemoryShortage(long /*bytesNeeded*/) {}
    // Told when the reserve is whole again; nothing here.
    virtual void MemoryReplenished() {}
    // Raises Failure(-108).
    virtual void OutOfMemory(long bytesNeeded);
    // Whether part of the reserve was given up since it was last full, and
    // what is left of it.
    bool ReserveUsed() const { return fReserveUsed; }
    long ReserveSize() const;

    // --- The event loop
    virtual void Run();
    virtual void HandleForeignExceptions();
    virtual void DoRun();
    virtual void ShowSplashScreen() {}
    // One pass: worker threads get their turn, the switchboard awaits and
    // dispatches one event, the urgent chores run.
    virtual void Process1Event();
    virtual void Preload();
    virtual void StartUpAction(short preloadCount);
    virtual void SwitchToDA();
    virtual void SwitchFromDA();
    // Idle time: refills the reserve and sets the next sleep time.
    virtual void Idle(EventRecord* event);
    // The application's own clean-up before the process ends; subclasses
    // extend it.
    virtual void Exit() {}
    // Unwinds to the event loop without a message.
    [[noreturn]] virtual void JumpToEventLoop();
    // 0 until the event loop starts, 1 while it runs, 2 once it has ended.
    virtual short GetPhase() const { return fPhase; }
    bool IsRunning() const { return fRunning; }

    // --- Documents: the program's class fills these in.
    virtual void CreateDocument() {}
    virtual void OpenDocument(const TFSSpec& /*spec*/) {}

    // --- Chores
    // Kept (not owned) and performed at every idle time until cancelled.
    virtual void AssignIdleChore(CChore* chore);
    virtual void CancelIdleChore(CChore* chore);
    // Owned: performed once after the current event, then deleted.
    virtual void AssignUrgentChore(CChore* chore);

    CTask* GetLastTask() const { return fLastTask; }
    bool LastTaskUndone() const { return fLastTaskUndone; }
    CDirector* GetLastDirectorAdded() const { return fLastDirectorAdded; }
    // Start-up sends New unless told not to.
    void SetStartupNewDocument(bool sendNew) { fStartupNew = sendNew; }

protected:
    // Holds the reserve and installs the grow zone. creditLimit is the floor
    // of ordinary requests that may fail, criticalBalance that of requests
    // during a critical operation.
    void InitMemory(long reserveSize, long creditLimit, long criticalBalance);
    void InspectSystem();
    void DoChores(long* maxSleep);
    void DoUrgentChores();
    void EndChoreWalk();
    void RefillReserve();
    bool RegrowReserve();
    long AskChainToDawdle();
    void AwaitWithoutSwitchboard();
    void UndoLastTask();
    bool ModalWindowUp() const;
    static void CopyMenuItem(MenuRef from, UInt16 item, MenuRef to);
    static bool SystemWindowInFront();

    short fPhase = kPhaseStarting;
    bool fRunning = true;
    CSwitchboard* fSwitchboard = nullptr;
    std::vector<CChore*> fIdleChores;
    std::vector<CChore*> fUrgentChores;
    bool fUrgentChoresPending = false;
    int fChoreWalks = 0;
    short fResourceFile = -1;
    bool fStartupNew = true;
    short fFileTypeCount = -1;
    std::vector<OSType> fFileTypes;
    CTask* fLastTask = nullptr;
    bool fLastTaskUndone = false;
    short fHelpListID = 0;
    short fHelpItemsBefore = 0;
    long fFactoringMode = 1;
    bool fRecording = false;
    CDirector* fLastDirectorAdded = nullptr;
    bool fLowMemoryWarned = false;

private:
    bool GiveUpReserve(long shortfall);
    void ShrinkReserve(long newSize);
    void InstallActivationHandler();

    // Allocations, and so the grow zone, happen on any thread.
    mutable std::mutex fReserveLock;
    Handle fReserve = nullptr;
    long fReserveNow = 0;
    long fReserveSize = 0;
    long fCreditLimit = 0;
    long fCriticalBalance = 0;
    std::atomic<bool> fReserveUsed{false};
    std::atomic<bool> fMayFail{false};
    std::atomic<bool> fCriticalOperation{false};
    EventHandlerRef fActivationHandler = nullptr;
    // The helpers this application made, deleted with it.
    template <class Helper> static void DeleteHelper(Helper*& made, Helper*& global);
    CBartender* fBartenderMade = nullptr;
    CDesktop* fDesktopMade = nullptr;
    CError* fErrorMade = nullptr;
};

// The application object; null until it is built. Defined with the
// foundation, which reads it, so that the foundation links on its own.
extern CApplication* gApplication;
// Ticks the next event wait may sleep.
extern long gSleepTime;
// True while the program is behind another.
extern bool gInBackground;
// The program's creator code.
extern OSType gSignature;
// The text cursor; the watch cursor is gWatchCursor.
extern CursHandle gIBeamCursor;
// A scratch region for whoever needs one briefly.
extern RgnHandle gUtilRgn;
