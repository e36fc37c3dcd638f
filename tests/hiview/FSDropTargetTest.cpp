// The file well of the gallery: files and folders dropped from outside the
// program are shown and announced with 'FSic' to the window; refused drags,
// the same file again and a disabled well change nothing; the handle finds
// only wells; pictures of the well empty, highlighted and holding a path
// too long for it.
#include "GalleryFixture.h"

#include "carbon/drag/Drag.h"
#include "carbon/icons/IconServicesTesting.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/attachments/CHIViewFSDropTarget.h"
#include "src/hiview/views/CreateTView.h"
#include "src/hiview/events/HIViewEvents.h"
#include "src/hiview/attachments/HIViewFSDropTarget.h"
#include "TestViews.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// What one change event carried.
struct Change {
    ControlRef who = nullptr;
    // Empty when the event carried no folder parameter, which is not the same as 0: 0 is a file, 1
    // a folder, and empty a cleared well.
    std::optional<UInt32> folder;
};

// The last argument is the fixture's list of changes, passed when the handler was installed, so
// the list must live as long as the handler does.
OSStatus NoteChange(EventHandlerCallRef, EventRef event, void* changes) {
    Change change;
    GetEventParameter(event, HIViewFSDropTarget::kEventParamWho, typeControlRef, nullptr, sizeof change.who,
                      nullptr, &change.who);
    UInt32 folder = 0;
    if (GetEventParameter(event, HIViewFSDropTarget::kEventParamFolder, typeUInt32, nullptr, sizeof folder, nullptr,
                          &folder) == noErr)
        change.folder = folder;
    static_cast<std::vector<Change>*>(changes)->push_back(change);
    return noErr;
}

// A drag from outside the program, its items' flavours given as
// (item, type, bytes).
struct Flavor {
    // Flavours with the same reference belong to one dragged item; references 1 and 2 make a drag
    // of two.
    DragItemRef item;
    FlavorType type;
    std::string data;
};

std::string FileURL(const fs::path& path) { return "file://" + path.string(); }

class FSDropTargetTest : public GalleryTest {
protected:
    void SetUp() override {
        IconServicesTestingSetDataFolders({});
        // The resource file is opened before the gallery is built, so it is there when the views
        // are made and drawn.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        GalleryTest::SetUp();
        // Without this the window would not pass drags on to its controls, and no drop would reach
        // the well.
        SetAutomaticControlDragTrackingEnabledForWindow(fWindow, true);
        fView = View('FSdt', 1);
        fWell.emplace(fView);
        const EventTypeSpec change{kEventClassKavor, HIViewFSDropTarget::kEventKindFileChanged};
        // The handler sits on the window, not on the well, because the window is where the change
        // is announced.
        ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(fWindow), NoteChange, 1, &change, &fChanges, &fHandler),
                  noErr);

        // The process id keeps runs that go on at the same time out of each other's folder.
        fFolder = fs::temp_directory_path() / ("kavor-well-" + std::to_string(getpid()));
        fs::create_directories(fFolder / "Discs");
        std::ofstream(fFolder / "Notes.txt") << "notes";
    }
    void TearDown() override {
        // The handler goes first, so nothing is noted while the rest is taken down. The well
        // handle and the view are let go before the base fixture takes the window away.
        if (fHandler) RemoveEventHandler(fHandler);
        fWell.reset();
        fView = CHIView::Null;
        GalleryTest::TearDown();
        CloseResFile(fResources);
        IconServicesTestingUseXDGDataFolders();
        fs::remove_all(fFolder);
    }

    // Carries the drag from beside the well into its middle, where it drops.
    OSErr DropOnWell(const std::vector<Flavor>& flavors) {
        DragRef drag = nullptr;
        EXPECT_EQ(NewDrag(&drag), noErr);
        for (const Flavor& f : flavors)
            EXPECT_EQ(AddDragItemFlavor(drag, f.item, f.type, f.data.data(), Size(f.data.size()), 0), noErr);
        // The first point is 5 above the well's top edge and the second 24 below it, so the drag
        // has to enter the well before it drops. The status is noErr for a drop that was taken and
        // userCanceledErr for one that was refused.
        OSErr status = HeadlessPresenter::DragIn(drag, {Global(fView, 300, -5), Global(fView, 300, 24)});
        DisposeDrag(drag);
        return status;
    }
    OSErr DropFile(const fs::path& path) { return DropOnWell({{1, 'furl', FileURL(path)}}); }

    HIViewFSDropTarget* Object() const { return fWell->GetDropTarget(); }

    short fResources = -1;
    CHIView fView;
    std::optional<CHIViewFSDropTarget> fWell;
    std::vector<Change> fChanges;
    EventHandlerRef fHandler = nullptr;
    fs::path fFolder;
};

TEST_F(FSDropTargetTest, ADroppedFileOrFolderIsShownAndAnnouncedWithWhetherItIsAFolder) {
    const struct {
        const char* name;
        UInt32 folder;
    } cases[] = {{"Notes.txt", 0}, {"Discs", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fChanges.clear();
        EXPECT_EQ(DropFile(fFolder / c.name), noErr);
        EXPECT_TRUE(fWell->GetFSSpec() == TFSSpec((fFolder / c.name).c_str()));
        // One drop gives exactly one event; a second one would make the window act twice.
        ASSERT_EQ(fChanges.size(), 1u);
        EXPECT_EQ(fChanges[0].who, fView.Get());
        EXPECT_EQ(fChanges[0].folder, c.folder);
    }
}

TEST_F(FSDropTargetTest, RefusedDropsLeaveTheFileAndSendNothing) {
    const std::string notes = FileURL(fFolder / "Notes.txt"), discs = FileURL(fFolder / "Discs");
    // Each row breaks one condition: two items although either would do alone, a good URL under
    // the wrong flavour type, a right type with no bytes, and bytes that can't be read as a URL.
    const struct {
        const char* what;
        std::vector<Flavor> flavors;
    } cases[] = {
        {"two files", {{1, 'furl', notes}, {2, 'furl', discs}}},
        {"no file URL", {{1, 'TEXT', discs}}},
        {"an empty file URL", {{1, 'furl', ""}}},
        {"bytes that make no URL", {{1, 'furl', "\xff\xfe\xfd"}}},
    };
    // The well is given a file first, so a refused drop that wrongly cleared or replaced it would
    // show.
    fWell->SetFSSpec(TFSSpec((fFolder / "Notes.txt").c_str()));
    const TFSSpec shown = fWell->GetFSSpec();
    fChanges.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DropOnWell(c.flavors), userCanceledErr);
        EXPECT_TRUE(fWell->GetFSSpec() == shown);
        EXPECT_TRUE(fChanges.empty());
    }
}

TEST_F(FSDropTargetTest, TheFileAlreadyShownSendsNothingAndIsNotRedrawn) {
    const fs::path notes = fFolder / "Notes.txt";
    fWell->SetFSSpec(TFSSpec(notes.c_str()));
    fChanges.clear();
    // Drawing the window uses up the redraw that the first file asked for, so the check below sees
    // just what the second call asks for.
    HIViewRender(HIViewGetRoot(fWindow));
    fWell->SetFSSpec(TFSSpec(notes.c_str()));
    EXPECT_FALSE(HIViewGetNeedsDisplay(fView));
    EXPECT_EQ(DropFile(notes), noErr) << "the drop is taken, it only changes nothing";
    EXPECT_TRUE(fChanges.empty());
}

TEST_F(FSDropTargetTest, ClearingTheWellIsAnnouncedWithoutFolder) {
    // The well must hold something first, since clearing an empty one would be no change to
    // announce.
    fWell->SetFSSpec(TFSSpec((fFolder / "Discs").c_str()));
    fChanges.clear();
    fWell->SetFSSpec(TFSSpec());
    EXPECT_FALSE(fWell->GetFSSpec().IsValid());
    ASSERT_EQ(fChanges.size(), 1u);
    EXPECT_EQ(fChanges[0].who, fView.Get());
    // With no file there is nothing to call a folder, so the parameter is left out instead of
    // being sent as 0.
    EXPECT_FALSE(fChanges[0].folder.has_value());
}

TEST_F(FSDropTargetTest, ADisabledWellNeitherHighlightsNorTakesDrops) {
    fView.Disable();
    // Drawn after disabling, so that a redraw caused by the disabling isn't taken for a highlight.
    HIViewRender(HIViewGetRoot(fWindow));
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const std::string url = FileURL(fFolder / "Notes.txt");
    ASSERT_EQ(AddDragItemFlavor(drag, 1, 'furl', url.data(), Size(url.size()), 0), noErr);
    // The drop target is asked directly first, to see its own answer and that no redraw follows;
    // the full drag below then goes the whole way through the window.
    EXPECT_FALSE(Object()->DragEnter(drag));
    EXPECT_FALSE(HIViewGetNeedsDisplay(fView));
    EXPECT_EQ(HeadlessPresenter::DragIn(drag, {Global(fView, 300, -5), Global(fView, 300, 24)}), userCanceledErr);
    DisposeDrag(drag);
    EXPECT_FALSE(fWell->GetFSSpec().IsValid());
    EXPECT_TRUE(fChanges.empty());
}

TEST_F(FSDropTargetTest, TheHandleFindsOnlyAWell) {
    EXPECT_EQ(Object()->GetKind().kind, HIViewFSDropTarget::kKindCode);
    void* address = nullptr;
    Size actual = 0;
    // A buffer size of 4 is too small for a pointer in a 64-bit build, and the well answers
    // paramErr instead of writing part of an address.
    EXPECT_EQ(GetControlData(fView, kControlNoPart, HIViewFSDropTarget::kThisTag, 4, &address, &actual), paramErr);

    const CHIView others[] = {
        fContent,
        CreateTView<TOtherView>(CGRectMake(0, 0, 10, 10), fWindow),
        CreateTView<TPlainView>(CGRectMake(0, 0, 10, 10), fWindow),
    };
    for (const CHIView& other : others) {
        // The constructor itself must throw. Reaching the line after it is a failure, and the
        // exception must carry kNilObjectErr.
        try {
            [[maybe_unused]] CHIViewFSDropTarget well(other);
            ADD_FAILURE() << "a view of another class made a well handle";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), kNilObjectErr);
        }
    }
}

TEST_F(FSDropTargetTest, PicturesOfTheWellEmptyHighlightedAndHoldingALongPath) {
    // The empty picture has to come first, while no drag or file has touched the well.
    ExpectViewLooksLike(fView, "fs-drop-target-empty.png");

    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const std::string url = FileURL(fFolder / "Notes.txt");
    ASSERT_EQ(AddDragItemFlavor(drag, 1, 'furl', url.data(), Size(url.size()), 0), noErr);
    // Entering without dropping holds the highlight still for the picture. If the drag is refused
    // the case stops here, as the picture would show nothing new.
    ASSERT_TRUE(Object()->DragEnter(drag));
    ExpectViewLooksLike(fView, "fs-drop-target-highlighted.png");
    // Leaving takes the highlight away, so it does not show in the picture of the filled well.
    Object()->DragLeave(drag);
    DisposeDrag(drag);

    // A file that need not exist, so the picture is the same on every machine:
    // both ends of its path stay in sight.
    fWell->SetFSSpec(TFSSpec("/tmp/Holiday photographs of the whole family in the mountains, summer, "
                             "the second of three discs.iso"));
    ExpectViewLooksLike(fView, "fs-drop-target-filled.png");
}

} // namespace
