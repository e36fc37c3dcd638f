// Drag and drop through the framework: drags run along the headless
// presenter's paths through the Drag Manager's real handlers to pane and
// panorama catchers; drops reach their owners in the next urgent-chore pass.
#include "tests/platform/carbon/ModelFixture.h"

#include "base/Endian.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/drag/Drag.h"
#include "carbon/drag/DragInternal.h"
#include "resources/Resources.h"
#include "src/foundation/collections/CCollaborator.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/drag/CDragTask.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/drag/CPaneCatcher.h"
#include "src/framework/drag/CPanoramaCatcher.h"
#include "src/framework/navigation/StDropAreaSuppressDrops.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <algorithm>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Panes draw into the window's port with the content's top-left at 0,0.
class PaneWindow : public CWindow {
public:
    // The port is filled in only when the base has left it null, so one that the base did set is
    // kept.
    void IWindowFromRef(WindowRef macWindow, bool floating, CDesktop* desktop, CDirector* director) override {
        CWindow::IWindowFromRef(macWindow, floating, desktop, director);
        if (!fMacPort) fMacPort = GetWindowPort(macWindow);
    }
    void Prepare() override {
        CWindow::Prepare();
        // Comes after the base's Prepare, so that this origin is the one in force when a pane
        // draws or converts points.
        SetOrigin(0, 0);
    }
};

// Notes the hilite as it comes and goes.
template <class Base> class Noting : public Base {
public:
    // The note is taken first and the base then does the real work, so IsHilited still tells the
    // area's true state.
    void HiliteDropArea(DragRef drag) override {
        log.push_back("hilite");
        Base::HiliteDropArea(drag);
    }
    void UnhiliteDropArea(DragRef drag) override {
        log.push_back("unhilite");
        Base::UnhiliteDropArea(drag);
    }
    std::vector<std::string> log;
};

// What a pane broadcast as dropped.
struct Dropped {
    OSType flavor = 0;
    std::vector<std::string> names;
    std::vector<std::string> data;
    Point where{};
};

class DropListener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, ChangeReason reason, void* info) override {
        // The cast below is valid only for this reason. Other changes broadcast by the pane may
        // carry something else, or nothing, in info.
        if (reason != CPaneCatcher::kDropChange) return;
        auto* data = static_cast<CDropData*>(info);
        Dropped d;
        d.flavor = data->flavor;
        d.where = data->dropPoint;
        char name[256];
        for (const TFSSpec& f : data->files) d.names.push_back(f.GetName().UTF8(sizeof name, name));
        // The array holds elements of one fixed size, and the buffer is made to fit one of them.
        // The strings are built by length, since the data has no terminating zero.
        std::vector<char> element(size_t(data->data.GetElementSize()));
        // The array's items are numbered from 1, so the loop runs up to and including the count.
        for (long i = 1; i <= data->data.GetNumItems(); ++i) {
            data->data.GetArrayItem(element.data(), i);
            d.data.push_back(std::string(element.begin(), element.end()));
        }
        drops.push_back(d);
    }
    std::vector<Dropped> drops;
};

constexpr Rect kWindowBounds{100, 100, 300, 400};
// The pane's frame in global coordinates: h 110..210, v 110..190.
constexpr Point kInPane{150, 150};
// A Point is given as v, then h. At h 300 this lies to the right of the pane, which ends at 210,
// but still inside the window, which ends at 400.
constexpr Point kBesidePane{150, 300};

class DragDropTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fApplication = std::make_unique<CApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        fDirector = new CDirector(fApplication.get());
        fWindow = new PaneWindow;
        fWindow->IWindowFromRef(NewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, kWindowBounds), false,
                                gDesktop, fDirector);
        fDirector->SetWindow(fWindow);
        fWindow->Select();
        fPane = new CPane(fWindow, fWindow, 100, 80, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
        fPane->Show();
        // The listener depends on the pane and not on the catcher, because a drop is broadcast by
        // the pane.
        fListener.DependUpon(fPane);
        fCatcher = std::make_unique<Noting<CPaneCatcher>>();
        fCatcher->IPaneCatcher(fPane, nullptr);
        // Only text is accepted at first. A derived fixture adds further flavours to the same
        // catcher.
        const OSType text = 'TEXT';
        fCatcher->AcceptFlavors(&text, 1);
        ASSERT_EQ(NewDrag(&fDrag), noErr);
    }
    void TearDown() override {
        DisposeDrag(fDrag);
        // The catcher refers to the pane, and the pane goes with the application's windows, so the
        // catcher has to go first.
        fCatcher.reset();
        fApplication.reset();
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    // One pass of the event loop: the urgent chores run after it.
    void RunOnePass() { fApplication->Process1Event(); }

    short fResources = -1;
    std::unique_ptr<CApplication> fApplication;
    CDirector* fDirector = nullptr;
    PaneWindow* fWindow = nullptr;
    CPane* fPane = nullptr;
    DropListener fListener;
    std::unique_ptr<Noting<CPaneCatcher>> fCatcher;
    DragRef fDrag = nullptr;
};

// The program's own drag of one 'TEXT' item from the path's first point.
class TextDrag : public CDragTask {
public:
    using CDragTask::CDragTask;
    // The length of 5 leaves out the literal's terminating zero, so the drop arrives as exactly
    // "moved".
    void AddFlavors(DragRef) override { AddFlavor(1, 'TEXT', "moved", 5, 0); }
};

TEST_F(DragDropTest, ADragFromItsOwnAreaHilitesItOnlyAfterLeavingIt) {
    struct Case {
        const char* what;
        std::vector<Point> path;
        std::vector<std::string> log;
    };
    // The first point of each path is where the mouse goes down. In the first row the drag does
    // not leave the pane, so there is no hilite, yet the text is still dropped. In the second,
    // leaving and returning turns it on once. In the third, entering is enough.
    const Case cases[] = {
        {"never leaves", {kInPane, kInPane, Point{160, 160}}, {}},
        {"leaves and comes back", {kInPane, kBesidePane, kInPane}, {"hilite", "unhilite"}},
        {"starts elsewhere", {kBesidePane, kInPane}, {"hilite", "unhilite"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The catcher and the listener serve all three cases, so their notes are emptied before
        // each one.
        fCatcher->log.clear();
        fListener.drops.clear();
        HeadlessPresenter::DragAlong(c.path);
        EventRecord down{};
        // The drag task is built from a real mouse-down, which DragAlong has put in the event
        // queue together with the path.
        ASSERT_TRUE(GetNextEvent(mDownMask, &down));
        TextDrag task(down);
        task.DoDrag();
        EXPECT_EQ(fCatcher->log, c.log);
        EXPECT_FALSE(fCatcher->IsHilited());
        RunOnePass();
        ASSERT_EQ(fListener.drops.size(), 1u);
        EXPECT_EQ(fListener.drops[0].data, std::vector<std::string>{"moved"});
    }
}

TEST_F(DragDropTest, TheDropArrivesInTheNextUrgentChorePass) {
    ASSERT_EQ(AddDragItemFlavor(fDrag, 1, 'TEXT', "one", 3, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(fDrag, 2, 'TEXT', "two", 3, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(fDrag, 3, 'PICT', "pict", 4, 0), noErr);
    EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kBesidePane, kInPane}), noErr);
    // The drag has already been accepted with noErr, but the drop is only waiting. The listener
    // hears of it in the pass below.
    EXPECT_TRUE(fListener.drops.empty());
    RunOnePass();
    ASSERT_EQ(fListener.drops.size(), 1u);
    const Dropped& d = fListener.drops[0];
    EXPECT_EQ(d.flavor, OSType('TEXT'));
    // An item without the flavour is left out; the others stay.
    EXPECT_EQ(d.data, (std::vector<std::string>{"one", "two"}));
    // The drop point is relative to the pane: 150 less the pane's global corner at 110 gives 40,
    // both across and down.
    EXPECT_EQ(d.where.h, 40);
    EXPECT_EQ(d.where.v, 40);
    RunOnePass();
    // The second pass adds nothing, so a drop is delivered once and then forgotten.
    EXPECT_EQ(fListener.drops.size(), 1u);
}

TEST_F(DragDropTest, AnAreaGoneBeforeItsDropArrivesIsNotHandedIt) {
    ASSERT_EQ(AddDragItemFlavor(fDrag, 1, 'TEXT', "one", 3, 0), noErr);
    EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kInPane}), noErr);
    // The area goes after it has accepted the drop and before the pass that would deliver it. The
    // waiting drop must then be discarded and not sent through a stale pointer.
    fCatcher.reset();
    RunOnePass();
    EXPECT_TRUE(fListener.drops.empty());
}

TEST_F(DragDropTest, BehindAModalDialogOnlyASheetAcceptsDrops) {
    ASSERT_EQ(AddDragItemFlavor(fDrag, 1, 'TEXT', "one", 3, 0), noErr);
    WindowRef other = NewWindow(kDocumentWindowClass, 0, Rect{100, 500, 300, 700});
    ShowWindow(other);
    WindowRef sheet = NewWindow(kSheetWindowClass, 0, Rect{0, 0, 100, 150});
    ASSERT_EQ(ShowSheetWindow(sheet, other), noErr);
    // A bare area over the sheet's whole content.
    struct SheetArea : CDropArea {
        bool PointInDropArea(Point) override { return true; }
    } sheetArea;
    sheetArea.IDropArea(sheet, true);
    const OSType text = 'TEXT';
    sheetArea.AcceptFlavors(&text, 1);
    Rect sheetBounds{};
    GetWindowBounds(sheet, kWindowContentRgn, &sheetBounds);
    // The sheet is placed when it is shown, so its bounds are asked for instead of being taken
    // from the rectangle it was made with. Five pixels in from the corner is surely inside.
    const Point inSheet{short(sheetBounds.top + 5), short(sheetBounds.left + 5)};

    WindowRef modal = NewWindow(kMovableModalWindowClass, 0, Rect{400, 100, 500, 300});
    ShowWindow(modal);
    SelectWindow(modal);
    // The pane's window is behind the modal one, so the very path that is accepted further down is
    // refused here. The sheet takes its drop although it is not in front either.
    EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kInPane}), userCanceledErr);
    EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {inSheet}), noErr);
    DisposeWindow(modal);

    SelectWindow(fWindow->GetMacWindow());
    {
        // Drops are refused for as long as this object lives. The inner block ends its life, and
        // the same drag is accepted right after it.
        StDropAreaSuppressDrops suppressed;
        EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kInPane}), userCanceledErr);
    }
    EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kInPane}), noErr);
    // Delivers the drops that are still waiting while sheetArea, a local object, exists.
    RunOnePass();
}

// The 70 bytes of a file specification as they travel in a flavour.
std::vector<UInt8> SpecBytes(const TFSSpec& file) {
    FSSpec spec = file.GetFSSpec();
    std::vector<UInt8> bytes(70, 0);
    // The numbers go out in big-endian order at fixed places: 2 bytes of volume, 4 of directory
    // and 64 of name make 70. Writing them one by one keeps the host's byte order and padding out
    // of it.
    WriteBE16(&bytes[0], UInt16(spec.vRefNum));
    WriteBE32(&bytes[2], UInt32(spec.parID));
    std::memcpy(&bytes[6], spec.name, 64);
    return bytes;
}

// Puts the 10 bytes of type, creator and flags that open an HFS flavour before the specification,
// so a whole one is 10 + 70 = 80 bytes. A smaller keep cuts off the end to make a damaged one.
std::vector<UInt8> Prefixed(std::vector<UInt8> tail, size_t keep) {
    std::vector<UInt8> bytes(10 + tail.size(), 0);
    WriteBE32(&bytes[0], 'TEXT');
    std::copy(tail.begin(), tail.end(), bytes.begin() + 10);
    bytes.resize(keep);
    return bytes;
}

class FileDropTest : public DragDropTest {
protected:
    void SetUp() override {
        DragDropTest::SetUp();
        const OSType hfs = kDragFlavorTypeHFS;
        // Added to the text flavour that the base fixture has set up, so the base's SetUp has to
        // run first.
        fCatcher->AcceptFlavors(&hfs, 1);
        // The process id keeps test runs that go on at the same time out of each other's folder.
        fFolder = std::filesystem::temp_directory_path() / ("kavor-drop-" + std::to_string(getpid()));
        std::filesystem::create_directories(fFolder);
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) std::fclose(std::fopen((fFolder / name).c_str(), "w"));
    }
    void TearDown() override {
        std::filesystem::remove_all(fFolder);
        DragDropTest::TearDown();
    }
    TFSSpec File(const char* name) const { return TFSSpec((fFolder / name).c_str()); }
    std::string URL(const char* name) const { return "file://" + (fFolder / name).string(); }

    void Add(DragItemRef item, FlavorType type, const std::vector<UInt8>& bytes) {
        ASSERT_EQ(AddDragItemFlavor(fDrag, item, type, bytes.data(), Size(bytes.size()), 0), noErr);
    }
    void AddURL(DragItemRef item, const std::string& url) {
        Add(item, typeFileURL, std::vector<UInt8>(url.begin(), url.end()));
    }
    // A promise needs two flavours on one item: the promise, which names a second flavour at byte
    // 10, and that flavour, which holds the specification. 10 + 4 gives the full 14 bytes, so a
    // keep of 13 cuts the name short.
    void AddPromise(DragItemRef item, OSType promised, size_t keep, const std::vector<UInt8>& spec) {
        std::vector<UInt8> promise(14, 0);
        WriteBE32(&promise[10], promised);
        promise.resize(keep);
        Add(item, kDragFlavorTypePromiseHFS, promise);
        Add(item, promised, spec);
    }

    std::vector<std::string> DropNames() {
        EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kInPane}), noErr);
        RunOnePass();
        EXPECT_EQ(fListener.drops.size(), 1u);
        // The check above does not stop the function, so an empty list has to be caught before its
        // first element is read.
        if (fListener.drops.empty()) return {};
        // Whatever form the items came in, the area hands them on as file specifications under
        // this one flavour.
        EXPECT_EQ(fListener.drops[0].flavor, OSType('SPEC'));
        return fListener.drops[0].names;
    }

    std::filesystem::path fFolder;
};

TEST_F(FileDropTest, AnHFSAreaTakesURLAndPromiseItemsAsFiles) {
    AddURL(1, URL("a.txt"));
    AddPromise(2, kDragPromisedFlavor, 14, SpecBytes(File("b.txt")));
    AddPromise(3, kDragPromisedFlavorFindFile, 14, SpecBytes(File("c.txt")));
    Add(4, kDragFlavorTypeHFS, Prefixed(SpecBytes(File("a.txt")), 80));
    // The names come in item order, whatever form each item had. The file that was dragged twice
    // is listed twice.
    EXPECT_EQ(DropNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "a.txt"}));
}

TEST_F(FileDropTest, FilesFromTheDesktopAsURLsAloneAreTaken) {
    AddURL(1, URL("a.txt"));
    AddURL(2, URL("b.txt"));
    EXPECT_EQ(DropNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(FileDropTest, AnItemThatCannotBeReadIsLeftOut) {
    std::string withZero = URL("a.txt");
    withZero.insert(8, 1, '\0');
    AddURL(1, URL("a.txt"));
    // One byte short of the full 80. The items below fail in their own ways: a promise of 13
    // bytes, a specification of 69, and a promised flavour that is not one of the two accepted
    // above.
    Add(2, kDragFlavorTypeHFS, Prefixed(SpecBytes(File("b.txt")), 79));
    AddPromise(3, kDragPromisedFlavor, 13, SpecBytes(File("b.txt")));
    std::vector<UInt8> shortSpec = SpecBytes(File("b.txt"));
    shortSpec.pop_back();
    AddPromise(4, kDragPromisedFlavor, 14, shortSpec);
    AddPromise(5, 'zzzz', 14, SpecBytes(File("b.txt")));
    AddURL(6, withZero);
    AddURL(7, URL("c.txt"));
    // The damaged items name b.txt, or a.txt a second time, so any of them that was taken by
    // mistake would show in this list. Item 7 shows that reading goes on after a bad one.
    EXPECT_EQ(DropNames(), (std::vector<std::string>{"a.txt", "c.txt"}));
}

// A tall list in a scroll pane with a vertical bar, 10 pixels a step.
class AutoscrollTest : public DragDropTest {
protected:
    void SetUp() override {
        DragDropTest::SetUp();
        fScrollPane = new CScrollPane;
        fScrollPane->IScrollPane(fWindow, fWindow, 150, 120, 150, 10, sizFIXEDLEFT, sizFIXEDTOP, false, true,
                                 false);
        fScrollPane->Show();
        fList = new CPanorama;
        fList->IPanorama(fScrollPane, fScrollPane, 133, 118, 1, 1, sizELASTIC, sizELASTIC);
        fList->Show();
        fScrollPane->InstallPanorama(fList);
        LongRect bounds{0, 0, 300, 133};
        fList->SetBounds(&bounds);
        fScrollPane->SetSteps(1, 10);
        fListCatcher = std::make_unique<CPanoramaCatcher>();
        fListCatcher->IPanoramaCatcher(fList);
        const OSType text = 'TEXT';
        fListCatcher->AcceptFlavors(&text, 1);
        AddDragItemFlavor(fDrag, 1, 'TEXT', "x", 1, 0);
    }
    void TearDown() override {
        // The list catcher refers to the panorama, so it goes before the base's TearDown takes the
        // windows away.
        fListCatcher.reset();
        DragDropTest::TearDown();
    }
    long PositionAfter(int messagesBelow) {
        LongPt home{0, 0};
        // Every case starts from the top, since the one before it may have left the list scrolled.
        fList->ScrollTo(&home, false);
        LongRect frame{};
        fList->GetFrame(&frame);
        Rect global{};
        fList->FrameToGlobalR(&frame, &global);
        // The path enters the list first and then stays 20 pixels below its lower edge. The same
        // point is repeated, so each copy stands for one more tracking message with the mouse held
        // still.
        std::vector<Point> path{Point{short(global.top + 5), short(global.left + 5)}};
        path.insert(path.end(), size_t(messagesBelow), Point{short(global.bottom + 20), short(global.left + 5)});
        HeadlessPresenter::DragIn(fDrag, path);
        LongPt position{};
        fList->GetPosition(&position);
        return position.v;
    }

    CScrollPane* fScrollPane = nullptr;
    CPanorama* fList = nullptr;
    std::unique_ptr<CPanoramaCatcher> fListCatcher;
};

TEST_F(AutoscrollTest, HeldBelowAListItScrollsAfterTenTicksAStepAMessageToItsBounds) {
    short hSpan = 0, vSpan = 0;
    fList->GetFrameSpan(&hSpan, &vSpan);
    // The first 11 messages below only wait. Each later one scrolls a step of 10: 12 give 10 and
    // 14 give 30. 60 would give 490, but the list stops where its 300 pixels end, at 300 less the
    // visible height.
    const struct {
        int messages;
        long position;
    } cases[] = {
        {1, 0}, {11, 0}, {12, 10}, {14, 30}, {60, 300 - vSpan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messages);
        EXPECT_EQ(PositionAfter(c.messages), c.position);
    }
}

TEST_F(DragDropTest, ADragTaskOutlinesItsItemsAndKnowsTheTrash) {
    struct RegionDrag : CDragTask {
        using CDragTask::CDragTask;
        // One call adds the string in two forms. "cafe" takes 8 bytes as 'utxt', two for each
        // character, and 4 bytes as 'TEXT'.
        void AddFlavors(DragRef) override { AddString(1, CFSTR("cafe"), 0); }
    };
    HeadlessPresenter::DragAlong({kInPane, kBesidePane}, true);
    EventRecord down{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &down));
    RegionDrag task(down);
    // The region is given in the port's local coordinates, so the port and its origin must be set
    // before SetItemRegion. With the window's content at 100,100, left 10 and top 20 become 110
    // and 120.
    SetPortWindowPort(fWindow->GetMacWindow());
    SetOrigin(0, 0);
    RgnHandle region = NewRgn();
    SetRectRgn(region, 10, 20, 30, 40);
    task.AddFlavors(task.GetDragReference());
    task.SetItemRegion(1, region);
    // The region still belongs to the caller after SetItemRegion. Disposing of it before the
    // bounds are read shows that the drag does not rely on it.
    DisposeRgn(region);
    Rect bounds{};
    ASSERT_EQ(GetDragItemBounds(task.GetDragReference(), 1, &bounds), noErr);
    EXPECT_EQ(bounds.left, 110);
    EXPECT_EQ(bounds.top, 120);
    Size size = 0;
    ASSERT_EQ(GetFlavorDataSize(task.GetDragReference(), 1, 'utxt', &size), noErr);
    EXPECT_EQ(size, 8);
    ASSERT_EQ(GetFlavorDataSize(task.GetDragReference(), 1, 'TEXT', &size), noErr);
    EXPECT_EQ(size, 4);
    EXPECT_NE(task.AllocateScreenBuffer(Rect{110, 110, 130, 130}), nullptr);
    EXPECT_FALSE(task.DraggedToTrash());
    // The path was set up with its second argument true. The trash is known as the destination
    // only once the drag has been tracked, hence false before this call and true after it.
    TrackDrag(task.GetDragReference(), &down, nullptr);
    EXPECT_TRUE(task.DraggedToTrash());
}

} // namespace
