/*
 * Runs a modal sheet over one disc and one current track: the disc's texts and the title pool hold
 * the data, and the edit fields are a working copy of it. IKavorAudioInfoDialog looks up the
 * views, hooks the keys of the two track fields and fills the sheet. From then on
 * UpdateTrackAndDiscInfo copies the data to the fields and SaveTrackAndDiscInfo copies the fields
 * back, both for the track that fTrack names at that moment. Stepping therefore saves first, then
 * changes fTrack, then updates. Arrow and Enter keys become clicks on the step buttons, so a key
 * can do no more than the button allows.
 */
#include "src/ui/audioinfo/KavorAudioInfoDialog.h"

#include "carbon/events/CarbonEvents.h"
#include "carbon/processes/Sound.h"
#include "src/audio/quicktime/UQTAudioConverter.h"
#include "src/audio/soundfiles/CSoundFile.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/contents/sound/CDataAudioDiscSegment.h"
#include "src/contents/sound/CDataSound.h"
#include "src/contents/sound/CDataSoundQT.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/UDisc.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/MSF.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/views/CPane.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/events/TCarbonEvent.h"

#include <map>

namespace {

constexpr short kRefusedBeep = 1;
constexpr char kEnterChar = 3;
constexpr char kLeftArrowChar = 28;
constexpr char kRightArrowChar = 29;
constexpr short kMiddleTruncation = 0x4000;
constexpr long kPathWidth = 1500;

constexpr OSType kViewSignatures[] = {'L---', '---R', 'Atit', 'Aart', 'Atyp', 'Alen', 'TonC', 'TwhE', 'Ttit',
                                      'Tart', 'Ttyp', 'Tlen', 'Twhe', 'Tdtt', 'TdsC', 'TsvA', 'TnoT'};
// What only some tracks show; each content shows its own again.
constexpr OSType kSourceViews[] = {'TwhE', 'Twhe', 'TdsC', 'TsvA', 'TonC', 'Tdtt'};

// The sheet goes whatever way its run ends.
struct DialogDeleter {
    void operator()(KavorAudioInfoDialog* dialog) const { delete dialog; }
};

} // namespace

// The header only declares this type, so the constructor and destructor that handle its unique_ptr
// have to stay in this file, below the full definition.
struct KavorAudioInfoDialog::Views {
    std::map<OSType, CHIView> bySignature;
};

KavorAudioInfoDialog::KavorAudioInfoDialog() : fViews(std::make_unique<Views>()) {}

// The fields' handlers go before the window that holds the fields.
KavorAudioInfoDialog::~KavorAudioInfoDialog() {
    fTitleKeys.reset();
    fArtistKeys.reset();
}

// A null parent leaves the window without a sheet parent. Any result other than kDefaultCommand
// skips the last save, but texts already saved by stepping to another track or by saving a
// converted sound stay saved.
void KavorAudioInfoDialog::DoKavorAudioInfoDialog(CDisc* disc, short track, CPane* pane, short tab,
                                                  CWindow* parent) {
    std::unique_ptr<KavorAudioInfoDialog, DialogDeleter> dialog(new KavorAudioInfoDialog);
    dialog->IKavorAudioInfoDialog(disc, track, pane, tab);
    if (parent) dialog->GetWindow()->SetSheetWindowParent(parent);
    if (dialog->DoModalDialog(kDefaultCommand) == kDefaultCommand) dialog->SaveTrackAndDiscInfo();
}

void KavorAudioInfoDialog::IKavorAudioInfoDialog(CDisc* disc, short track, CPane* pane, short tab) {
    // A null disc is refused here because the update, save and title methods use fDisc without
    // testing it.
    if (!disc) Fail(paramErr);
    fDisc = disc;
    fTrack = track;
    fPane = pane;
    INibDialogDirector(TCFString("AudioInfo"), TCFString("AudioInfo"), gApplication);
    CNibDialog* dialog = GetNibDialog();
    fTabs = CHITabsView(dialog->FindHIViewByID('Tabs', 0, true));
    fTabs.UncoverTabRow();
    // The map has to be filled before the first call of View, which includes the key handlers'
    // installation just below.
    for (OSType signature : kViewSignatures)
        fViews->bySignature[signature] = dialog->FindHIViewByID(signature, 0, true);
    dialog->SetDefaultHIButton('ok  ', 0);
    dialog->SetCancelHIButton('not!', 0);

    fTitleKeys = std::make_unique<TEventHandler<KavorAudioInfoDialog>>(this, &KavorAudioInfoDialog::HandleKeyDown);
    fArtistKeys = std::make_unique<TEventHandler<KavorAudioInfoDialog>>(this, &KavorAudioInfoDialog::HandleKeyDown);
    FailOSErr(fTitleKeys->Install(View('Ttit').GetEventTarget(), kEventClassKeyboard, kEventRawKeyDown));
    FailOSErr(fArtistKeys->Install(View('Tart').GetEventTarget(), kEventClassKeyboard, kEventRawKeyDown));

    // The tab is set first because DoTabsChanged reads it back to decide whether the step buttons
    // show.
    fTabs.SetValue(tab);
    DoTabsChanged();
    UpdateTrackAndDiscInfo();
}

// A signature that is not in kViewSignatures makes at() throw, so a view that is to be reached
// this way needs an entry in that table.
CHIView& KavorAudioInfoDialog::View(OSType signature) { return fViews->bySignature.at(signature); }

// Tracks count from 1, so on a disc of 5 tracks 0 and 6 give null, and an empty disc gives null
// for every number. Callers must expect null.
CTrackData* KavorAudioInfoDialog::CurrentContent() const {
    if (!fDisc || fTrack < 1 || fTrack > fDisc->GetNumTracks()) return nullptr;
    CTrack* track = fDisc->NthTrack(fTrack);
    return track ? track->GetTrackData() : nullptr;
}

void KavorAudioInfoDialog::UpdateTrackAndDiscInfo() {
    CTrackData* content = CurrentContent();
    // Index 0 means the disc itself and a track number means that track; the second argument is 0
    // for the title and 1 for the artist.
    View('Atit').SetEditText(fDisc->GetCDTextInfo(0, 0));
    View('Aart').SetEditText(fDisc->GetCDTextInfo(0, 1));
    View('Alen').SetStaticText(SectorsToTime(fDisc->CalcDiscSize(true, false), true));
    // All source views are hidden before ShowSource shows those that fit, or the last track's
    // source would stay beside the new one's.
    for (OSType signature : kSourceViews) View(signature).Hide();

    if (content) {
        TCFString name, kind;
        content->GetDescription(name, kind, nullptr);
        View('Ttit').SetEditText(name);
        View('Ttyp').SetStaticText(kind);
        View('Tart').SetEditText(fDisc->GetCDTextInfo(fTrack, 1));
        View('Tlen').SetStaticText(SectorsToTime(content->GetNumSectors(), true));
        ShowSource(content);
        View('Ttit').Show();
        View('Tart').Show();
        View('TnoT').Hide();
    } else {
        // The title is emptied as well as hidden, so that no text of an earlier track is left in
        // the field.
        View('Ttit').SetEditText(TCFString());
        View('Ttit').Hide();
        View('Tart').Hide();
        View('TnoT').Show();
    }

    UpdateWindowTitle();
    ButtonHygiene();
    gDesktop->UpdateWindows();
    FixFocus();
}

// Where the track's sound comes from: the audio CD it is read from, named
// as the title pool knows it, or the file it is read from.
void KavorAudioInfoDialog::ShowSource(CTrackData* content) {
    // The first test that succeeds decides, so a track with a disc ID is shown as coming from its
    // CD even if its content would also pass one of the casts below.
    if (unsigned long discID = content->GetDiscID()) {
        View('TonC').Show();
        View('Tdtt').SetStaticText(UTitlePool::GetDiscTitleAndArtist(discID));
        View('Tdtt').Show();
        return;
    }
    if (auto* movie = dynamic_cast<CDataSoundQT*>(content)) {
        TFSSpec file;
        if (!movie->GetFSSpec(file)) return;
        View('TwhE').Show();
        View('Twhe').Show();
        DisplayPath(file, View('Twhe'));
        return;
    }
    auto* sound = dynamic_cast<CDataSound*>(content);
    if (!sound) return;
    // A converted sound shows the save button and no path; the path is shown only for sounds that
    // are not converted.
    if (sound->IsQTConverted()) {
        View('TwhE').Show();
        View('TdsC').Show();
        View('TsvA').Show();
        return;
    }
    AudioSpec spec;
    sound->GetAudioSpec(&spec);
    View('TwhE').Show();
    View('Twhe').Show();
    DisplayPath(spec.file, View('Twhe'));
}

// Writes the fields to the track in fTrack, so it must run before fTrack changes. Without a
// current track the disc's own title and artist are still saved.
void KavorAudioInfoDialog::SaveTrackAndDiscInfo() {
    if (fPane) fPane->Refresh();
    // A track read from an audio CD names the CD in the title pool too.
    unsigned long discID = 0;
    if (CTrackData* content = CurrentContent()) {
        TCFString title = View('Ttit').GetEditText();
        content->SetTrackTitle(&title);
        TCFString artist = View('Tart').GetEditText();
        fDisc->SetCDTextInfo(fTrack, 1, artist);
        discID = content->GetDiscID();
        // The pool's track artist is filed under the segment's own audio index, not under fTrack,
        // which is the position on this disc.
        if (auto* segment = dynamic_cast<CDataAudioDiscSegment*>(content); segment && discID != 0)
            UTitlePool::SetTrackArtist(discID, segment->GetAudioIndex(), artist);
    }
    TCFString discTitle = View('Atit').GetEditText(), discArtist = View('Aart').GetEditText();
    // The ID is still 0 when there is no track or its content has no disc ID; the pool is then
    // left alone.
    if (discID != 0) UTitlePool::SetDiscTitle(discID, discTitle);
    fDisc->SetCDTextInfo(0, 0, discTitle);
    fDisc->SetCDTextInfo(0, 1, discArtist);
    if (discID != 0) UTitlePool::SetDiscArtist(discID, discArtist);
    UDisc::UpdateTrackTitles(fDisc);
}

void KavorAudioInfoDialog::SetCurrentTrack(short track) {
    // The range is tested first, so a step past either end beeps without validating the texts.
    // From track 1, a step back asks for 0 and is refused.
    if (track < 1 || track > fDisc->GetNumTracks() || !Validate()) {
        SysBeep(kRefusedBeep);
        return;
    }
    SaveTrackAndDiscInfo();
    fTrack = track;
    UpdateTrackAndDiscInfo();
}

OSStatus KavorAudioInfoDialog::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    switch (command.commandID) {
    case '---R': SetCurrentTrack(short(fTrack + 1)); break;
    case 'L---': SetCurrentTrack(short(fTrack - 1)); break;
    case 'Tabs': DoTabsChanged(); break;
    case 'TsvA': DoSaveAsQTConverted(); break;
    default: return CNibDialogDirector::ProcessHICommand(command, callRef, event);
    }
    return noErr;
}

void KavorAudioInfoDialog::DoKeyDown(char theChar, unsigned char keyCode, EventRecord* event) {
    switch (theChar) {
    case kEnterChar:
    case kRightArrowChar: PressButton('---R'); break;
    case kLeftArrowChar: PressButton('L---'); break;
    default: CNibDialogDirector::DoKeyDown(theChar, keyCode, event); break;
    }
}

// Enter is taken here too: the window would make it the sheet's OK before
// the dialog's own keys hear it, and it is the quick way on to the next
// title.
OSStatus KavorAudioInfoDialog::HandleKeyDown(EventHandlerCallRef, EventRef event) {
    TCarbonEvent key(event);
    // Both values start at 0, which matches no key below, so a parameter that was not filled in
    // leaves the event to the field.
    UInt32 modifiers = 0;
    char theChar = 0;
    key.GetParameter(kEventParamKeyModifiers, &modifiers);
    key.GetParameter(kEventParamKeyMacCharCodes, typeChar, sizeof theChar, &theChar);
    // The right arrow, 29, steps on when Command is down; without Command it is reported as not
    // handled and the field gets it.
    const bool commandArrow = (modifiers & cmdKey) && (theChar == kLeftArrowChar || theChar == kRightArrowChar);
    if (!commandArrow && theChar != kEnterChar) return eventNotHandledErr;
    PressButton(theChar == kLeftArrowChar ? 'L---' : '---R');
    return noErr;
}

// A button that cannot be pressed now refuses as stepping past the ends
// does: on the last track the next key beeps.
void KavorAudioInfoDialog::PressButton(OSType signature) {
    CHIView& button = View(signature);
    // The step buttons are hidden on the disc tab, so the stepping keys beep there too.
    if (button.IsVisible() && button.IsActive()) button.SimulateClick(0);
    else SysBeep(kRefusedBeep);
}

void KavorAudioInfoDialog::DoTabsChanged() {
    const bool onDisc = fTabs.GetValue() == kDiscTab;
    View('L---').SetVisible(!onDisc);
    View('---R').SetVisible(!onDisc);
    UpdateWindowTitle();
}

void KavorAudioInfoDialog::UpdateWindowTitle() {
    TCFString title;
    // The disc tab takes precedence over an empty disc. On the track tab, track 3 gives the
    // kTrackItem text, a space and 3.
    if (fTabs.GetValue() == kDiscTab) title = TCFString(kStringsID, kDiscItem);
    else if (fDisc->GetNumTracks() == 0) title = TCFString(kStringsID, kNoTracksItem);
    else title = TCFString(kStringsID, kTrackItem) + TCFString(" ") + TCFString::Int(fTrack);
    GetWindow()->SetTitle(title);
}

void KavorAudioInfoDialog::ButtonHygiene() {
    // On a disc of 5 tracks, track 1 can only go on and track 5 only back. With no tracks and
    // fTrack at 1, both buttons are inactive.
    View('---R').SetActive(fTrack < fDisc->GetNumTracks());
    View('L---').SetActive(fTrack >= 2);
}

void KavorAudioInfoDialog::DoSaveAsQTConverted() {
    // The cast of a null content is null too, so a missing track and one that is no CDataSound
    // both end in the beep.
    auto* sound = dynamic_cast<CDataSound*>(CurrentContent());
    if (!sound) {
        SysBeep(kRefusedBeep);
        return;
    }
    // The fields are saved first so that the comparison below sees the title as the user last
    // typed it.
    SaveTrackAndDiscInfo();
    CSoundFile* file = sound->GetSoundFile();
    // A title that equals the file's own title follows the file to its new title after the
    // conversion is saved; one the user has changed is kept. Without a sound file there is nothing
    // to follow.
    const bool namedAfterFile =
        file && fDisc->NthTrack(fTrack)->GetTrackName().CompareTo(file->GetTrackTitle(), 0) == 0;
    try {
        UQTAudioConverter::DoSaveAsQTConverted(sound);
        // The file is asked for again, because the pointer from before the call may no longer be
        // the sound's file.
        if (namedAfterFile && (file = sound->GetSoundFile())) {
            View('Ttit').SetEditText(file->GetTrackTitle());
            SaveTrackAndDiscInfo();
        }
    } catch (...) {
        // The sheet and the track titles are brought up to date before the error goes on to the
        // caller, as the call may have got part of the way.
        UpdateTrackAndDiscInfo();
        UDisc::UpdateTrackTitles(fDisc);
        throw;
    }
    UpdateTrackAndDiscInfo();
    UDisc::UpdateTrackTitles(fDisc);
}


// For a file that is not valid the empty text is still set, which clears a path shown earlier.
void DisplayPath(TFSSpec const& file, CHIView& view) {
    TCFString path;
    if (file.IsValid())
        path = CFDraw::TruncateString(file.GetFullPath(kCFURLPOSIXPathStyle), CFDrawContext(kThemeSystemFont),
                                      kMiddleTruncation, kPathWidth);
    view.SetStaticText(path);
}
