// The one application object and the top of the chain of command. It makes
// and owns the framework's helpers (switchboard, desktop, error reporter,
// menu manager), owns the directors, keeps the chores, the last undoable task
// and the memory reserve, handles the application's menu commands and runs
// the event loop on the main thread until the user quits.
//
// It is also the root of the scripting object model (class 'capp', named by
// a null specifier): Apple events addressed to the application, or to no
// object, arrive at its DoAppleEvent. Its elements are the desktop's windows
// and the documents among its directors. While a script recorder records,
// Quit and New are sent to the program itself as events and carried out
// when they arrive.
//
// The reserve is a block held back at start-up; when an allocation fails, the
// Memory Manager's grow zone gives up part of it, keeping a floor for the
// program's own recovery unless the request must not fail.
#pragma once

#include "base/MacTypes.h"
#include "carbon/events/Events.h"
#include "src/framework/core/CDirectorOwner.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/scripting/CAppleEventObject.h"
#include "carbon/drawing/Cursors.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/menus/Menus.h"

#include <atomic>
#include <mutex>
#include <vector>

// The type and creator that stand for any: '????'.
inline constexpr OSType kUnknownType = 0x3F3F3F3F;

class CAppleEvent;
class CBartender;
class CChore;
class CDocument;
class CDesktop;
class CError;
class CSwitchboard;
class TFSSpec;

class CApplication : public CDirectorOwner, public CAppleEventObject {
public:
    // The scripting class of the application and of its two kinds of element.
    static constexpr DescType kApplicationClass = 'capp';
    static constexpr DescType kWindowClass = 'cwin';
    static constexpr DescType kDocumentClass = 'docu';

    enum { kPhaseStarting = 0, kPhaseRunning = 1, kPhaseStopped = 2 };
    // The longest event wait, in ticks; the program's start-up may shorten it.
    static long cMaxSleepTime;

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
    // The last director added is forgotten when it goes.
    void RemoveDirector(CDirector* director) override;
    void Suspend() override;
    void Resume() override;
    // Refused with a beep while a sheet is up; otherwise closes the front
    // window's director until no window is left or one refuses.
    bool Quit() override;
    // Whether commands go to the program itself as Apple events first: never
    // while an event is being handled; otherwise always in mode 2, and in
    // mode 1 (the default) while a script recorder records.
    virtual bool Factoring();
    void SetFactoringMode(long mode) { fFactoringMode = mode; }
    bool IsRecording() const { return fRecording; }

    // --- Scripting
    // Wraps an incoming event for its handling; every generic handler calls
    // it.
    virtual CAppleEvent* PackageAppleEvent(const AppleEvent* event, AppleEvent* reply, long refCon);
    // The required events, recording notices, the dictionary request and
    // bringing the program forward; everything else as any object.
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override;
    // Only a document, made without a location; answers its specifier.
    void DoCreateElementEvent(CAppleEvent* event, AEDesc* result) override;
    // 'aete' 0 when the asked language and script are its own (-1708
    // otherwise).
    virtual void DoGetAETEEvent(CAppleEvent* event, AEDesc* result);
    void DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) override;
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override;
    // Quits with the event's save option ('savo', 'ask ' when absent) for
    // every document; -1708 when the program goes on running.
    virtual void DoQuitApplicationEvent(CAppleEvent* event);
    void DeferQuitApplicationEvent(CAppleEvent* event);
    virtual void DoReopenApplicationEvent(CAppleEvent* /*event*/) {}
    virtual void DoShowPreferencesEvent(CAppleEvent* /*event*/) {}
    // Opens (and for 'pdoc' prints and closes) each file of the direct
    // parameter in turn.
    virtual void DoOpenOrPrintDocEvent(CAppleEvent* event);
    // Raises -50 unless the user is free to be interrupted: no sheet and no
    // modal window in front and no foreign window frontmost; a get-data
    // event always passes, and the required, scripting and miscellaneous
    // classes pass under a sheet.
    virtual void FailEventIfBusy(CAppleEvent* event);
    // A quit event to itself with the save option, not waiting for it.
    virtual void SendAEQuit(OSType saveOption);
    // The application is the null specifier.
    void MakeSelfSpecifier(AEDesc* specifier) override;
    // True outside event handling. Inside, asks the event's sender; a refusal
    // is raised when interaction is required and answers false otherwise.
    virtual bool RequestInteraction(bool required);
    // The selection of the first active document.
    CAppleEventObject* GetSelection() override;
    CAppleEventObject* GetContainer() override { return nullptr; }
    DescType GetClassID() override { return kApplicationClass; }
    DescType GetDefaultType() override { return 'obj '; }
    // The process name.
    TCFString GetElementName() override;
    void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                      const AEDesc* keyData, AEDesc* token, long refCon) override;
    // Windows in the desktop's order, documents in the directors' order;
    // -10007 past the last.
    void GetElementByIndex(DescType elementClass, long index, AEDesc* token) override;
    void CountObjects(DescType elementClass, long* count) override;
    // The program's own address, a 'psn ' descriptor of the current process.
    const AEDesc& GetSelfPsnDesc() const { return fSelfPsnDesc; }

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
    // extend it and call it last. Writes the named preferences to disk.
    virtual void Exit();
    // Unwinds to the event loop without a message.
    [[noreturn]] virtual void JumpToEventLoop();
    // 0 until the event loop starts, 1 while it runs, 2 once it has ended.
    virtual short GetPhase() const { return fPhase; }
    bool IsRunning() const { return fRunning; }
    // The program is asked to end at once (a signal): what runs is cancelled
    // without asking, modal loops end as if cancelled, and the outermost
    // loop then quits without saving. Unsaved changes are named on stderr.
    virtual void Terminate();
    bool IsTerminating() const { return fTerminating; }
    // A quit that came while a modal dialog ran: the dialogs end as
    // cancelled, and the outermost loop then quits as the event asked.
    bool IsQuitPending() const { return fQuitPending; }
    // Modal loops of dialogs end as cancelled from here on.
    bool EndsModalRuns() const { return fTerminating || fQuitPending; }
    // A modal dialog's loop notes its run, so that a quit can wait for it.
    void ModalRunBegins() { ++fModalRuns; }
    void ModalRunEnds() { --fModalRuns; }
    // Cancels, without asking anyone, what the directors are running.
    virtual void CancelRunningWork() {}

    // --- Documents: the program's class fills these in.
    virtual void CreateDocument() {}
    virtual void OpenDocument(const TFSSpec& /*spec*/) {}
    // The open dialog over the application's file types; whether a file was
    // chosen. A script that forbids interaction fails here.
    virtual bool ChooseFile(TFSSpec& spec);
    // Whether documents may be saved with that file type: one of the types
    // set up, or any when the count is -1.
    bool OffersFileType(OSType type) const {
        if (fFileTypeCount < 0) return true;
        for (short i = 0; i < fFileTypeCount && i < short(fFileTypes.size()); ++i)
            if (fFileTypes[size_t(i)] == type) return true;
        return false;
    }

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
    void OpenChosenFile();
    // Navigation option flags of the open dialog.
    static constexpr unsigned long kOpenDialogFlags = 165;
    bool ModalWindowUp() const;
    // The index-th document among the directors (1 the first); null past the
    // last.
    CDocument* NthDocument(long index) const;
    long CountDocuments() const;
    CDocument* FindActiveDoc() const;
    static void CopyMenuItem(MenuRef from, UInt16 item, MenuRef to);
    static bool SystemWindowInFront();

    // Closes everything without saving once a termination reached the
    // outermost loop.
    void QuitForTermination();
    void QuitAfterModalRuns();

    short fPhase = kPhaseStarting;
    bool fRunning = true;
    bool fTerminating = false;
    bool fQuitPending = false;
    OSType fPendingSaveOption = 'ask ';
    int fModalRuns = 0;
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
    AEDesc fSelfPsnDesc{typeNull, nullptr};

private:
    bool GiveUpReserve(long shortfall);
    void ShrinkReserve(long newSize);
    void InstallActivationHandler();
    void MakeSelfPsnDesc();
    void BringSelfToFront();
    void MakePropertyToken(DescType property, DescType type, AEDesc* token);
    void ReadVersionResource(AEDesc* result);
    static CAppleEvent* PackageThroughApplication(const AppleEvent* event, AppleEvent* reply, long refCon);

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
