// The controller of audio CDs (plain, enhanced and mixed-mode): it adds sound
// files and dragged sound regions as tracks, removes them, sets their pauses,
// opens the track information sheet, keeps the bottom bar and the menus in
// step with the track list's selection, and owns the CD-Text box of the
// formats drawer. It also plays the tracks for preview through the bottom
// bar's player group, extracts tracks to sound files, and looks up and
// submits the titles of the audio CDs the tracks come from.
#pragma once

#include "src/app/controllers/CZ5UIController.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/text/TCFString.h"

#include <memory>
#include <vector>

class CAddAudioTrackResult;
class CArray;
class CDisc;
class CDropData;
class CTrack;
class CTrackPlayer;
class CView;
class CXAudioTrackList;
class CZ5AudioPane;
class TFSSpec;
class Z6TimeDisplay;

class CZ5UIControllerAudio : public CZ5UIController, public LPeriodical {
public:
    // Menu commands of the audio disc.
    enum : long {
        kUndoCommand = 16,
        kClearCommand = 21,
        kTextMarkersCommand = 23105,
        kNumericMarkersCommand = 23106,
        kTrackInfoClickCommand = 23109,
        kDetailedTimeCommand = 23110,
        kFirstPauseCommand = 23200,
        kLastPauseCommand = 23400,
        kWriteCommand = 25002,
        kAddCommand = 25006,
        kRemoveCommand = 25007,
        kPlayCommand = 25008,
        kPlayPauseCommand = 25009,
        kStopCommand = 25013,
        kScanForwardCommand = 25054,
        kScanBackwardCommand = 25055,
        kNextTrackCommand = 25056,
        kPreviousTrackCommand = 25057,
        kExtractCommand = 25079,
        kLookUpTitlesCommand = 25085,
        kTrackInfoCommand = 25093,
        kSubmitTitlesCommand = 25095,
    };
    // A disc takes 99 tracks; the adding stops once this many are there.
    static constexpr short kMostTracksBeforeAdding = 98;
    // The shortest pause a track gets from the pause commands, in sectors.
    static constexpr long kShortestPause = 5;
    // A frame is one sector, 1/75 s.
    static constexpr long kFramesPerSecond = 75;
    // Previous track goes back to the start of the playing track after this
    // many frames; a backward scan off a track's start lands this far
    // before the end of the track before it.
    static constexpr long kRestartFrames = 149;
    static constexpr long kScanBackLanding = 30;
    // The texts of the audio controller and of its pane.
    static constexpr short kAudioStrings = 247;
    static constexpr short kDocumentStrings = 8101;
    static constexpr short kDiscMessages = 202;

    explicit CZ5UIControllerAudio(CRiduDORURDoc* document, const OSType* buttons = kStealTheseButtonsAudio,
                                  long count = 4);
    ~CZ5UIControllerAudio() override;

    // --- The protocol
    CBureaucrat* SwapIn() override;
    void SwapOut(bool destroy) override;
    void DisableUIForWriting() override;
    void RefreshContentsPane() override;
    void Resume() override;
    void UpdateFormatsDrawer() override;
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;

    // --- The chain of command
    void Dawdle(long* maxSleep) override;
    void UpdateMenus() override;
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void DoCommand(long command) override;

    // --- The audio disc
    virtual void AdjustButtons();
    virtual void AdjustPlayerButtons(bool force);
    // The periodic task: feeds the player and follows it.
    void SpendTime(const EventRecord& event) override;
    virtual void PlayerTime();
    // The pane's track list, or null.
    virtual CXAudioTrackList* GetTrackList() const;
    virtual CView* GetTitleCaption() const { return nullptr; }
    // The document's audio disc.
    virtual CDisc* GetDisc() const;
    // The current content pane when it is an audio pane, else null.
    virtual CZ5AudioPane* GetZ5AudioPane() const;

    void UpdateSummary();
    void MarkSummaryDirty() { fSummaryDirty = true; }
    bool IsSummaryDirty() const { return fSummaryDirty; }
    void UpdateMenusAdjust();

    // --- Tracks
    void DoAcceptDropData(CDropData* drop);
    // Adds the files (sorted) as tracks from the 0-based row on, selecting
    // the new rows.
    void DoAddTFSSpecList(std::vector<TFSSpec>& files, long row, CAddAudioTrackResult* result);
    // Sound regions dragged from sound editors, one track per item.
    void DoAddItemList(CArray* list, OSType flavor, long row);
    void DoAddFiles();
    void DisplayAddAudioTrackResults(const CAddAudioTrackResult& result);
    void DoRemoveTrack();
    // pause in sectors.
    void DoSetPause(long pause);
    void DoTrackInfo(bool fromDoubleClick);
    // A look-up needs a track from an audio CD; a submission the whole of
    // one CD, titled by the user.
    bool CDDBValid();
    bool CDDBSubmitValid();
    void DoCDDB();
    void DoCDDBSubmit();

    // --- The preview player
    void StartPlaying(short track, bool start, long position);
    void StopPlaying();
    void PausePlaying();
    void DoSkipTrack(bool next);
    void DoScan(bool forward);
    void UpdateTimeDisplay();
    short GetPlayerTrackNumber() const;
    short GetTrackNumber(CTrack* track) const;
    Z6TimeDisplay* GetZ6TimeDisplay() const;
    bool IsPlaying() const { return fPlaying; }
    CTrackPlayer* GetPlayer() const { return fPlayer.get(); }
    short GetShownTrack() const { return fShownTrack; }
    long GetShownPosition() const { return fShownPosition; }

    // --- Extraction
    // The selected rows' track numbers (1-based), appended; their count.
    short GetTracksToExtract(std::vector<short>& tracks) const;
    void DoExtractAudio();
    // The file (of an extracted track) in the place of track n, 1-based.
    void ReplaceExtractedTrack(const TFSSpec& file, short n);

    bool IsSelectionChanging() const { return fSelectionChanging; }

protected:
    // A player without a track, on the default output.
    virtual CTrackPlayer* NewPlayer();

private:
    class StSelectionChanging;

    // Whether the list, when there is one, let its in-place edit close.
    bool CloseInlineEdit();
    short CountTracks() const;
    short CountSelected() const;
    short FirstSelectedRow() const;
    void SelectRowAlone(short row);
    void SetPlayerMark(short track);
    void ShowPlayButton(bool playing);
    void UpdateWindows() const;
    void RefreshTrackList();
    // The tracks' rows again, after something changed them behind the list.
    void ToggleMarkers(bool text);
    void TakeCDTextBox();

    bool fSelectionChanging = false;
    bool fSummaryDirty = true;
    bool fPlaying = false;
    std::unique_ptr<CTrackPlayer> fPlayer;
    short fShownTrack = 0;
    long fShownPosition = 0;
    CArray* fWatchedTracks = nullptr;
};

// Button updates wait while rows are selected one by one.
class CZ5UIControllerAudio::StSelectionChanging {
public:
    explicit StSelectionChanging(CZ5UIControllerAudio& controller)
        : fController(controller), fWas(controller.fSelectionChanging) {
        controller.fSelectionChanging = true;
    }
    ~StSelectionChanging() { fController.fSelectionChanging = fWas; }
    StSelectionChanging(const StSelectionChanging&) = delete;
    StSelectionChanging& operator=(const StSelectionChanging&) = delete;

private:
    CZ5UIControllerAudio& fController;
    bool fWas;
};

// Where an extracted track goes: a save dialog for one, a folder for
// several (then the name made unique there). Cancelling fails silently.
void PickFile(TFSSpec& file, const TCFString& name, OSType type, bool several);

// A file name for the track's sound once extracted: its name less a known
// sound or film suffix, with ".aif".
TCFString ExtractedTrackName(CTrack* track);
