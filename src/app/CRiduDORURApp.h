// The program's one application object: what it sets up at start-up, the
// single disc document it makes on the first request, the mouse wheel over
// scroll panes, the display changing under the windows, and the order of
// things at exit. Its commands, menus and about box are its command side.
//
// Server mode is chosen once, while the object is initialised, from the keys
// held at start (S and M); it picks the second menu bar and keeps the main
// window hidden. Shift held at start skips the recorder search.
#pragma once

#include "src/framework/core/CApplication.h"
#include "src/hiview/events/TEventHandler.h"
#include "src/foundation/text/TCFString.h"

class CKavorAboutBox;
class CKavorCreditsBox;
struct OpaquePalette;
class CTCLMessenger;
class CVoidPtrArray;

class CRiduDORURApp : public CApplication {
public:
    // Virtual key codes of the keys that steer start-up.
    static constexpr UInt16 kSKey = 1;
    static constexpr UInt16 kMKey = 46;
    static constexpr UInt16 kShiftKey = 56;
    // Held together at start, they bring the setup assistant back.
    static constexpr UInt16 kCommandKey = 55;
    static constexpr UInt16 kOptionKey = 58;
    static constexpr UInt16 kControlKey = 59;
    // Menu bars: the ordinary one and the one of server mode.
    static constexpr short kMenuBar = 1;
    static constexpr short kServerMenuBar = 2;
    // The document's file type.
    static constexpr OSType kDocumentType = 'ZaZA';
    static constexpr OSType kKavorSignature = 'ZAv3';
    // The event loop's longest sleep while start-up runs, and once it is done
    // (ticks).
    static constexpr long kStartupMaxSleep = 15;
    static constexpr long kRunningMaxSleep = 3;

    CRiduDORURApp();
    ~CRiduDORURApp() override;

    // Start-up, in order; a failed step raises its error, and the caller ends
    // the program with it.
    void IRiduDORURApp();

    // --- The framework's factory hooks
    void MakeError() override;
    void MakeBartender() override;
    void SetUpFileParameters() override;
    void SetUpMenus() override;
    void ForceClassReferences() override {}

    // --- The document
    // Makes the single document unless one exists or one is being made.
    void CreateDocument() override;
    // Hands the file to the document, making the document first.
    void OpenDocument(const TFSSpec& spec) override;

    // --- Running and ending
    void Dawdle(long* maxSleep) override;
    // Device changes noted by the scripting events are dealt with here, at
    // idle time.
    virtual void DoHotPlug();
    void SetHotPlugPending() { fHotPlugPending = true; }
    bool HotPlugPending() const { return fHotPlugPending; }
    // Sends command 25089 to every director, so each shows the new recorder.
    virtual void DoRecorderChanged();
    // The tear-down before the process ends; the framework's runs last.
    void Exit() override;

    // --- Server mode
    static bool GetServerMode();
    // Sets only the flag that scripts read and write; server mode itself
    // never changes after start-up.
    static void SetServerMode(bool on);
    static bool GetFakeServerMode();

    // --- Scripting: the program's own suite (class 'ZAv3') and the
    // application's properties and elements. While the program cannot take
    // an event (a sheet or a foreign modal window in front), every event but
    // a get-data one fails with -11004.
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override;
    void FailEventIfBusy(CAppleEvent* event) override;
    // A disc of a kind of the suite; other classes as the framework makes
    // them.
    void DoCreateElementEvent(CAppleEvent* event, AEDesc* result) override;
    void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                      const AEDesc* keyData, AEDesc* token, long refCon) override;
    void DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) override;
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override;
    void GetElementByIndex(DescType elementClass, long index, AEDesc* token) override;
    void CountObjects(DescType elementClass, long* count) override;
    // The files of an open event go to the document together, as a drop of
    // them would; a print event does nothing.
    void DoOpenOrPrintDocEvent(CAppleEvent* event) override;
    void DoReopenApplicationEvent(CAppleEvent* event) override;
    void DoShowPreferencesEvent(CAppleEvent* event) override;
    // The folder comparison is not in this program: -50.
    virtual void DoCompareEvent(CAppleEvent* event, AEDesc* reply);
    virtual void DoExtractMPEGEvent(CAppleEvent* event);
    // The video disc's items encoded as a write would; nothing is written.
    virtual void DoTestEncodingEvent(CAppleEvent* event);
    virtual void DoTattooEvent(CAppleEvent* event);
    virtual void DoLabelsEvent(CAppleEvent* event, AEDesc* result);
    // The free blocks of the current recorder's medium; -2 without a
    // recorder, -1 when it is not ready.
    virtual long GetAEMediaInfo();
    // The recorder menu's items, one a line.
    static TCFString RecorderMenuText();
    void ChooseRecorder(const TCFString& name);

    // --- The mouse wheel and the display
    OSStatus HandleScrollWheel(EventHandlerCallRef callRef, EventRef event);
    // A wheel movement at a global point scrolls the innermost scroll pane
    // under it three steps per notch, against the wheel.
    virtual void DoScrollEvent(bool vertical, long delta, Point where);
    void InstallDisplayChanged();
    // Every visible window is hidden and shown again, in window-list order.
    virtual void DisplayChanged();

    // Whether Shift held at start kept the recorders from being searched.
    bool RecorderSearchSkipped() const { return fRecorderSearchSkipped; }
    // Ends the event loop after the present event; closing the one
    // document quits the program this way, so the run ends as a quit.
    void StopRunning() {
        fRunning = false;
        fQuitAccepted = true;
    }

    bool IsOpeningDocuments() const { return fOpeningDocuments; }
    void SetOpeningDocuments(bool opening) { fOpeningDocuments = opening; }

    // Notes that the user's quit was carried out.
    bool Quit() override;
    void CancelRunningWork() override;
    // The suite's cancel event: what waits or runs now ends as cancelled.
    static constexpr AEEventID kCancelEvent = 'Cncl';
    void CancelForScript();
    // Whether the run ended because the user quit, not for a failure.
    bool QuitAccepted() const { return fQuitAccepted; }

    // Application commands
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void DoKeyDown(char ch, Byte keyCode, EventRecord* event) override;
    virtual void SetSimulationMode(bool on);
    virtual void DoAbout();
    virtual void DoPreferences();
    virtual void DoRecorderInfo();
    virtual void DoCompare();
    virtual void DoHelp();
    // Erases the current recorder's rewritable disc after asking how.
    void EraseDisc();
    // The disc-label command: a picture tattooed onto the disc.
    void TattooDisc();
    bool IsBlanking() const { return fBlanking; }
    // Runs the setup assistant; one not completed stops the caller silently
    // (code 1).
    virtual void RunSetupAssistant(bool atStart);
    CKavorAboutBox* GetAboutBox() const { return fAboutBox; }
    void SetAboutBox(CKavorAboutBox* box) { fAboutBox = box; }
    CKavorCreditsBox* GetCreditsBox() const { return fCreditsBox; }
    void SetCreditsBox(CKavorCreditsBox* box) { fCreditsBox = box; }

protected:
    void RestoreTattooItem();
    // askFirst: each changed disc is offered for saving first (File > New
    // with the document open); a cancel keeps the document.
    void ResetDocument(bool askFirst = false);

public:
    // end of application commands

protected:
    // Makes the document, with or without the steps that come before it.
    void MakeDocument(bool firstSteps);
    // The setup assistant before the first document of a version that has
    // not run it (or with Control, Command and Option held). Skipped when
    // nobody can answer; the stored version then stays.
    void RunStartupAssistant();
    void InstallWheelHandler();
    // Start-up's pieces, in the order IRiduDORURApp calls them.
    void ChooseServerMode();
    void PullToFront();
    void CheckSystem();
    // Shows item of the start-up failures' list, then fails start-up.
    [[noreturn]] void EndWithMessage(short item);
    void LocateApplication();
    void MakeBusyCursorAndPreferences();
    void LoadCursors();
    void NameApplication();
    void FindRecorders();
    void SetUpTattooItem();
    void DestroyScratchPartitions();
    void LeaveDrive();
    void StartDriverPool();

    CVoidPtrArray* fScratchPartitions = nullptr;
    bool fHotPlugPending = false;
    bool fBlanking = false;
    bool fTattooing = false;
    // Where the disc-label command (25092) stood, so that it can be put back.
    TCFString fTattooItemText;
    short fTattooItemMenu = 0;
    short fTattooItemItem = 0;
    long fTattooItemCommand = 0;
    short fTattooItemKey = 0;
    Byte fTattooItemModifiers = 0;
    bool fTattooItemPresent = false;
    bool fOpeningDocuments = false;
    TEventHandler<CRiduDORURApp> fWheelHandler;
    CKavorAboutBox* fAboutBox = nullptr;
    CKavorCreditsBox* fCreditsBox = nullptr;
    bool fQuitAccepted = false;
    bool fRecorderSearchSkipped = false;
    // The helpers the hooks above made, deleted with this object.
    CBartender* fOwnBartender = nullptr;
    CTCLMessenger* fOwnMessenger = nullptr;
    // The windows' default palette, while this object lives.
    OpaquePalette* fPalette = nullptr;
};

// The program's name (item 7 of 'STR#' 200) and its short version (of 'vers'
// 1), as length-prefixed strings.
extern Str255 gAppName;
extern Str255 gVersion;
extern bool gServerMode;
// The folder of the program's executable.
extern short gAppVol;
extern long gAppDir;
extern bool gVMRunning;

// Cursors loaded at start-up and kept: dragging, playing, a pop-up menu.
extern CursHandle gDrag1Curs;
extern CursHandle gPlayCurs;
extern CursHandle gPopupMenuCurs;

// Reads the short version string of 'vers' 1 into gVersion.
void GetAppVersion();
// The version of 'vers' 1 as a number that grows with each release.
unsigned long GetAppVersionNumber();

// Whether the program claims a disk the system does not recognise.
bool MyUnrecognizedDiskHandler(const char* disk, int diskType, const char* mountPoint, const char* content,
                               const char* deviceType, bool writable, bool removable);

class CSoftPartition;
class TFSSpec;
// A new scratch partition, made with the user's settings; failures (a
// cancelled sheet among them) are thrown and leave nothing.
CSoftPartition* CreateMacPartition();
// Mounts the image (or one the user chooses, without one); its volume stays
// mounted.
void MountImageFile(TFSSpec* file);
