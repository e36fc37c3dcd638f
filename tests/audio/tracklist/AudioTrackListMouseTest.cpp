// What the user does to the track list: clicks on the play button and the
// pause pop-up, Command-arrows, renaming a track in place, dragging tracks
// into a new order, and tracks dropped from another track list.
#include "tests/audio/tracklist/AudioTrackListFixture.h"

#include "carbon/drag/Drag.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/drag/CPaneCatcher.h"
#include "src/hiview/inline/InlineEditing.h"

#include <gtest/gtest.h>

namespace audiotracklist {
namespace {

constexpr UInt16 kVK_LeftArrow = 0x7B;
constexpr UInt16 kVK_RightArrow = 0x7C;
// Beside the zones, on no text.
constexpr short kPlainX = 30;

// A row has two zones, given by x from its left edge: the pause from 36 to 67 and the play button
// from 68 to 83, with both ends included. Play selects the row and sends the command at once. The
// pause opens its menu only if the row was selected already; otherwise the click merely selects
// it.
TEST_F(AudioTrackListTest, TheZonesOfARowPlayOrPopUpThePausesAndNeverStartADrag) {
    struct Case {
        const char* what;
        short x;
        std::vector<short> selectedBefore;
        std::vector<short> selectedAfter;
        std::vector<long> commands;
        bool popsUp;
    };
    const Case cases[] = {
        {"play button of an unselected row", 68, {0, 2}, {1}, {CXAudioTrackList::kPlayCommand}, false},
        {"right edge of the play button", 83, {}, {1}, {CXAudioTrackList::kPlayCommand}, false},
        {"pause of the selected row", 36, {1}, {1}, {}, true},
        {"right edge of the pause", 67, {1, 2}, {1, 2}, {}, true},
        {"pause of an unselected row", 50, {0}, {1}, {}, false},
        {"just right of the play button", 84, {0}, {1}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXAudioTrackList* list = List(DocumentWindow(Rect{100, 100, 300, 540}), ThreeTracks());
        SelectRows(list, c.selectedBefore);
        // Building the list and selecting rows may have sent commands of their own, so the record
        // starts afresh just before the click.
        fController->commands.clear();
        HeadlessPresenter::Click(At(list, 1, c.x));
        RunEvents();
        // Passing the double-click time keeps this click from pairing with the next case's, which
        // falls on the same spot of an equal window.
        Wait(GetDblTime() + 2);
        EXPECT_EQ(SelectedRows(list), c.selectedAfter);
        EXPECT_EQ(fController->commands, c.commands);
        PausePopup* popup = fPopups.back().get();
        // This has to be fatal, because opened[0] is read below.
        ASSERT_EQ(popup->opened.size(), c.popsUp ? 1u : 0u);
        if (c.popsUp) {
            // At x 68 of the row, 2 below its top, in global coordinates.
            Point corner = At(list, 1, CXAudioTrackList::kPlayLeft, 0);
            EXPECT_EQ(popup->opened[0].h, corner.h);
            EXPECT_EQ(popup->opened[0].v, corner.v + 2);
        }
        // The zones keep the mouse for themselves up to their last pixel; 35 and 84 are the first
        // points outside, where a drag may begin.
        for (short x : {36, 67, 68, 83}) EXPECT_TRUE(list->PaneInterceptsDrag(InPort(list, 1, x), 0)) << x;
        for (short x : {35, 84, 200}) EXPECT_FALSE(list->PaneInterceptsDrag(InPort(list, 1, x), 0)) << x;
    }
}

TEST_F(AudioTrackListTest, CommandArrowsAskForThePreviousAndNextTrack) {
    struct Case {
        UInt16 key;
        EventModifiers modifiers;
        std::vector<long> commands;
    };
    const Case cases[] = {
        {kVK_RightArrow, cmdKey, {CXAudioTrackList::kNextTrackCommand}},
        {kVK_LeftArrow, cmdKey, {CXAudioTrackList::kPreviousTrackCommand}},
        {kVK_RightArrow, 0, {}},
    };
    // Row 1 is selected in each case, so the modifier alone decides: the plain right arrow must
    // send nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CXAudioTrackList* list = List(DocumentWindow(Rect{100, 100, 300, 540}), ThreeTracks());
        SelectRows(list, {1});
        fController->commands.clear();
        HeadlessPresenter::PressKey(c.key, c.modifiers);
        RunEvents();
        EXPECT_EQ(fController->commands, c.commands);
    }
}

TEST_F(AudioTrackListTest, AClickOnASelectedTitleRenamesTheTrackAfterTheDoubleClickTime) {
    struct Case {
        const char* what;
        short x;
        bool twice;
        bool edits;
    };
    const Case cases[] = {
        {"on the title", CXAudioTrackList::kTitleX + 5, false, true},
        {"right of the title's text", 300, false, false},
        {"on the number", kPlainX - 10, false, false},
        {"a double click on the title", CXAudioTrackList::kTitleX + 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXAudioTrackList* list = List(DocumentWindow(Rect{100, 100, 300, 540}), ThreeTracks());
        SelectRows(list, {1});
        HeadlessPresenter::MoveMouse(At(list, 1, c.x));
        RunEvents();
        // The time is taken before the click and the clock is virtual, so the deadline can be
        // compared exactly and not within a margin.
        UInt32 clicked = TickCount();
        HeadlessPresenter::Click(At(list, 1, c.x));
        RunEvents();
        if (c.twice) {
            // Two ticks lie well within the double-click time, so the second click makes a double
            // click and calls off the rename the first had scheduled. The deadline then reads 0.
            fClock.Advance(2 * kTick);
            HeadlessPresenter::Click(At(list, 1, c.x));
            RunEvents();
        }
        EXPECT_EQ(list->GetAutoInlineDeadline(), c.edits ? clicked + GetDblTime() : 0u);
        // Two ticks more than the double-click time put the clock past the deadline, so an edit
        // that is due has opened by the check below.
        Wait(GetDblTime() + 2);
        ASSERT_EQ(list->IsCurrentlyInlineEditing(), c.edits);
        if (!c.edits) continue;
        EXPECT_EQ(list->GetInlineEditText().GetEditText(), TCFString("Noon"));
        list->GetInlineEditText().SetEditText(TCFString("Midday"));
        HeadlessPresenter::PressKey(kVK_Return);
        RunEvents();
        for (int i = 0; i < 3; ++i) fApplication->Process1Event();
        EXPECT_FALSE(list->IsCurrentlyInlineEditing());
        // One entry shows that Return gave the track its new title a single time, and the next
        // check that the neighbours kept theirs.
        EXPECT_EQ(ContentOf(list, 1)->titlesSet, std::vector<std::string>{"Midday"});
        EXPECT_EQ(TitlesOf(list), (std::vector<std::string>{"Morning", "Midday", "Evening"}));
    }
}

TEST_F(AudioTrackListTest, TracksDraggedByTheirTitlesMoveToWhereTheyAreDropped) {
    struct Case {
        const char* what;
        std::vector<short> selected;
        short dropRow;
        double down;
        std::vector<std::string> titles;
        std::vector<short> after;
    };
    const Case cases[] = {
        {"the first to the end", {0}, 2, 0.8, {"Noon", "Evening", "Morning"}, {2}},
        {"the last to the top", {2}, 0, 0.2, {"Evening", "Morning", "Noon"}, {0}},
        {"two to the end, together", {0, 1}, 2, 0.8, {"Evening", "Morning", "Noon"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXAudioTrackList* list = List(DocumentWindow(Rect{100, 100, 300, 540}), ThreeTracks());
        SelectRows(list, c.selected);
        // The drag starts on the title of the first selected row, since the pause and play zones
        // would not let one begin.
        HeadlessPresenter::DragAlong({At(list, c.selected[0], CXAudioTrackList::kTitleX + 5),
                                      At(list, c.dropRow, CXAudioTrackList::kTitleX + 5, c.down)});
        RunEvents();
        EXPECT_EQ(TitlesOf(list), c.titles);
        EXPECT_EQ(SelectedRows(list), c.after);
    }
}

// Notes the drop the list hands on.
class DropListener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, ChangeReason reason, void* info) override {
        // The reason has to be checked before the cast, as info is a CDropData only for a drop.
        if (reason != CPaneCatcher::kDropChange) return;
        auto* drop = static_cast<CDropData*>(info);
        flavors.push_back(drop->flavor);
        // Items of the array are numbered from 1.
        for (long i = 1; i <= drop->data.GetNumItems(); ++i) {
            UInt32 reference = 0;
            drop->data.GetArrayItem(&reference, i);
            references.push_back(reference);
        }
        position = drop->position;
    }
    std::vector<OSType> flavors;
    std::vector<UInt32> references;
    // Starts at a value no test expects, so a drop that was never reported can't pass for one.
    long position = -2;
};

// The dragged data is a four-byte count and then four bytes a reference, high byte first: the last
// one, 0 0 1 0, reads as 256. The list hands the references on in reverse, so 11, 22, 256 arrive
// as 256, 22, 11. A count of 3 needs 16 bytes; with 8 the whole drop is refused, and even the one
// reference that is there isn't passed on.
TEST_F(AudioTrackListTest, TracksOfAnotherTrackListAreHandedOnAsReferencesLastFirst) {
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        std::vector<UInt32> references;
    };
    const Case cases[] = {
        {"three tracks", {0, 0, 0, 3, 0, 0, 0, 11, 0, 0, 0, 22, 0, 0, 1, 0}, {256, 22, 11}},
        {"a count beyond the data", {0, 0, 0, 3, 0, 0, 0, 11}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXAudioTrackList* list = List(DocumentWindow(Rect{100, 100, 300, 540}), ThreeTracks());
        DropListener listener;
        listener.DependUpon(list);
        DragRef drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        ASSERT_EQ(AddDragItemFlavor(drag, 1, CXAudioTrackList::kTrackListFlavor, c.bytes.data(),
                                    Size(c.bytes.size()), 0),
                  noErr);
        HeadlessPresenter::DragIn(drag, {At(list, 1, CXAudioTrackList::kTitleX, 0.8)});
        RunEvents();
        fApplication->Process1Event();
        DisposeDrag(drag);
        if (c.references.empty()) {
            EXPECT_TRUE(listener.flavors.empty());
            continue;
        }
        EXPECT_EQ(listener.flavors, std::vector<OSType>{CXAudioTrackList::kTrackRefsFlavor});
        EXPECT_EQ(listener.references, c.references);
        // The drop is low in row 1, so the gap is the one below it, with two tracks ahead.
        EXPECT_EQ(listener.position, 2);
    }
}

TEST_F(AudioTrackListTest, ThePlayerMarkIsDrawnOnlyInThePlayingRow) {
    CXAudioTrackList* list = List(DocumentWindow(Rect{100, 100, 300, 540}), ThreeTracks());
    Rect mark;
    list->GetPlayerIconRect(mark);
    // With no track playing the rectangle is empty, its bottom and right edges lying before its
    // top and left.
    EXPECT_EQ((std::vector<short>{mark.top, mark.left, mark.bottom, mark.right}), (std::vector<short>{0, 0, -1, -1}));
    list->SetPlayerIcon(2);
    EXPECT_EQ(list->GetPlayerRow(), 2);
    list->GetPlayerIconRect(mark);
    // The player icon counts tracks from 1 but GetRowStart counts rows from 0, so track 2 is row
    // 1. Its mark is 16 by 16, 2 below the row's top, and covers x 68 to 83, the same span as the
    // play button.
    short top = short(list->GetRowStart(1));
    EXPECT_EQ((std::vector<short>{mark.top, mark.left, mark.bottom, mark.right}),
              (std::vector<short>{short(top + 2), 68, short(top + 18), 84}));
    // Track 0 stands for none and takes the mark away.
    list->SetPlayerIcon(0);
    list->GetPlayerIconRect(mark);
    EXPECT_EQ(mark.bottom, -1);
}

} // namespace
} // namespace audiotracklist
