/*
 * Runs one modal sheet in which a movie view, a timeline and the asset's controls are kept in step
 * by polling. IMovieAssetDialog loads the asset's values into the views; from then on a timer
 * calls SpendTime, which carries the movie's time to the timeline and the marker's length to the
 * duration text. The way back is UpdateAssetInfo, run on a tab change and on OK, which writes the
 * chapter setting and the range into the asset. Times are 90 kHz ticks.
 */
#include "src/assets/editors/CMovieAssetDialog.h"

#include "base/MacErrors.h"
#include "src/assets/editors/TMovieView.h"
#include "src/assets/model/KavorMediaAssetMovie.h"
#include "src/assets/model/UTimeConversion.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/skin/Z6Picture.h"
#include "src/hiview/views/CHITabsView.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/media/analysis/CFileInfo.h"

#include <algorithm>
#include <memory>

namespace {
// Indexed by the menu item less one: item 1 is -1, item 3 is 1 and item 7 is 10.
constexpr long kChapterMinutes[] = {-1, 0, 1, 2, 3, 5, 10};
constexpr long kChapterItems = sizeof kChapterMinutes / sizeof kChapterMinutes[0];
constexpr EventTimerInterval kPeriod = kEventDurationSecond / 30;
constexpr char kLeftArrow = 28, kRightArrow = 29, kSpace = 32;
constexpr long kInfoTab = 1;

TCFString Text(const char* text) {
    return TCFString(text, kCFStringEncodingUTF8);
}
} // namespace

// Shared by all editors, so the next one opens on the tab that was showing at the last OK.
long CMovieAssetDialog::cDialogTab = 1;

long MenuItemToChapterMinutes(long item) {
    return item >= 1 && item <= kChapterItems ? kChapterMinutes[item - 1] : 0;
}

// Minutes that no item holds, 4 for example, show as item 1.
long ChapterMinutesToMenuItem(long minutes) {
    for (long item = 1; item <= kChapterItems; ++item)
        if (kChapterMinutes[item - 1] == minutes) return item;
    return 1;
}

long CMovieAssetDialog::DoMovieAssetDialog(KavorMediaAssetMovie& asset) {
    std::unique_ptr<CMovieAssetDialog> dialog;
    // The editor is reached from clicks and keys whose handlers keep
    // failures to themselves: the user hears of a movie that cannot open.
    try {
        dialog = std::make_unique<CMovieAssetDialog>(asset);
        dialog->IMovieAssetDialog();
    } catch (const LException& e) {
        ErrorAlert(e);
        return kCancelCommand;
    }
    return dialog->DoModalDialog(kDefaultCommand);
}

CMovieAssetDialog::CMovieAssetDialog(KavorMediaAssetMovie& asset) : fAsset(asset) {
    if (!asset.GetFileInfo()) LException::Throw('nilP');
}

CMovieAssetDialog::~CMovieAssetDialog() {
    // The timer holds a bare pointer to this dialog, so it goes first, before the views its
    // routine uses.
    if (fTimer) RemoveEventLoopTimer(fTimer);
    // The timeline must not reach back into an editor that is going away.
    if (fTimeline.GetDisplay()) {
        fTimeline.SetDialog(nullptr);
        fTimeline.SetMovieView(nullptr);
    }
    if (fMovieView) fMovieView->DisposeMovie();
}

void CMovieAssetDialog::IMovieAssetDialog() {
    // The nib's timeline is made through this class's registration.
    ViwexEditorTimeLineDisplay::RegisterClass();
    IMediaAssetInfoDialog("Kavor", "MovieEditor");
    if (CWindow* parent = gDesktop ? gDesktop->GetTopWindow() : nullptr)
        GetWindow()->SetSheetWindowParent(parent);
    CNibDialog* dialog = GetNibDialog();
    CHITabsView tabs(dialog->FindHIViewByID(kTabsID, 0, true));
    tabs.UncoverTabRow();
    tabs.SetValue(SInt32(cDialogTab));
    // The nib's text is the pattern the length is put into; it must be read before UpdateDuration
    // replaces it.
    fDurationFormat = dialog->FindHIViewByID(kDurationID, 0, true).GetStaticText();
    dialog->FindHIViewByID(kChaptersID, 0, true)
        .SetValue(SInt32(ChapterMinutesToMenuItem(fAsset.GetChapterMinutes())));
    SetCurrentAsset(&fAsset);

    fMovieView = GetTViewFromControl<TMovieView>(dialog->FindHIViewByID(kMovieID, 0, true), true);
    const TFSSpec file = fAsset.GetFileInfo()->GetFSSpec();
    if (!fMovieView->SetMovieFile(file))
        LException::Throw('nilP', Text("The movie “^0” cannot be played: its pictures cannot be read.")
                                      .PlugParams(file.GetDisplayName()));
    fTimeline = CViwexEditorTimeLine(dialog->FindHIViewByID(kTimelineID, 0, true));
    fTimeline.SetMovieView(fMovieView);
    fTimeline.SetDialog(this);
    MovieTimeInfo info;
    fMovieView->GetTimeInfo(&info);
    fTimeline.SetTimeInfo(info);

    ViwexMarkers markers;
    // The movie's end serves as its duration. In a movie of 900000 ticks, a kept range of 90000 to
    // 0 becomes the marker 90000 to 900000.
    markers.AddMarker(MarkerForRange(fAsset.GetStartTime90000(), fAsset.GetEndTime90000(), info.end));
    fTimeline.SetMarkers(markers);

    fPlayButton = dialog->FindHIViewByID(kPlayID, 0, true);
    fPauseButton = dialog->FindHIViewByID(kPauseID, 0, true);
    fMovieView->GotoTime(fAsset.GetPreviewTime());
    UpdateTimeline();
    // With the movie at rest, this makes UpdatePlayPauseButton see a change and set both buttons;
    // with the initial false it would return at once and leave them as the nib has them.
    fShownPlaying = true;
    UpdatePlayPauseButton();
    ButtonPictureChanged();
    UpdateDuration();
    static EventLoopTimerUPP routine = NewEventLoopTimerUPP(TimerStatic);
    // Installed last, when the views and markers its routine reads are in place.
    if (OSStatus status = InstallEventLoopTimer(GetMainEventLoop(), kPeriod, kPeriod, routine, this, &fTimer))
        LException::Throw(status);
}

void CMovieAssetDialog::TimerStatic(EventLoopTimerRef, void* self) {
    static_cast<CMovieAssetDialog*>(self)->SpendTime(EventRecord{});
}

// The movie gets its time first, so that the timeline and the buttons show where it stands after
// this pass.
void CMovieAssetDialog::SpendTime(const EventRecord&) {
    if (!fMovieView) return;
    fMovieView->Idle();
    UpdateTimeline();
    UpdatePlayPauseButton();
    UpdateDuration();
}

void CMovieAssetDialog::UpdateTimeline() {
    if (!fMovieView || !fTimeline.GetDisplay()) return;
    MovieTimeInfo info;
    fMovieView->GetTimeInfo(&info);
    fTimeline.SetTimeInfo(info);
}

void CMovieAssetDialog::UpdatePlayPauseButton() {
    const bool playing = fMovieView && fMovieView->IsPlaying();
    if (playing == fShownPlaying) return;
    fShownPlaying = playing;
    fPlayButton.SetVisible(!playing);
    fPauseButton.SetVisible(playing);
}

void CMovieAssetDialog::UpdateDuration() {
    // The markers last shown are compared first, so the text is set anew only after a change of
    // range. An empty set is remembered but leaves the old text standing.
    if (!fTimeline.GetDisplay() || fTimeline.GetMarkers() == fShownMarkers) return;
    fShownMarkers = fTimeline.GetMarkers();
    if (fShownMarkers.Count() == 0) return;
    MovieTimeInfo info;
    fMovieView->GetTimeInfo(&info);
    const TCFString length = UTimeConversion::Duration90000ToString(fShownMarkers.Marker(0).Length(),
                                                                    info.frameDuration, true, false);
    GetNibDialog()->FindHIViewByID(kDurationID, 0, true).SetStaticText(fDurationFormat.PlugParams(length));
}

void CMovieAssetDialog::TogglePlaying() {
    if (fMovieView->IsPlaying())
        fMovieView->PausePlaying();
    else
        fMovieView->StartPlaying();
    UpdatePlayPauseButton();
}

// A playing movie is paused first, or it would run on from the frame just reached. The step is
// asked of the timeline, not of the movie view: at 25 frames a second, 90000 becomes 93600.
void CMovieAssetDialog::NextFrame() {
    if (fMovieView->IsPlaying()) {
        fMovieView->PausePlaying();
        UpdatePlayPauseButton();
    }
    MovieTimeInfo info;
    fMovieView->GetTimeInfo(&info);
    fTimeline.SetPlayheadAndMarkerTime(info.current + info.frameDuration);
}

void CMovieAssetDialog::PreviousFrame() {
    if (fMovieView->IsPlaying()) {
        fMovieView->PausePlaying();
        UpdatePlayPauseButton();
    }
    MovieTimeInfo info;
    fMovieView->GetTimeInfo(&info);
    // Near the start the step is cut at 0: 1000 less 3600 gives 0, not -2600.
    fTimeline.SetPlayheadAndMarkerTime(std::max<SInt64>(0, info.current - info.frameDuration));
}

bool CMovieAssetDialog::ArrowKey(char theChar) {
    if (theChar == kLeftArrow)
        PreviousFrame();
    else if (theChar == kRightArrow)
        NextFrame();
    else
        return false;
    return true;
}

void CMovieAssetDialog::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    if (ArrowKey(theChar)) return;
    if (theChar == kSpace) {
        (fMovieView->IsPlaying() ? fPauseButton : fPlayButton).SimulateClick(0);
        return;
    }
    KavorMediaAssetInfoDialog::DoKeyDown(theChar, keyCode, event);
}

// Held arrows step on frame by frame. A held space is not turned into clicks here, which would
// flip between play and pause.
void CMovieAssetDialog::DoAutoKey(char theChar, Byte keyCode, EventRecord* event) {
    if (!ArrowKey(theChar)) KavorMediaAssetInfoDialog::DoAutoKey(theChar, keyCode, event);
}

void CMovieAssetDialog::SetButtonPicture() {
    SInt64 time = 0;
    TCGImageRef picture = fMovieView->GetThumbnail(&time);
    // Without a picture the asset keeps its preview and is not told of a change.
    if (picture.IsNull()) return;
    fAsset.SetPreview(picture.Get(), time);
    ButtonPictureChanged();
    fAsset.AssetChanged();
}

void CMovieAssetDialog::ButtonPictureChanged() {
    TCGImageRef preview = TCGImageRef::Adopt(fAsset.GetPreview());
    const CFileInfo* info = fAsset.GetFileInfo();
    const bool dv = info && info->IsDV();
    for (OSType id : {kThumbnailID, kThumbnail2ID}) {
        CHIView view = GetNibDialog()->FindHIViewByID(id, 0, false);
        auto* picture = view.IsNull() ? nullptr : dynamic_cast<Z6Picture*>(view.GetTViewPlus(false));
        if (!picture) continue;
        picture->SetImage(preview, true, !dv, !dv);
        view.Invalidate();
    }
}

// The base class takes over its own fields first. The chapter setting is then written on every
// call, the range only when the timeline exists and holds one marker that is not empty.
void CMovieAssetDialog::UpdateAssetInfo(KavorMediaAsset* asset) {
    KavorMediaAssetInfoDialog::UpdateAssetInfo(asset);
    fAsset.SetChapterMinutes(
        MenuItemToChapterMinutes(GetNibDialog()->FindHIViewByID(kChaptersID, 0, true).GetValue()));
    if (fTimeline.GetDisplay() && KeepRange(fAsset, fTimeline.GetMarkers())) fAsset.AssetChanged();
}

// The end is settled first because the start is held to it: 200 to 100 gives the empty marker 100
// to 100, which KeepRange refuses. The duration must not be negative, as std::clamp needs its
// upper bound at or above the lower one.
ViwexMarker CMovieAssetDialog::MarkerForRange(SInt64 start, SInt64 end, SInt64 duration) {
    // An end of 0 is the movie's end, as everywhere the range is read.
    if (end > duration || end <= 0) end = duration;
    return ViwexMarker{std::clamp<SInt64>(start, 0, end), end};
}

bool CMovieAssetDialog::KeepRange(KavorMediaAsset& asset, const ViwexMarkers& markers) {
    // An empty range would read as the whole movie: the asset keeps its own.
    if (markers.Count() != 1 || markers.Marker(0).Length() <= 0) return false;
    // The end stored is a real time, even for an asset that had 0 for the movie's end.
    asset.SetStartTime90000(markers.Marker(0).begin);
    asset.SetEndTime90000(markers.Marker(0).end);
    return true;
}

// Commands that return eventNotHandledErr are acted on here, yet Carbon may still pass the event
// to further handlers; they do not go to the base class from here. OK does both: it stores the
// edits, then goes to the base class.
OSStatus CMovieAssetDialog::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef,
                                             EventRef event) {
    switch (command.commandID) {
    case kTabsID: {
        const long tab = GetNibDialog()->FindHIViewByID(kTabsID, 0, true).GetValue();
        // Edits are stored before the time description is made again, since the refresh below
        // overwrites its field. The field's index counts from 0, the asset's description from 1.
        UpdateAssetInfo(&fAsset);
        if (tab == kInfoTab) {
            fAsset.UpdateTimeDescriptionIfApplicable();
            GetNibDialog()
                ->FindHIViewByID(kDescriptionIDs[2], 0, true)
                .SetEditText(fAsset.GetAssetDescription(3));
        }
        return eventNotHandledErr;
    }
    case kPlayID:
        TogglePlaying();
        return eventNotHandledErr;
    case kSetPreviewCommand:
        SetButtonPicture();
        return eventNotHandledErr;
    case kThumbnailID:
        fMovieView->GotoTime(fAsset.GetPreviewTime());
        UpdateTimeline();
        return eventNotHandledErr;
    case kOK:
        cDialogTab = GetNibDialog()->FindHIViewByID(kTabsID, 0, true).GetValue();
        UpdateAssetInfo(&fAsset);
        break;
    default:
        break;
    }
    return KavorMediaAssetInfoDialog::ProcessHICommand(command, callRef, event);
}
