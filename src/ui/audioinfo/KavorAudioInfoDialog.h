// The sheet in which the user reads and edits the titles of an audio disc and
// of its tracks: disc title and artist on the disc tab; on the track tab the
// track's title and artist with its kind, length and source, and for a track
// whose sound was converted from another kind of file a button that saves the
// converted sound where the user chooses. Previous and next (buttons, arrow
// keys, Command-arrows in the edit fields) step through the tracks, saving
// the texts on the way. The texts become the disc's CD-Text, the tracks'
// titles and, for tracks read from an audio CD, the entries of the CD-title
// pool.
#pragma once

#include "base/MacTypes.h"
#include "src/hiview/views/CHITabsView.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/nib/CNibDialogDirector.h"
#include "src/hiview/events/TEventHandler.h"

#include <memory>

class CDisc;
class CPane;
class CWindow;
class TFSSpec;
class CTrackData;

class KavorAudioInfoDialog : public CNibDialogDirector {
public:
    // The window titles are items of this list.
    static constexpr short kStringsID = 8101;
    enum : short { kNoTracksItem = 49, kDiscItem = 50, kTrackItem = 51 };
    enum : short { kDiscTab = 1, kTrackTab = 2 };
    static constexpr long kDefaultCommand = 100;

    KavorAudioInfoDialog();
    ~KavorAudioInfoDialog() override;

    // Shows the sheet of the disc on the parent window, starting on the
    // track (1-based) and tab, and runs it to its end; the texts are saved
    // when it ends with OK. The pane (may be null) is refreshed after every
    // save.
    static void DoKavorAudioInfoDialog(CDisc* disc, short track, CPane* pane, short tab, CWindow* parent);

    void IKavorAudioInfoDialog(CDisc* disc, short track, CPane* pane, short tab);
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    void DoKeyDown(char theChar, unsigned char keyCode, EventRecord* event) override;
    // The edit fields' raw key downs: Command with an arrow, and Enter,
    // step tracks; every other key is the field's.
    OSStatus HandleKeyDown(EventHandlerCallRef callRef, EventRef event);

    // Out of range, or texts that do not validate, beep and stay.
    void SetCurrentTrack(short track);
    void SaveTrackAndDiscInfo();
    void UpdateTrackAndDiscInfo();
    void DoTabsChanged();
    // Saves the current track's converted sound as a file.
    void DoSaveAsQTConverted();
    void UpdateWindowTitle();
    void ButtonHygiene();
    // The fields keep the focus the user gave them.
    void FixFocus() {}

    short GetCurrentTrack() const { return fTrack; }

private:
    // The content of the current track; null when the disc has no such
    // track.
    CTrackData* CurrentContent() const;
    void ShowSource(CTrackData* content);
    CHIView& View(OSType signature);
    // Clicks the button, or beeps when it cannot be pressed now.
    void PressButton(OSType signature);

    CDisc* fDisc = nullptr;
    short fTrack = 1;
    CPane* fPane = nullptr;
    CHITabsView fTabs;
    struct Views;
    std::unique_ptr<Views> fViews;
    std::unique_ptr<TEventHandler<KavorAudioInfoDialog>> fTitleKeys;
    std::unique_ptr<TEventHandler<KavorAudioInfoDialog>> fArtistKeys;
};

// The file's POSIX path, shortened in the middle to fit the view; empty for
// a file reference that is not valid.
void DisplayPath(TFSSpec const& file, CHIView& view);
