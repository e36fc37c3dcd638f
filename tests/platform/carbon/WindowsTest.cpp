#include "ModelFixture.h"

#include "carbon/windows/Screens.h"
#include "carbon/windows/Sheets.h"
#include "carbon/dialogs/StandardAlerts.h"

namespace {

class Windows : public ModelTest {};

struct Activation {
    WindowRef window;
    bool active;
    bool operator==(const Activation&) const = default;
};

std::vector<Activation> Activations(const std::vector<EventRecord>& events) {
    std::vector<Activation> result;
    for (const EventRecord& e : events)
        if (e.what == activateEvt)
            result.push_back(Activation{GetWindowFromEventMessage(e.message), (e.modifiers & activeFlag) != 0});
    return result;
}

TEST_F(Windows, KeepTheirClassAttributesKindAndReferenceConstant) {
    WindowRef w = NewWindow(kSheetAlertWindowClass, kWindowCloseBoxAttribute, Rect{50, 60, 150, 260});
    WindowClass windowClass = 0;
    WindowAttributes attributes = 0;
    ASSERT_EQ(GetWindowClass(w, &windowClass), noErr);
    ASSERT_EQ(GetWindowAttributes(w, &attributes), noErr);
    EXPECT_EQ(windowClass, 15u);
    EXPECT_EQ(attributes, UInt32(kWindowCloseBoxAttribute));
    ASSERT_EQ(ChangeWindowAttributes(w, kWindowResizableAttribute, kWindowCloseBoxAttribute), noErr);
    GetWindowAttributes(w, &attributes);
    EXPECT_EQ(attributes, UInt32(kWindowResizableAttribute));
    EXPECT_EQ(GetWindowKind(w), kApplicationWindowKind);
    SetWindowKind(w, 1001);
    SetWRefCon(w, 0x1234);
    EXPECT_EQ(GetWindowKind(w), 1001);
    EXPECT_EQ(GetWRefCon(w), 0x1234);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(Windows, TheVirtualScreenIs1280By800) {
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    EXPECT_EQ(screen.bounds.right, 1280);
    EXPECT_EQ(screen.bounds.bottom, 800);
}

// A document window with every box: content 100..300 down, 200..500 across.
TEST_F(Windows, FindWindowTellsEveryPart) {
    WindowRef doc = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{100, 200, 300, 500});
    ShowWindow(doc);
    WindowRef system = NewWindow(kFloatingWindowClass, 0, Rect{600, 600, 700, 700});
    SetWindowKind(system, -1);
    ShowWindow(system);
    struct Case {
        Point where;
        WindowPartCode part;
        WindowRef window;
    };
    const Case cases[] = {
        {{5, 250}, inMenuBar, nullptr},    {{400, 100}, inDesk, nullptr},  {{150, 300}, inContent, doc},
        {{85, 350}, inDrag, doc},          {{290, 490}, inGrow, doc},      {{284, 484}, inContent, doc},
        {{85, 210}, inGoAway, doc},        {{85, 250}, inZoomOut, doc},    {{650, 650}, inSysWindow, system},
        {{77, 210}, inDesk, nullptr},      {{299, 499}, inGrow, doc},      {{300, 499}, inDesk, nullptr},
    };
    for (const Case& c : cases) {
        WindowRef found = reinterpret_cast<WindowRef>(1);
        EXPECT_EQ(FindWindow(c.where, &found), c.part) << c.where.v << "," << c.where.h;
        EXPECT_EQ(found, c.window) << c.where.v << "," << c.where.h;
    }
    ZoomWindow(doc, inZoomOut, false);
    Rect zoomBox;
    GetWindowBounds(doc, kWindowZoomBoxRgn, &zoomBox);
    WindowRef found = nullptr;
    EXPECT_EQ(FindWindow(Point{short(zoomBox.top + 1), short(zoomBox.left + 1)}, &found), inZoomIn);
    ZoomWindow(doc, inZoomIn, false);
    Rect content;
    GetWindowBounds(doc, kWindowContentRgn, &content);
    EXPECT_EQ(content.top, 100);
    EXPECT_EQ(content.right, 500);
}

TEST_F(Windows, TheFrontWindowWinsAndHiddenWindowsAreNotFound) {
    WindowRef back = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 300});
    WindowRef front = NewWindow(kDocumentWindowClass, 0, Rect{200, 200, 400, 400});
    ShowWindow(back);
    ShowWindow(front);
    BringToFront(front);
    WindowRef found = nullptr;
    EXPECT_EQ(FindWindow(Point{250, 250}, &found), inContent);
    EXPECT_EQ(found, front);
    HideWindow(front);
    EXPECT_EQ(FindWindow(Point{250, 250}, &found), inContent);
    EXPECT_EQ(found, back);
}

TEST_F(Windows, SelectingAWindowDeactivatesTheOldFrontAndActivatesTheNew) {
    WindowRef a = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 200});
    WindowRef b = NewWindow(kDocumentWindowClass, 0, Rect{120, 120, 220, 220});
    ShowWindow(a);
    EXPECT_EQ(Activations(Drain()), (std::vector<Activation>{{a, true}}));
    ShowWindow(b); // behind a: nothing changes
    EXPECT_TRUE(Activations(Drain()).empty());
    EXPECT_EQ(GetNextWindow(a), b);

    SelectWindow(b);
    EXPECT_EQ(Activations(Drain()), (std::vector<Activation>{{a, false}, {b, true}}));
    EXPECT_EQ(FrontWindow(), b);
    EXPECT_TRUE(IsWindowActive(b));
    EXPECT_TRUE(IsWindowHilited(b));
    EXPECT_FALSE(IsWindowHilited(a));

    SendBehind(b, nullptr);
    EXPECT_EQ(Activations(Drain()), (std::vector<Activation>{{b, false}, {a, true}}));
    HideWindow(a);
    EXPECT_EQ(Activations(Drain()), (std::vector<Activation>{{a, false}, {b, true}}));
    DisposeWindow(b);
    EXPECT_EQ(GetWindowFromEventMessage(GetWindowEventMessage(a)), a);
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(Windows, FloatingWindowsAreNeverTheActiveOne) {
    WindowRef doc = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 200});
    WindowRef palette = NewWindow(kFloatingWindowClass, 0, Rect{100, 300, 200, 400});
    ShowWindow(doc);
    ShowWindow(palette);
    SelectWindow(palette);
    Drain();
    EXPECT_EQ(FrontWindow(), palette);
    EXPECT_EQ(FrontNonFloatingWindow(), doc);
    EXPECT_TRUE(IsWindowActive(doc));
}

TEST_F(Windows, InvalidatingPostsOneUpdateEventUntilTheUpdateIsDone) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    Rect part{10, 10, 20, 20};
    InvalWindowRect(w, &part); // hidden: no event yet
    EXPECT_TRUE(Drain().empty());
    ShowWindow(w);
    InvalWindowRect(w, &part);
    std::vector<EventRecord> events = Drain();
    size_t updates = 0;
    for (const EventRecord& e : events)
        if (e.what == updateEvt && GetWindowFromEventMessage(e.message) == w) ++updates;
    EXPECT_EQ(updates, 1u);

    RgnHandle update = NewRgn();
    GetWindowRegion(w, kWindowUpdateRgn, update);
    Rect bounds;
    GetRegionBounds(update, &bounds);
    EXPECT_EQ(bounds.top, 100); // the whole content, shown for the first time, in global coordinates
    EXPECT_EQ(bounds.right, 300);

    Rect all{0, 0, 100, 200};
    ValidWindowRect(w, &all);
    GetWindowRegion(w, kWindowUpdateRgn, update);
    EXPECT_TRUE(EmptyRgn(update));

    InvalWindowRect(w, &part);
    InvalWindowRect(w, &part);
    EventRecord e{};
    ASSERT_TRUE(EventAvail(updateMask, &e));
    BeginUpdate(w);
    EXPECT_FALSE(EventAvail(updateMask, &e));
    RgnHandle vis = NewRgn();
    GetPortVisibleRegion(GetWindowPort(w), vis);
    GetRegionBounds(vis, &bounds);
    EXPECT_EQ(bounds.top, 10);
    EXPECT_EQ(bounds.right, 20);
    EndUpdate(w);
    GetPortVisibleRegion(GetWindowPort(w), vis);
    GetRegionBounds(vis, &bounds);
    EXPECT_EQ(bounds.right, 200);
    EXPECT_TRUE(Drain().empty());
    DisposeRgn(vis);
    DisposeRgn(update);
}

// The update and the invalidated areas are in window coordinates, the
// visible region in the port's: an update begun or ended with the origin
// moved (as drawing a pane leaves it) clips to the right place and gives the
// whole visible region back.
TEST_F(Windows, AnUpdateKeepsTheVisibleRegionWhateverTheOrigin) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    ShowWindow(w);
    Drain();
    Rect all{0, 0, 100, 200};
    ValidWindowRect(w, &all);
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(w);
    SetOrigin(30, 20);
    Rect corner{90, 190, 100, 200}; // the window's bottom-right corner
    InvalWindowRect(w, &corner);
    BeginUpdate(w);
    RgnHandle vis = NewRgn();
    Rect bounds;
    GetPortVisibleRegion(GetWindowPort(w), vis);
    GetRegionBounds(vis, &bounds);
    EXPECT_EQ(bounds.top, 110) << "the corner, in the moved port's coordinates";
    EXPECT_EQ(bounds.left, 220);
    EXPECT_EQ(bounds.bottom, 120);
    EXPECT_EQ(bounds.right, 230);
    SetOrigin(-10, -10);
    EndUpdate(w);
    GetPortVisibleRegion(GetWindowPort(w), vis);
    GetRegionBounds(vis, &bounds);
    Rect port;
    GetPortBounds(GetWindowPort(w), &port);
    EXPECT_EQ(bounds.top, port.top);
    EXPECT_EQ(bounds.left, port.left);
    EXPECT_EQ(bounds.bottom, port.bottom);
    EXPECT_EQ(bounds.right, port.right);
    SetOrigin(0, 0);
    SetPort(saved);
    DisposeRgn(vis);
}

TEST_F(Windows, ASheetShownOnAWindowStandsInFrontOfItWithoutTakingActivation) {
    WindowRef doc = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 400, 600});
    ShowWindow(doc);
    Drain();
    AlertStdCFStringAlertParamRec params;
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    DialogRef sheet = nullptr;
    ASSERT_EQ(CreateStandardSheet(kAlertNoteAlert, CFSTR("Sheet"), nullptr, &params, GetWindowEventTarget(doc),
                                  &sheet),
              noErr);
    WindowRef sheetWindow = GetDialogWindow(sheet);
    ASSERT_EQ(ShowSheetWindow(sheetWindow, doc), noErr);
    EXPECT_EQ(FrontWindow(), sheetWindow);
    EXPECT_EQ(GetNextWindow(sheetWindow), doc);
    WindowClass windowClass = 0;
    GetWindowClass(sheetWindow, &windowClass);
    EXPECT_EQ(windowClass, 15u);
    EXPECT_TRUE(IsWindowActive(doc));
    WindowRef found = nullptr;
    EXPECT_EQ(FindWindow(Point{110, 350}, &found), inContent);
    EXPECT_EQ(found, sheetWindow);
    HideSheetWindow(sheetWindow);
    EXPECT_EQ(FrontWindow(), doc);
    DisposeDialog(sheet);
    EXPECT_TRUE(Activations(Drain()).empty());
}

TEST_F(Windows, AModelSheetMovesInFrontOfItsParentAndStaysInTheOrderWhenHidden) {
    WindowRef doc = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 400, 600});
    WindowRef sheet = NewWindow(kSheetWindowClass, 0, Rect{0, 0, 100, 300});
    ShowWindow(doc);
    Drain();
    ASSERT_EQ(ShowSheetWindow(sheet, doc), noErr);
    EXPECT_EQ(GetWindowList(), sheet);
    EXPECT_EQ(GetNextWindow(sheet), doc);
    Rect content;
    GetWindowBounds(sheet, kWindowContentRgn, &content);
    EXPECT_EQ(content.top, 100);
    EXPECT_EQ(content.left, 200);
    WindowRef parent = nullptr;
    ASSERT_EQ(GetSheetWindowParent(sheet, &parent), noErr);
    EXPECT_EQ(parent, doc);
    std::vector<EventRecord> events = Drain();
    ASSERT_EQ(events.size(), 1u); // its first update, and no change of the active window
    EXPECT_EQ(events[0].what, updateEvt);
    EXPECT_EQ(GetWindowFromEventMessage(events[0].message), sheet);
    ASSERT_EQ(HideSheetWindow(sheet), noErr);
    EXPECT_FALSE(IsWindowVisible(sheet));
    EXPECT_EQ(GetWindowList(), sheet);
    EXPECT_EQ(FrontWindow(), doc);
}

} // namespace
