// A view as a drop area: a drag it accepts is hilited and followed by an
// insertion mark, leaves it clean, and a drop reaches the window as the
// drop command carrying the view and the drop's data.
#include "HIViewFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drag/Drag.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/views/TViewPlus.h"

#include <vector>

namespace {

// Positions count rows of 10 points from the view's top; a drop without a
// flavour table reads its items one by one.
class TDropView : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.test.TDropView";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'tDrp';

    using TViewPlus::TViewPlus;

    // The division is cut to a whole row and 1 is added, which keeps 0 free to mean no mark. A
    // mouse 5 points down gives row 1; one 25 points down gives row 3.
    long FindInsertionPosition(DragRef drag) override { return long(GetViewDragMouse(drag).y / 10) + 1; }
    // Keeps the order of arrival, so a test can check that each item comes once and in sequence.
    void ReceiveDragItem(DragRef, DragAttributes, ItemReference item, Rect&) override { fReceived.push_back(item); }
    // The base method sets the mark, so it has to run before the mark is recorded; otherwise the
    // list would hold the previous position.
    void TrackInsertionPoint(DragRef drag) override {
        TViewPlus::TrackInsertionPoint(drag);
        fMarks.push_back(GetInsertionMark());
    }
    bool Highlighted() const { return IsDragHighlighted(); }
    SInt32 Mark() const { return GetInsertionMark(); }

    std::vector<ItemReference> fReceived;
    std::vector<SInt32> fMarks;
};

// The zero and null defaults make a command or parameter that never arrived show up in the checks.
struct DropCommand {
    UInt32 command = 0;
    TViewPlus* view = nullptr;
    CDropData* data = nullptr;
};

// The view and the drop data travel as plain pointers, so the size given is that of the pointer. A
// parameter that is missing leaves its field null. Returning noErr marks the command as handled,
// which ends its way here.
OSStatus CatchDrop(EventHandlerCallRef, EventRef event, void* out) {
    auto* seen = static_cast<DropCommand*>(out);
    HICommandExtended command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    seen->command = command.commandID;
    GetEventParameter(event, TViewPlus::kViewParam, TViewPlus::kViewParamType, nullptr, sizeof seen->view, nullptr,
                      &seen->view);
    GetEventParameter(event, TViewPlus::kDropDataParam, TViewPlus::kDropDataParamType, nullptr, sizeof seen->data,
                      nullptr, &seen->data);
    return noErr;
}

class TViewPlusDragTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        // Without this the window doesn't pass drags on to its views, and no drag event would
        // reach the drop view.
        SetAutomaticControlDragTrackingEnabledForWindow(fWindow, true);
        // The window's content starts at (100, 100) on the screen.
        fView = MakeView<TDropView>(Rect4(50, 50, 100, 100));
        fObject = GetTViewFromControl<TDropView>(fView, true);
        ASSERT_EQ(NewDrag(&fDrag), noErr);
        // Two items with separate references let a test tell item-by-item delivery from a single
        // call for the whole drag.
        for (ItemReference item : {ItemReference(1), ItemReference(2)})
            ASSERT_EQ(AddDragItemFlavor(fDrag, item, 'TEXT', "ab", 2, 0), noErr);
    }
    void TearDown() override {
        DisposeDrag(fDrag);
        HIViewTest::TearDown();
    }

    CHIView fView;
    TDropView* fObject = nullptr;
    DragRef fDrag = nullptr;
};

// A Point is given as vertical, then horizontal, in screen coordinates. The content starts at 100
// and the view at 50 within it, so the view covers 150 to 250 both ways. kOutside is in the window
// but not in the view; 155 is 5 points down in the view, row 1, and 175 is 25 points down, row 3.
constexpr Point kOutside{120, 120};
constexpr Point kRow1{155, 160};
constexpr Point kRow1Further{156, 170};
constexpr Point kRow3{175, 160};

TEST_F(TViewPlusDragTest, WithoutDragAndDropTheViewTakesNoDrag) {
    // Drag and drop isn't activated here, so the drag finds no taker and ends with
    // userCanceledErr.
    EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kOutside, kRow1}), userCanceledErr);
    EXPECT_TRUE(fObject->fReceived.empty());
    EXPECT_TRUE(fObject->fMarks.empty());
}

TEST_F(TViewPlusDragTest, AnAcceptedDragIsHilitedFollowedAndReceivedItemByItem) {
    ASSERT_EQ(fObject->ActivateInterface(TView::kDragAndDrop), noErr);
    // Activating drag and drop also brings in the post-draw enabler, without a separate request
    // for it.
    EXPECT_FALSE(fView.FindSubviewByIDFlat(TViewPlus::kPostDrawEnablerID, false).IsNull())
        << "the hilite is drawn over the subviews";

    // The drag enters in row 1, moves on within that row, goes to row 3 and is dropped there. The
    // recorded marks must therefore start with 1 and end with 3.
    EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kOutside, kRow1, kRow1Further, kRow3}), noErr);
    EXPECT_EQ(fObject->fReceived, (std::vector<ItemReference>{1, 2}));
    // Must stop the test on an empty list, because front() and back() are undefined for one.
    ASSERT_FALSE(fObject->fMarks.empty());
    EXPECT_EQ(fObject->fMarks.front(), 1);
    EXPECT_EQ(fObject->fMarks.back(), 3);
    EXPECT_FALSE(fObject->Highlighted());
    EXPECT_EQ(fObject->Mark(), 0) << "the drag has left";
}

TEST_F(TViewPlusDragTest, ADragThatPassesOverLeavesNothingBehind) {
    ASSERT_EQ(fObject->ActivateInterface(TView::kDragAndDrop), noErr);
    // The last point is outside the view, so the drag ends without a drop, and leaving alone has
    // to clear the hilite and the mark.
    EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kOutside, kRow1, kOutside}), userCanceledErr);
    EXPECT_TRUE(fObject->fReceived.empty());
    EXPECT_FALSE(fObject->Highlighted());
    EXPECT_EQ(fObject->Mark(), 0);
    // The point is inside the view, but the drag has already left, so it's no longer the view's
    // current one.
    EXPECT_FALSE(fObject->InsideAutoScrollArea(fDrag, kRow1)) << "only the current drag scrolls the view";
}

TEST_F(TViewPlusDragTest, ADisabledViewRefusesDrags) {
    ASSERT_EQ(fObject->ActivateInterface(TView::kDragAndDrop), noErr);
    // Drag and drop is already on at this point, so the refusal comes from the disabled state and
    // not from a missing interface.
    DisableControl(fView);
    EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kOutside, kRow1}), userCanceledErr);
    EXPECT_TRUE(fObject->fReceived.empty());
}

TEST_F(TViewPlusDragTest, TheDropGoesUpToTheWindowWithTheViewAndItsData) {
    DropCommand seen;
    EventHandlerRef handler = nullptr;
    const EventTypeSpec process{kEventClassCommand, kEventCommandProcess};
    // The handler sits on the window and not on the view, so it sees the command only if that
    // travels upwards.
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(fWindow), CatchDrop, 1, &process, &seen, &handler), noErr);
    // An arbitrary address that serves only for comparison; nothing on the way to the handler may
    // read through it.
    auto* data = reinterpret_cast<CDropData*>(0x1234);
    fObject->DropData(data);
    // The handler holds a pointer to the local seen and must be gone before that goes out of
    // scope.
    RemoveEventHandler(handler);
    EXPECT_EQ(seen.command, TViewPlus::kDropCommand);
    EXPECT_EQ(seen.view, fObject);
    EXPECT_EQ(seen.data, data);
}

} // namespace
