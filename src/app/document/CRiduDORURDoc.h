// The program's one document: a disc for each disc type, one of them shown
// in the main window with its controller and content pane, the disc panes
// behind them, the fill gauge, the recorder line, the formats drawer and the
// progress strip. Everything else in the program reaches it through gDoc.
//
// The disc types are the codes of UDisc::NewDisc, 1 to 19. A disc is made
// the first time its type is shown and kept while the user switches, so
// that coming back finds the same disc with its contents.
//
// What the program does not have yet (image mounting, some write targets)
// stands here and answers -50 (paramErr).
#pragma once

#include "base/MacTypes.h"
#include "carbon/events/Events.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/documents/CDocument.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/events/LListener.h"
#include "src/recording/devices/DeviceTypes.h"
#include "src/ui/writesheets/CDeferredWriteChore.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CApplication;
class CArray;
class CCDDATrack;
class CDisc;
class CDiscAE;
class CDiscPane;
class CDropData;
class CKavorSaver;
class CFormatsDrawer;
class CKavorPrefs;
class CNibDialog;
class CPane;
class CProgressIndicator;
class CView;
class CResFile;
class CRiduDORURPane;
class CSizzlevoireRecorder;
class CThermometerPane;
class CZ5ContentPane;
class CZ5DataPane;
class CZ5AudioPane;
class CZ5CopyPane;
class CZ5DVDPane;
class CZ5MP3Pane;
class CZ5UIController;
class CZ5UIControllerAudio;
class CZ5UIControllerCopy;
class CZ5UIControllerData;
class CZ5UIControllerDVD;
class CZ5UIControllerMP3;
class CZ5UIControllerOther;
class CZUIControllerVideo;
class KavorMediaAsset;
class LException;
class TFSSpec;
class Z6TimeDisplay;
struct tWriteOptions;

class CRiduDORURDoc : public CDocument, public LListener, public LPeriodical, public CDeferredWriteChore::Writer {
public:
    // The signature of every view of the main window.
    static constexpr OSType kMainSignature = 'Melv';
    // Disc types and tabs.
    static constexpr short kHighestDiscType = 19;
    static constexpr short kDataDiscType = 13;
    static constexpr long kTabCount = 4;
    // The message the recorder line broadcasts when clicked.
    static constexpr SInt32 kRecorderPaneMessage = '6ReP';
    // How often the document wants time while idle, in ticks.
    static constexpr long kDawdleTicks = 30;
    // The size of the main window when first made, and its limits.
    static constexpr short kWindowWidth = 600;
    static constexpr short kWindowHeight = 500;
    static constexpr short kMinWindowWidth = 600;
    static constexpr short kMaxWindowWidth = 1100;
    static constexpr short kMinWindowHeight = 435;
    static constexpr short kMaxWindowHeight = 1500;
    // The drawer opens on the window's left side.
    static constexpr OptionBits kDrawerEdge = 2;

    CRiduDORURDoc();
    ~CRiduDORURDoc() override;

    // Builds the window and the drawer, registers as gDoc and shows the
    // preferred disc type (data when that type cannot be shown).
    void IRiduDORURDoc(CApplication* owner, bool printable);

    // --- The document's own operations
    virtual CDisc* GetDisc();
    virtual void AdjustWindowTitle();
    // Types above 19 and types whose disc or controller is missing throw
    // -50, the current disc staying current.
    virtual void SetDiscType(short discType);
    // Null for a code NewDisc does not know; throws for one it cannot make.
    virtual CDisc* GetDiscForType(short discType);
    // Made with the document; null once the document is closing.
    CZUIControllerVideo* GetVideoController() const { return fVideoController; }
    virtual CDiscPane* CreateDiscPane(short discType);
    virtual void UpdateDiscReference();
    virtual void DoMountDiscImage();
    virtual bool CheckCanWrite();
    virtual void UpdateFormatMenu();
    virtual short CheckDisk();
    virtual bool IsWriting();
    virtual void DoClear();
    virtual void DoClearDisc();
    // The discs kept for the other types go, so that nothing added to them
    // earlier reaches the current disc when an item switches the type.
    void ForgetOtherDiscs();
    // Searches the recorders again, showing that it does for at least
    // kMinimumScanTicks; tells the application only of a new device.
    virtual void DoScan();
    virtual void DoRecorderChanged();
    virtual void DoCancelBurn();
    // Cancels a running write, image save or verification without asking:
    // the program is ending.
    void CancelWithoutAsking();
    virtual bool IsReadyToWrite();
    virtual bool PrepareToWrite(bool serverWrite);
    virtual short WaitForDisc(bool serverWrite);
    void WriteCD(tWriteOptions* options) override;
    virtual OSStatus DoWrite(tWriteOptions* options, bool serverWrite, const TCFString& settings);
    virtual void DoSaveAsImage(TFSSpec& file, bool internal);
    virtual void DoSizzlevoireBurn(CSizzlevoireRecorder* remote);
    static TCFString SizzlevoireHintsText(CDisc* disc);
    // A client on the network asks this machine to write: the document's
    // write in server mode runs after the current event.
    void DoStartKavorAnywhereServerBurn(const TCFString& userInformation);
    virtual void DoWriteToTape(DeviceRef& device, unsigned char flag);
    virtual void DoWriteToSCSIDisk(DeviceRef& device, unsigned char flag);
    virtual void SaveDisc();
    virtual void OpenVolume(const TFSSpec& volume);
    virtual void OpenFileFSSpec(const TFSSpec* spec, long more);
    virtual void OpenFiles(std::vector<TFSSpec>& list);
    virtual void BuildWindow(char** unused);
    virtual void OpenDisc(const TFSSpec& file);
    virtual void AddVerisaFlavorList(CArray* list);
    virtual void AddGyreFlavorList(CArray* list);
    virtual void ForgetFile();
    virtual bool CloseCurrentDisc(bool quitting);
    virtual bool CloseAllDiscs(bool quitting);
    // Whether the disc of the type may go without asking.
    virtual bool CanCloseDisc(short discType);
    virtual void AddAudioTracks();
    virtual void RemoveAudioTracks();
    virtual void SelectDataTracks();
    virtual void CheckForDigitalAudioTracks();
    virtual void RefreshContentsPane(bool rebuild, bool refresh);
    void ListenToMessage(SInt32 message, void* param) override;
    virtual void AcceptDropData(CDropData* data);
    virtual void DisableUIForWriting();
    virtual void EnableUIAfterWriting();
    virtual CThermometerPane* CreateZ5ThermometerPane();
    virtual void SetWatermarkForDiscType(short discType, bool faint);
    virtual void UpdateRecorderPane();
    virtual void ShowRecorderPopup(const CHIView& view, Point where);
    virtual OSStatus AcquireRecorder(bool withMessage);
    virtual void ReleaseRecorder();
    virtual void UpdateFormatsDrawer();
    void SpendTime(const EventRecord& event) override;

    // --- What the framework's document does differently here
    // The drawer opening or closing sets the drawer buttons.
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    bool GetChanged() override;
    // The disc-type commands of the Format menu, the scan, the recorder
    // change and the formats drawer.
    void DoCommand(long command) override;
    void Dawdle(long* maxSleep) override;
    void UpdateMenus() override;
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    // The help tags of the play and pause buttons.
    void FindWindowTooltipsSelf(CWindow* window, Point where, Rect* tipRect, TCFString& tip,
                                TCFString& longTip) override;
    void Suspend() override;
    void Resume() override;
    // Refused with one beep while a write runs; closing the document ends
    // the program.
    bool Close(bool quitting) override;
    bool ConfirmClose(bool quitting) override;
    virtual void OpenFile(const TFSSpec& spec);
    bool DoSave() override;
    bool DoSaveAs(const TFSSpec& spec) override;
    void DoRevert() override;
    TCFString GetName() override;
    // Command-Option-Delete clears the disc; during a write, Delete does
    // nothing and Command-period cancels.
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    // After the files of one request were taken in: the media assets that
    // waited for it.
    void DoneOpening();

private:
    // What is left to do with an item after its file type was read.
    enum class Intake { kTaken, kAudio, kVideo, kItem };
    Intake SortByFileType(const TFSSpec& spec, long more);
    Intake SortByName(const TFSSpec& spec, OSType type);
    short DiscTypeForImage(const TFSSpec& spec, OSType type) const;
    short DiscTypeForVolume(const TFSSpec& volume) const;
    void TakeAudioFile(const TFSSpec& spec);
    void SortVideoFile(const TFSSpec& spec);
    void TakeItem(const TFSSpec& spec, long more);
    void SwitchToType(short discType);
    void KeepXAVolume();
    void ReadDisc(std::unique_ptr<CResFile>& file, CKavorSaver& reader);
    void ReportUnreadable(const LException& e, const TCFString& name);
    void DeletePanes();
    void ShowDiscAgain();
    void PrepareDocumentFile(CResFile& file, bool created);
    bool DoDiscCommand(long command);
    bool DoWriteCommand(long command);

public:

    // --- The main window
    void CreateKavor6GUI();
    // Null handle when the window has no such view.
    CHIView GetKavor6Control(unsigned long id) const;
    void SetKavor6ControlVisible(unsigned long id, bool visible);
    CNibDialog* GetNibDialog() const;
    CHIView GetFormatsDrawerItem(unsigned long id, long index, bool mustExist) const;
    Z6TimeDisplay* GetZ6TimeDisplay() const;
    CRiduDORURPane* GetKavorPane() const { return fKavorPane; }
    CDisc* GetAudioTracksDisc() { return GetDisc(); }
    CZ5ContentPane* GetCurrentContentPane() const { return fContentPane; }
    void ContentPaneGoingAway(CZ5ContentPane* pane);
    CZ5UIController* GetCurrentController() const { return fController; }
    CFormatsDrawer* GetFormatsDrawer() const { return fFormatsDrawer; }
    CDiscPane* GetDiscPane() const { return fDiscPane; }
    CView* GetContentArea() const { return fContentArea; }
    CView* GetBottomArea() const { return fBottomArea; }
    CPane* GetProgressArea() const { return fProgressArea; }
    short GetDiscType() const { return fDiscType; }

    // Content panes of the families, inside the content area; null where a
    // family's controller is not made.
    CZ5DataPane* CreateZ5DataPane();
    CZ5AudioPane* CreateZ5AudioPane();
    CZ5CopyPane* CreateZ5CopyPane();
    CZ5DVDPane* CreateZ5DVDPane();
    CZ5MP3Pane* CreateZ5MP3Pane();
    CZ5ContentPane* CreateNewContentPane(short discType);
    void HideAllBottomZ5Buttons();
    void EnableOrDisablePlayerButtons(bool enable);

    void UpdateWindowModified();
    void UpdateWindowProxy();
    void UpdateFillIndicator();
    void MarkFillIndicatorDirty() { fFillIndicatorDirty = true; }
    void MarkMediaKindDirty() { fMediaKindDirty = true; }
    bool FillIndicatorDirty() const { return fFillIndicatorDirty; }
    void SetRecorderPaneScanning(bool scanning);
    bool RecorderPaneScanning() const { return fScanning; }
    void FormatsDrawerToggled();
    // Opens a closed drawer, closes an open one.
    void ToggleFormatsDrawer();
    // The format a radio button of the drawer chose.
    void ChooseFormatFromDrawer(const HICommand& command);

    // --- Media assets (camcorders and the like) coming and going; reports
    // that arrive during a write or while documents open wait in a list.
    void MediaAssetDetected(KavorMediaAsset* asset);
    void MediaAssetDisappeared(KavorMediaAsset* asset);
    void HandleMediaAssetTodos();
    // Camcorders on FireWire come and go as camera assets of the video disc.
    void StartCameraMonitoring();
    CArray* GetMediaAssetTodo() const { return fMediaAssetTodo; }

    // --- Scripting: the disc's scripting object, made with the document and
    // kept for its whole life.
    CDiscAE* GetDiscAE() const { return fDiscAE; }

    // --- Disc types and tabs
    long DiscTypeToTab(short discType) const;
    void SetDiscSubtype(long subtype);
    void DoSetFormatTab(long tab);
    // The disc type last shown on tab 1 to 4.
    short GetTabDiscType(long tab) const;
    // The disc kept for the type, made or not; null outside 1 to 19.
    CDisc* GetKeptDisc(short discType) const;

    // The shortest time a scan shows its text, in ticks.
    static constexpr UInt32 kMinimumScanTicks = 20;

    // --- Writing
    // The places of the scripting event's two requests in the options'
    // document flags.
    static constexpr int kQuitAfterWritingFlag = 0;
    static constexpr int kAsynchronousWriteFlag = 1;
    // Disc states of CheckDisk and WaitForDisc: no recorder could be had for
    // the disc, the disc went out to be replaced, a usable disc, no usable
    // disc (given up).
    static constexpr short kDiscStateUnacquired = 5;
    static constexpr short kDiscStateEjected = 6;
    static constexpr short kDiscStateUsable = 8;
    static constexpr short kDiscStateNone = -1;

    void DeactivatePanesForWriting();
    void DoneWriting();
    void DeactivateCancelBurnButton();
    // Alert 254; nothing for the silent codes.
    void ReportBurningException(const LException& e);
    // The recorder settings sheet with no write behind it.
    void DoRecorderSettings();
    void UpdateWriteButton() {}
    // An image disc holding the source disc as a compressed or encrypted
    // image file; the caller deletes it.
    CDisc* CreateCompressedAndEncrytedDiscImageDisc(CDisc* source);
    bool IsRecorderAcquired() const { return fRecorderAcquired; }
    bool CancelRequested() const { return fCancelRequested; }
    // The progress of the write in progress; null between writes.
    CThermometerPane* GetWriteProgress() const { return fProgress; }
    // The outcome of a deferred write goes to the scripting object.
    void AsyncWriteEventDone(SInt32 result) override;

private:
    static CKavorPrefs* Prefs();
    void ShowPreferredDiscType();
    bool HandleWindowCommand(const HICommand& command);
    void AdvanceFillIndicatorType();
    bool RecorderSearchHeldBack() const;
    // The steps of SetDiscType.
    struct Obtained;
    Obtained ObtainDiscAndPane(short discType);
    void PutInCurrent(Obtained& obtained, short discType);
    CZ5UIController* ControllerForType(short discType) const;
    void SwapInController();
    void MakeGopher(CBureaucrat* gopher);
    void ShowTypeOnTab(short discType);
    void MakeDefaultPane();
    void MakeProgressArea();
    void MakeControllers();
    void DeleteControllers();
    // Made by init, hidden while it is fitted to the content area, then shown;
    // null without the family's controller.
    template <class Pane, class Controller, class Init> Pane* MakeContentPane(Controller* controller, Init init);
    void FitContentPane(CZ5ContentPane* pane);
    CResFile* KeptFile(short discType) const;
    void SetBottomButtonStyle(unsigned long id) const;
    void BindViews();
    // The write road's pieces.
    struct WriteRun;
    void RunWrite(WriteRun& run);
    void PrepareWrittenDisc(WriteRun& run);
    void WriteCopies(WriteRun& run);
    void FinishWrite(WriteRun& run);
    void FailWrite(WriteRun& run, const LException& e);
    // Server mode: waits for the client's image and makes the disc to write.
    void ReceiveServerDisc(WriteRun& run);
    CDisc* DoReceiveKavorAnywhereDisc(WriteRun& run);
    // Server mode: the client hears how the write ended.
    void EndServerWrite(WriteRun& run, bool succeeded);
    // The CD drive pool may read from the recorder's drive again.
    void GiveDriveBack(WriteRun& run);
    void ReleaseWrittenDiscs(WriteRun& run);
    void MakeProgressDisplayReady(CProgressIndicator* optionsPane);
    void DeleteWriteProgress();
    void RunServerWrite(tWriteOptions& options);
    void EjectForCheck();
    // The state a DVD-RAM with data gives: usable once the user agrees.
    short OverwriteDVDRAM();
    void SaveAsImage(CDisc* disc, TFSSpec& file, bool internal);
    void UndoImageSave(CDisc* disc, long menuBarState);
    void ShowImageProgress();
    void EndImageSave(CDisc* disc, long menuBarState);
    // The frame of a write to a tape or a hard disk.
    void WriteToDevice(bool tape);
    void CleanConvertedItems();
    void AddFlavorTracks(CArray& list, CCDDATrack* (*add)(CDisc*, const UInt8*, long, long));

protected:
    CDisc* fDisc = nullptr;
    short fDiscType = 0;
    CDiscPane* fDiscPane = nullptr;
    CRiduDORURPane* fKavorPane = nullptr;
    bool fWriting = false;
    bool fFillIndicatorDirty = false;
    bool fMediaKindDirty = false;
    CPane* fProgressArea = nullptr;
    TCFString fWindowTitle;
    TCFString fServerTextFormat;
    bool fFirstIdle = false;
    bool fScanning = false;
    CZ5UIController* fController = nullptr;
    CZ5UIControllerData* fDataController = nullptr;
    CZ5UIControllerAudio* fAudioController = nullptr;
    CZ5UIControllerCopy* fCopyController = nullptr;
    CZ5UIControllerOther* fOtherController = nullptr;
    CZ5UIControllerDVD* fDVDController = nullptr;
    CZ5UIControllerMP3* fMP3Controller = nullptr;
    CZUIControllerVideo* fVideoController = nullptr;
    CZ5ContentPane* fContentPane = nullptr;
    CView* fContentArea = nullptr;
    CView* fBottomArea = nullptr;
    CHIView fDisA;
    CHIView fDisB;
    std::array<CDisc*, kHighestDiscType + 1> fDiscs{};
    std::array<CResFile*, kHighestDiscType + 1> fFiles{};
    CFormatsDrawer* fFormatsDrawer = nullptr;
    std::array<short, kTabCount + 1> fTabDiscTypes{0, 13, 6, 18, 15};
    CDiscAE* fDiscAE = nullptr;
    // The media assets that came or went while the document could not take
    // them (MediaAssetTodoEntry).
    CArray* fMediaAssetTodo = nullptr;
    // The write state.
    bool fNeedsBlankDisc = false;
    bool fCancelRequested = false;
    bool fRecorderAcquired = false;
    bool fReceiving = false;
    CThermometerPane* fProgress = nullptr;
    // The files made for the write in progress (the image of a compressed
    // disc), by path; deleted when the write ends.
    std::vector<std::string> fConvertedItems;
};

// The one document, while it lives.
extern CRiduDORURDoc* gDoc;

// Whether to write the disc at once; canUseDAO tells whether the recorder
// and the disc in it allow it at all.
bool UseDAO(CDisc* disc, bool& canUseDAO);
// The finishing sound: 'snd ' 128 of the current resource file, else a beep.
void PlayBING();

// Whether a name's suffix (".iso") marks a disc image; the case counts.
bool IsDiskImageExtension(const TCFString& suffix);
