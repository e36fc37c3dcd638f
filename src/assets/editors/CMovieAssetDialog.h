// The movie editor: a sheet that plays a movie asset, marks the part of it
// that goes onto the disc on a timeline, chooses how chapters are made,
// picks the frame that stands for the asset and edits its descriptions.
#pragma once

#include "carbon/events/CarbonEvents.h"
#include "src/assets/editors/CViwexEditorTimeLine.h"
#include "src/assets/editors/KavorMediaAssetInfoDialog.h"
#include "src/assets/editors/ViwexMarkers.h"
#include "src/foundation/core/LPeriodical.h"

class KavorMediaAssetMovie;
class TMovieView;

class CMovieAssetDialog : public KavorMediaAssetInfoDialog, public LPeriodical {
public:
    static constexpr OSType kTabsID = 'ETbs', kMovieID = 'MMov', kTimelineID = 'MTim';
    static constexpr OSType kPlayID = 'Eply', kPauseID = 'Epau', kDurationID = 'Mdur', kChaptersID = 'Mchp';
    static constexpr OSType kThumbnailID = 'Thmb', kThumbnail2ID = 'Thm2';
    static constexpr UInt32 kSetPreviewCommand = 'MSld';
    static constexpr long kOK = 'ok  ';
    // What DoMovieAssetDialog answers when the editor could not open.
    static constexpr long kCancelCommand = 101;

    // Runs the editor over the front window; answers the command that ended
    // it (OK or cancel). A movie that cannot be opened is told in an alert.
    static long DoMovieAssetDialog(KavorMediaAssetMovie& asset);

    // The timeline's marker for an asset's kept range in a movie of that
    // duration (90 kHz), always inside the movie.
    static ViwexMarker MarkerForRange(SInt64 start, SInt64 end, SInt64 duration);
    // Takes the one range of the markers into the asset; false, the asset
    // unchanged, for any other count or an empty range.
    static bool KeepRange(KavorMediaAsset& asset, const ViwexMarkers& markers);

    // Throws 'nilP' for an asset without a video file analysis.
    explicit CMovieAssetDialog(KavorMediaAssetMovie& asset);
    ~CMovieAssetDialog() override;

    // Throws when the asset's movie cannot be opened.
    void IMovieAssetDialog();

    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, Byte keyCode, EventRecord* event) override;
    void SpendTime(const EventRecord& event) override;
    void UpdateAssetInfo(KavorMediaAsset* asset) override;

    TMovieView* GetMovieView() const { return fMovieView; }
    ViwexEditorTimeLineDisplay* GetTimeline() const { return fTimeline.GetDisplay(); }
    void UpdateTimeline();
    void UpdateDuration();
    void UpdatePlayPauseButton();
    void NextFrame();
    void PreviousFrame();
    void SetButtonPicture();
    void ButtonPictureChanged();

private:
    static void TimerStatic(EventLoopTimerRef timer, void* self);
    bool ArrowKey(char theChar);
    void TogglePlaying();

    KavorMediaAssetMovie& fAsset;
    TMovieView* fMovieView = nullptr;
    CViwexEditorTimeLine fTimeline;
    CHIView fPlayButton;
    CHIView fPauseButton;
    bool fShownPlaying = false;
    ViwexMarkers fShownMarkers;
    TCFString fDurationFormat;
    EventLoopTimerRef fTimer = nullptr;

    static long cDialogTab;
};

// The chapters pop-up's items and the asset's chapter setting.
long MenuItemToChapterMinutes(long item);
long ChapterMinutesToMenuItem(long minutes);
