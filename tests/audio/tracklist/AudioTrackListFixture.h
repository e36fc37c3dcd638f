// The audio pane's track list in a framework window, run by the application's
// own event loop on the virtual clock: clicks, keys and drags come from the
// headless presenter. Tracks are CD audio tracks over contents that say what
// their title, kind, length and pause are.
#pragma once

#include "tests/framework/ArrayPaneFixture.h"

#include "src/audio/tracklist/CXAudioTrackList.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/framework/controls/CPopupMenu.h"

#include <memory>
#include <string>
#include <vector>

namespace audiotracklist {

using arraypanes::kTick;

// A track's content as the list reads it; titles given to it are noted.
class TitledContent : public CTrackData {
public:
    TitledContent(const char* title, const char* kind, long sectors, long pause, unsigned long discID = 0)
        : fTitle(title), fKind(kind), fSectors(sectors), fDiscID(discID) {
        SetTrackPause(pause);
    }
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    long GetNumSectors() override { return fSectors; }
    short GetSectorSize() override { return 2352; }
    unsigned long GetDiscID() override { return fDiscID; }
    void GetDescription(TCFString& name, TCFString& info, TCFString* extra) override {
        name = TCFString(fTitle.c_str());
        info = TCFString(fKind.c_str());
        if (extra) *extra = TCFString();
    }
    void SetTrackTitle(const TCFString* title) override {
        char buffer[256];
        fTitle = title ? title->UTF8(sizeof buffer, buffer) : "";
        titlesSet.push_back(fTitle);
    }

    std::string fTitle;
    std::string fKind;
    long fSectors;
    unsigned long fDiscID;
    std::vector<std::string> titlesSet;
};

struct TrackSpec {
    const char* title;
    const char* kind;
    long sectors;
    long pause;
    unsigned long discID = 0;
};

// The pane's controller: notes the commands the list sends it.
class Controller : public CBureaucrat {
public:
    void DoCommand(long command) override { commands.push_back(command); }
    std::vector<long> commands;
};

// The pause menu: notes where it was opened instead of tracking a menu.
class PausePopup : public CPopupMenu {
public:
    // Any menu of the bundle will do; its items are not looked at.
    static constexpr short kAnyMenu = 1043;
    explicit PausePopup(CBureaucrat* supervisor) : CPopupMenu(kAnyMenu, supervisor, false, false, false) {}
    long PopupSelect(Point where, long) override {
        opened.push_back(where);
        return 0;
    }
    std::vector<Point> opened;
};

class AudioTrackListTest : public arraypanes::ArrayPaneTest {
protected:
    void TearDown() override {
        fPopups.clear();
        arraypanes::ArrayPaneTest::TearDown();
        // The lists went with their windows and may have left the keyboard
        // to their controllers, whose windows have gone too.
        for (auto& controller : fControllers) {
            controller->IBureaucrat(nullptr);
            if (gGopher == controller.get()) gGopher = nullptr;
        }
        fControllers.clear();
        fTracks.clear();
    }

    // A list 400 × 160 at (10, 10) in the window, the gopher, over the
    // tracks, with the pause menu; fController is its controller.
    CXAudioTrackList* List(CWindow* window, const std::vector<TrackSpec>& tracks) {
        auto* list = new CXAudioTrackList;
        fControllers.push_back(std::make_unique<Controller>());
        fController = fControllers.back().get();
        fController->IBureaucrat(window);
        list->IXAudioTrackList(window, fController, 400, 160, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, true);
        auto* array = new CVoidPtrArray(3);
        for (const TrackSpec& t : tracks) array->Add(MakeTrack(t));
        list->SetArray(array, true);
        list->BecomeGopher(true);
        fPopups.push_back(std::make_unique<PausePopup>(fController));
        list->SetPausePopup(fPopups.back().get());
        return list;
    }
    CTrack* MakeTrack(const TrackSpec& t) {
        fTracks.emplace_back(CTrack::CreateTrack(CTrack::kCDDA, new TitledContent(t.title, t.kind, t.sectors,
                                                                                   t.pause, t.discID)));
        return fTracks.back().get();
    }
    static std::vector<TrackSpec> ThreeTracks() {
        return {{"Morning", "AIFF file", 4500 * 3 + 75 * 12, 150},
                {"Noon", "WAVE file", 4500 * 4 + 75 * 5 + 30, 0},
                {"Evening", "Audio CD track", 75 * 59, 187, 0x03123456}};
    }
    static TitledContent* ContentOf(CXAudioTrackList* list, short row) {
        return static_cast<TitledContent*>(list->TrackAt(row)->GetTrackData());
    }
    static std::vector<std::string> TitlesOf(CXAudioTrackList* list) {
        std::vector<std::string> titles;
        for (short row = 0; row < list->GetRowCount(); ++row) titles.push_back(ContentOf(list, row)->fTitle);
        return titles;
    }

    // The global point at x (the list's own coordinates) a fraction of the
    // row's height down.
    static Point At(CXAudioTrackList* list, short row, short x, double down = 0.5) {
        LongRect r;
        list->GetCellRect(Point{row, 0}, &r);
        LongPt p{SInt32(r.top + (r.bottom - r.top) * down), SInt32(r.left + x)};
        Point wind;
        list->FrameToWind(&p, &wind);
        Rect content;
        GetWindowBounds(list->GetWindow()->GetMacWindow(), kWindowContentRgn, &content);
        return Point{short(wind.v + content.top), short(wind.h + content.left)};
    }
    // The middle of the row at x in the list's port coordinates, where the
    // list's own calls take their points.
    static Point InPort(CXAudioTrackList* list, short row, short x) {
        LongRect r;
        list->GetCellRect(Point{row, 0}, &r);
        LongPt p{SInt32((r.top + r.bottom) / 2), SInt32(r.left + x)};
        list->Prepare();
        Point qd;
        list->FrameToQD(&p, &qd);
        return qd;
    }
    static std::vector<short> SelectedRows(CXAudioTrackList* list) {
        std::vector<short> rows;
        for (short r = 0; r < list->GetRowCount(); ++r)
            if (list->IsSelected(Point{r, 0})) rows.push_back(r);
        return rows;
    }
    static void SelectRows(CXAudioTrackList* list, const std::vector<short>& rows) {
        list->DeselectAll(false);
        for (short r : rows) list->SelectCell(Point{r, 0}, true, false);
    }

    std::vector<std::unique_ptr<Controller>> fControllers;
    Controller* fController = nullptr;
    std::vector<std::unique_ptr<PausePopup>> fPopups;
    std::vector<std::unique_ptr<CTrack>> fTracks;
};

} // namespace audiotracklist
