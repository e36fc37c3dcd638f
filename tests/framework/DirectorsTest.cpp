// Directors and their owners: closing (once, with the last sub-director, after
// a failure), activation and the gopher across suspend and resume, the Close
// command, undo bookkeeping and the changed flag.
#include "src/framework/core/CDirector.h"

#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/core/CTask.h"
#include "src/framework/windows/CWindow.h"
#include "src/framework/core/FrameworkCommands.h"
#include "tests/platform/carbon/ModelFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

using Names = std::vector<std::string>;

// Notes its end by name; may act before its close and counts what its window
// tells it.
class TestDirector : public CDirector {
public:
    // gone may be null, and then the end is not noted. Otherwise the list must outlive the
    // director, whose destructor writes to it.
    TestDirector(CDirectorOwner* owner, std::string name, Names* gone)
        : CDirector(owner), fName(std::move(name)), fGone(gone) {}
    // Runs before CDirector's destructor, so whenGoing still finds the sub-directors and the
    // window in place. It also fixes the order of names: a deleted owner is noted before its
    // sub-directors, while one that is closed is noted after them.
    ~TestDirector() override {
        if (whenGoing) whenGoing();
        if (fGone) fGone->push_back(fName);
    }
    // The hook runs before CDirector::Close has begun for this director, but inside the owner's
    // Close when the owner is the one closing it. Tests use that moment to enter the owner again
    // or to throw.
    bool Close(bool quitting) override {
        if (beforeClose) beforeClose();
        return CDirector::Close(quitting);
    }
    void ActivateWind(CWindow* window) override {
        ++windowActivations;
        CDirector::ActivateWind(window);
    }
    void DeactivateWind(CWindow* window) override {
        ++windowDeactivations;
        CDirector::DeactivateWind(window);
    }
    bool IsClosing() const { return fClosing; }

    // An empty hook is skipped. Hooks that capture a test's locals by reference must not run after
    // those locals are gone.
    std::function<void()> beforeClose;
    std::function<void()> whenGoing;
    int windowActivations = 0;
    int windowDeactivations = 0;

private:
    std::string fName;
    Names* fGone;
};

// A director that agrees to close and stays, as one that only hides its
// window does.
class StayingDirector : public CDirector {
public:
    using CDirector::CDirector;
    // Leaves out CDirector::Close, so the director is neither deleted nor taken from its owner's
    // list although it answers true.
    bool Close(bool) override {
        ++closes;
        return true;
    }
    int closes = 0;
};

// Refuses to close, noting how it was asked.
class RefusingDirector : public CDirector {
public:
    using CDirector::CDirector;
    bool Close(bool quitting) override {
        asked.push_back(quitting);
        return false;
    }
    std::vector<bool> asked;
};

// Ends the command chain: what reaches it is noted and passed no further.
class CommandLog : public CDirectorOwner {
public:
    void DoCommand(long command) override { commands.push_back(command); }
    std::vector<long> commands;
};

// The directors and windows these tests count are only their own.
class ApplicationWithoutClipboard : public CApplication {
public:
    void MakeClipboard() override {}
};

class DirectorsTest : public ModelTest {
protected:
    // The resource file is open before the application is built and closed after it is deleted, so
    // the application has its resources from start to end.
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fApplication = std::make_unique<ApplicationWithoutClipboard>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // cTaskWindow is static and would otherwise carry a window pointer from one test into the
        // next.
        CDirector::cTaskWindow = nullptr;
    }
    void TearDown() override {
        fApplication.reset();
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    // The caller gets a bare pointer, valid only until the director closes or its owner deletes
    // it; after that, tests look at fGone instead.
    TestDirector* NewDirector(CDirectorOwner* owner, const std::string& name) {
        return new TestDirector(owner, name, &fGone);
    }

    // A document window of the director, which owns it; hidden until selected.
    static CWindow* NewWindowOf(CDirector* director) {
        // The Rect runs top, left, bottom, right, so the window is 300 wide and 200 high.
        WindowRef ref = NewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, Rect{100, 100, 300, 400});
        auto* window = new CWindow;
        window->IWindowFromRef(ref, false, gDesktop, director);
        director->SetWindow(window);
        return window;
    }

    // A view of the window that can be the gopher, supervised by supervisor.
    static CView* NewPane(CWindow* window, CBureaucrat* supervisor) {
        auto* pane = new CView(window, supervisor);
        window->AddSubview(pane);
        return pane;
    }

    // Reads the item as the last menu update left it, so call UpdateAllMenus first. If no menu has
    // the command, the check fails and the answer is false.
    static bool CloseEnabled() {
        short menuID = 0;
        MenuRef menu = nullptr;
        short item = 0;
        gBartender->FindMenuItem(kCloseCommand, &menuID, &menu, &item);
        EXPECT_NE(menu, nullptr);
        return menu && IsMenuItemEnabled(menu, MenuItemIndex(item));
    }

    short fResources = -1;
    std::unique_ptr<CApplication> fApplication;
    Names fGone;
};

// --- Closing

TEST_F(DirectorsTest, CloseEnteredAgainWhileItRunsAnswersFalse) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    TestDirector* sheet = NewDirector(document, "sheet");
    bool again = true;
    // Runs while document->Close is busy closing the sheet, so this is a second entry into the
    // same Close. again starts as true, so the false checked below can only come from that inner
    // call.
    sheet->beforeClose = [&] { again = document->Close(false); };

    EXPECT_TRUE(document->Close(false));
    EXPECT_FALSE(again);
    EXPECT_EQ(fGone, (Names{"sheet", "document"}));
    EXPECT_EQ(fApplication->GetDirectors(), nullptr) << "the owner's list goes with its last director";
}

TEST_F(DirectorsTest, AWindowlessDirectorClosesWithItsLastSubDirector) {
    TestDirector* windowless = NewDirector(fApplication.get(), "windowless");
    TestDirector* first = NewDirector(windowless, "first");
    TestDirector* second = NewDirector(windowless, "second");
    TestDirector* framed = NewDirector(fApplication.get(), "framed");
    NewWindowOf(framed);
    TestDirector* inner = NewDirector(framed, "inner");

    // Here a plain delete, further down a Close: a sub-director counts as gone either way.
    // windowless stays now because second is still there, and goes along when second closes.
    delete first;
    EXPECT_EQ(fGone, (Names{"first"}));
    EXPECT_TRUE(second->Close(false));
    EXPECT_EQ(fGone, (Names{"first", "second", "windowless"}));
    EXPECT_TRUE(inner->Close(false));
    EXPECT_EQ(fGone, (Names{"first", "second", "windowless", "inner"})) << "a director with a window stays";
    EXPECT_EQ(fApplication->CountDirectors(), 1);
}

// The sub-director's window goes at once; the owner waits for the
// sub-director itself.
TEST_F(DirectorsTest, ClosingASubDirectorsWindowDeletesOnlyThatWindow) {
    TestDirector* owner = NewDirector(fApplication.get(), "owner");
    TestDirector* dialog = NewDirector(owner, "dialog");
    CWindow* window = NewWindowOf(dialog);
    window->Select();

    // The owner is asked to close a window that belongs to its sub-director. dialog survives
    // without a window, so owner still has a sub-director and stays as well.
    owner->CloseWind(window);
    EXPECT_EQ(GetWindowList(), nullptr);
    EXPECT_EQ(dialog->GetWindow(), nullptr);
    EXPECT_EQ(gDesktop->GetNumWindows(), 0);
    EXPECT_TRUE(fGone.empty());

    // With dialog goes the owner's last sub-director, and the owner has no window to keep it, so
    // one Close ends both.
    EXPECT_TRUE(dialog->Close(false));
    EXPECT_EQ(fGone, (Names{"dialog", "owner"}));
}

TEST_F(DirectorsTest, ClosingTheOwnWindowClosesTheDirectorAndItsSubDirectors) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    CWindow* window = NewWindowOf(document);
    TestDirector* palette = NewDirector(document, "palette");
    NewWindowOf(palette)->Select();
    window->Select();

    // The user's way of closing goes from the window to its director, and the palette with its own
    // window is closed before the document.
    window->UserClose();
    EXPECT_EQ(fGone, (Names{"palette", "document"}));
    EXPECT_EQ(gDesktop->GetNumWindows(), 0);
    EXPECT_EQ(GetWindowList(), nullptr);
}

// A sheet still shown reaches into its parent window as it goes, so the
// sub-directors go before the owner's window does.
TEST_F(DirectorsTest, DeletingADirectorTakesItsShownSheetBeforeItsWindow) {
    struct Case {
        const char* what;
        bool ownerWindow;
    };
    const Case cases[] = {{"a document with a sheet", true}, {"a windowless owner", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fGone.clear();
        TestDirector* document = NewDirector(fApplication.get(), "document");
        CWindow* window = c.ownerWindow ? NewWindowOf(document) : nullptr;
        TestDirector* sheet = NewDirector(document, "sheet");
        if (window) {
            auto* sheetWindow = new CWindow;
            sheetWindow->IWindowFromRef(NewWindow(kSheetWindowClass, 0, Rect{120, 120, 200, 300}), false, gDesktop,
                                        sheet);
            sheet->SetWindow(sheetWindow);
            // Two separate ties: this one joins the CWindow objects, while ShowSheetWindow below
            // attaches the platform windows.
            sheetWindow->SetSheetWindowParent(window);
            ASSERT_EQ(ShowSheetWindow(sheetWindow->GetMacWindow(), window->GetMacWindow()), noErr);
        }

        int windowsWhenTheSheetWent = -1;
        // Taken in the sheet director's destructor: 2 means that the document's window and the
        // sheet's are both still there. The starting -1 would show that the destructor never ran.
        sheet->whenGoing = [&] { windowsWhenTheSheetWent = gDesktop->GetNumWindows(); };
        delete document;
        EXPECT_EQ(windowsWhenTheSheetWent, c.ownerWindow ? 2 : 0) << "the owner's window outlives its sheet";
        // The document's name comes first because its own destructor notes it before the base
        // class takes the sub-directors; the windows still go in the opposite order.
        EXPECT_EQ(fGone, (Names{"document", "sheet"})) << "each goes once";
        EXPECT_EQ(gDesktop->GetNumWindows(), 0);
        EXPECT_EQ(GetWindowList(), nullptr);
    }
}

TEST_F(DirectorsTest, AFailureInCloseLeavesTheDirectorClosable) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    TestDirector* sheet = NewDirector(document, "sheet");
    // The exception starts in the sub-director's Close and passes out through the document's,
    // which has already marked itself as closing.
    sheet->beforeClose = [] { LException::Throw(-36); };

    // The closing mark has to be cleared on the way out. A document left marked would look like
    // one whose Close is still running, and such a Close answers false.
    EXPECT_THROW(document->Close(false), LException);
    EXPECT_FALSE(document->IsClosing());
    EXPECT_TRUE(fGone.empty());

    sheet->beforeClose = nullptr;
    EXPECT_TRUE(document->Close(false));
    EXPECT_EQ(fGone, (Names{"sheet", "document"}));
}

TEST_F(DirectorsTest, AnOwnersCloseStopsAtTheFirstRefusal) {
    // A local owner, so the directors still in its list go when the test returns; fGone belongs to
    // the fixture and is still there for them.
    CDirectorOwner owner;
    auto* refusing = new RefusingDirector(&owner);
    NewDirector(&owner, "behind");
    TestDirector* closing = NewDirector(&owner, "closing");
    // Puts closing at the front, ahead of refusing, with behind last. Quit then asks in that
    // order: closing goes, refusing answers false, and the walk ends there.
    owner.ActivateDirector(closing);

    EXPECT_FALSE(owner.Quit());
    // Asked once, and with quitting true, because the request came through Quit and not through
    // Close(false).
    EXPECT_EQ(refusing->asked, (std::vector<bool>{true}));
    EXPECT_EQ(fGone, (Names{"closing"})) << "the front director went first; the one behind the refusal was not asked";
    EXPECT_EQ(owner.GetDirectors()->FirstItem(), refusing);
}

// Each window that goes activates the next, whose director then comes to the
// front of the owner's list.
TEST_F(DirectorsTest, AnOwnerDeletesEveryDirectorWhateverTheirWindowsDoMeanwhile) {
    auto* owner = new CDirectorOwner;
    // Each Select brings its director to the front, so the owner's list reads front, middle, back
    // when the delete starts. Every deletion then reorders that list by activating the next
    // window, yet all three must go, each once.
    for (const char* name : {"back", "middle", "front"})
        NewWindowOf(NewDirector(owner, name))->Select();
    ASSERT_EQ(owner->CountDirectors(), 3);

    delete owner;
    EXPECT_EQ(fGone, (Names{"front", "middle", "back"}));
    EXPECT_EQ(GetWindowList(), nullptr);
}

// One that only hides its window answers true and stays in the list; the
// owner's close must still come to an end.
TEST_F(DirectorsTest, AnOwnersCloseEndsWhenADirectorAgreesButStays) {
    CDirectorOwner owner;
    auto* staying = new StayingDirector(&owner);
    NewDirector(&owner, "plain");

    // staying is still in the list after it has agreed, so a loop that waited for an empty list
    // would ask it forever. It is asked once, and plain is still closed.
    EXPECT_TRUE(owner.Close(false));
    EXPECT_EQ(staying->closes, 1);
    EXPECT_EQ(fGone, (Names{"plain"}));
    EXPECT_EQ(owner.CountDirectors(), 1);
}

// The gopher's owner closes itself when the gopher goes: the gopher's place
// goes up the chain before that, to the application.
TEST_F(DirectorsTest, AGopherThatTakesItsOwnerAlongLeavesTheApplicationTheGopher) {
    TestDirector* windowless = NewDirector(fApplication.get(), "windowless");
    TestDirector* dialog = NewDirector(windowless, "dialog");
    ASSERT_TRUE(dialog->BecomeGopher(true));

    // Closing dialog also ends windowless, whose last sub-director it was. Neither may remain as
    // gGopher, so the gopher has to end at the application, the next one up that survives.
    EXPECT_TRUE(dialog->Close(false));
    EXPECT_EQ(fGone, (Names{"dialog", "windowless"}));
    EXPECT_EQ(gGopher, fApplication.get());
}

// --- Activation, suspend and resume

TEST_F(DirectorsTest, ActivationBringsTheDirectorToTheFrontUpToTheApplication) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    NewWindowOf(document)->Select();
    TestDirector* other = NewDirector(fApplication.get(), "other");
    NewWindowOf(other)->Select();
    TestDirector* sheet = NewDirector(document, "sheet");
    TestDirector* palette = NewDirector(document, "palette");
    // other must be in front at this point, or the checks below could pass without the palette
    // having moved anything.
    ASSERT_EQ(fApplication->GetDirectors()->FirstItem(), other);

    // Selecting the palette's window reorders two lists: palette moves ahead of sheet in the
    // document's, and document ahead of other in the application's.
    NewWindowOf(palette)->Select();
    EXPECT_TRUE(palette->IsActive());
    EXPECT_EQ(document->GetDirectors()->FirstItem(), palette);
    EXPECT_EQ(document->GetDirectors()->NthItem(2), sheet);
    EXPECT_EQ(fApplication->GetDirectors()->FirstItem(), document);
    EXPECT_TRUE(document->IsActive());
    EXPECT_FALSE(other->IsActive());
    EXPECT_EQ(gGopher, palette);
}

TEST_F(DirectorsTest, SuspendAndResumeBringBackTheActiveDirectorWithItsGopher) {
    TestDirector* behind = NewDirector(fApplication.get(), "behind");
    CWindow* behindWindow = NewWindowOf(behind);
    behindWindow->Select();
    TestDirector* document = NewDirector(fApplication.get(), "document");
    CWindow* window = NewWindowOf(document);
    window->Select();
    CView* field = NewPane(window, document);
    // The active document notes the pane as its own gopher, and that note is what lets the
    // keyboard come back to the pane rather than to the document.
    ASSERT_TRUE(field->BecomeGopher(true));
    ASSERT_EQ(document->GetGopher(), field);
    ASSERT_FALSE(behind->IsActive());
    // Setting up already activated and deactivated this window. From zero, the sum checked at the
    // end covers only the suspend and the resume.
    behind->windowActivations = behind->windowDeactivations = 0;

    fApplication->Suspend();
    EXPECT_TRUE(gInBackground);
    EXPECT_FALSE(window->PeekActive());
    EXPECT_FALSE(IsWindowHilited(window->GetMacWindow()));
    // Only the window is turned off; the director stays active throughout, while gGopher moves to
    // the application until the resume.
    EXPECT_TRUE(document->IsActive());
    EXPECT_EQ(gGopher, fApplication.get());

    fApplication->Resume();
    EXPECT_FALSE(gInBackground);
    EXPECT_TRUE(window->PeekActive());
    EXPECT_TRUE(IsWindowHilited(window->GetMacWindow()));
    EXPECT_TRUE(document->IsActive());
    EXPECT_EQ(gGopher, field);

    EXPECT_EQ(behind->windowActivations + behind->windowDeactivations, 0);
    EXPECT_FALSE(behindWindow->PeekActive());
    EXPECT_FALSE(behind->IsActive());
}

// A shown sheet keeps the keyboard from its parent's panes: activating the
// parent's director leaves the gopher where it was.
TEST_F(DirectorsTest, AWindowWithASheetShownDoesNotTakeTheGopher) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    CWindow* window = NewWindowOf(document);
    // A bare platform window without a CWindow or a director, so showing it over the parent is
    // enough to hold the gopher back.
    WindowRef sheet = NewWindow(kSheetWindowClass, 0, Rect{120, 120, 200, 300});
    ASSERT_EQ(ShowSheetWindow(sheet, window->GetMacWindow()), noErr);

    document->Activate();
    EXPECT_TRUE(document->IsActive());
    EXPECT_EQ(gGopher, fApplication.get());

    // The document is already active, so it is deactivated first to make the second Activate a
    // real one. With the sheet hidden, that one does take the gopher.
    document->Deactivate();
    HideSheetWindow(sheet);
    document->Activate();
    EXPECT_EQ(gGopher, document);
}

// --- Following the gopher

TEST_F(DirectorsTest, TheDirectorFollowsOnlyGophersItCanGiveTheKeyboardTo) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    CWindow* window = NewWindowOf(document);
    window->Select();
    TestDirector* dialog = NewDirector(document, "dialog");
    CWindow* dialogWindow = NewWindowOf(dialog);
    // The dialog is inactive, so what it hears goes on to the document.
    CView* dialogField = NewPane(dialogWindow, dialog);
    CView* ownField = NewPane(window, document);
    // A local that becomes the gopher in the last row, so the gopher must move on before the test
    // returns.
    CBureaucrat helper(document);
    CDirector* subDirector = dialog;

    struct Case {
        const char* what;
        CBureaucrat* provider;
        bool followed;
    };
    const Case cases[] = {
        {"a pane of its own window", ownField, true},
        {"a pane of another director's window", dialogField, false},
        {"a director", subDirector, false},
        {"any other bureaucrat", &helper, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with the document as both its own remembered gopher and the current one.
        // Without the reset, a provider followed in one row would still be remembered in the next
        // and spoil the rows that expect no change.
        document->SetGopher(document);
        ASSERT_TRUE(document->BecomeGopher(true));
        ASSERT_TRUE(c.provider->BecomeGopher(true));
        EXPECT_EQ(document->GetGopher(), c.followed ? c.provider : document);
    }

    document->SetGopher(document);
    // ownField was followed while the document was active; the same pane now becomes the gopher
    // without being remembered.
    window->Deactivate();
    ASSERT_FALSE(document->IsActive());
    ASSERT_TRUE(ownField->BecomeGopher(true));
    EXPECT_EQ(document->GetGopher(), document) << "an inactive director follows nothing";
    // Takes the gopher off the pane, which goes with its window when the fixture is torn down.
    ASSERT_TRUE(fApplication->BecomeGopher(true));
}

// --- Commands and menus

// Each director sits right under the application, which leaves Close alone
// in the foreground.
TEST_F(DirectorsTest, TheCloseCommandIsForDirectorsWithSomethingToClose) {
    // This director only lends its window as the parent for the sheets in the rows below.
    TestDirector* document = NewDirector(fApplication.get(), "document");
    CWindow* documentWindow = NewWindowOf(document);

    struct Case {
        const char* what;
        bool window;
        bool sheet;
        bool subDirector;
        bool enabled;
    };
    const Case cases[] = {
        {"a window", true, false, false, true},
        {"only a sheet", true, true, false, false},
        {"a sheet and a sub-director", true, true, true, true},
        {"nothing", false, false, false, false},
        {"only a sub-director", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDirector* director = NewDirector(fApplication.get(), "director");
        if (c.window) {
            CWindow* window = NewWindowOf(director);
            // Makes the director's own window a sheet; it adds no second window. A director whose
            // only window is a sheet has nothing for Close, unless it also has a sub-director.
            if (c.sheet) window->SetSheetWindowParent(documentWindow);
        }
        if (c.subDirector) NewDirector(director, "sub");
        // The menu update asks along the chain from the gopher, so the director must be the gopher
        // for its answer to count.
        ASSERT_TRUE(director->BecomeGopher(true));
        gBartender->UpdateAllMenus();
        EXPECT_EQ(CloseEnabled(), c.enabled);
        // The gopher moves away before the director is deleted, and the next row starts from the
        // application again.
        ASSERT_TRUE(fApplication->BecomeGopher(true));
        delete director;
    }
}

TEST_F(DirectorsTest, TheCloseCommandClosesTheWindowOrGoesUp) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    NewWindowOf(document)->Select();
    document->DoCommand(kCloseCommand);
    EXPECT_EQ(fGone, (Names{"document"}));

    // With neither a window nor a sub-director, windowless has nothing to close, so Close goes up
    // to the owner just as Save does.
    CommandLog owner;
    TestDirector* windowless = NewDirector(&owner, "windowless");
    windowless->DoCommand(kCloseCommand);
    windowless->DoCommand(kSaveCommand);
    EXPECT_EQ(owner.commands, (std::vector<long>{kCloseCommand, kSaveCommand}));
}

TEST_F(DirectorsTest, ChangeNameRetitlesTheWindow) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    // There is no window yet, so this call must pass without effect.
    document->ChangeName(TCFString("Nothing to retitle"));
    CWindow* window = NewWindowOf(document);
    document->ChangeName(TCFString("Backup 2"));
    CFStringRef title = nullptr;
    ASSERT_EQ(CopyWindowTitleAsCFString(window->GetMacWindow(), &title), noErr);
    // The copy call hands its caller a reference to release, hence Adopt and not a plain wrap.
    EXPECT_EQ(TCFString::Adopt(title), TCFString("Backup 2"));
}

TEST_F(DirectorsTest, ViewsAreFoundInTheDirectorsWindow) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    // Without a window there is nothing to search, and the answer is null, the same as for an ID
    // that no view has.
    EXPECT_EQ(document->FindViewByID(7), nullptr);
    CWindow* window = NewWindowOf(document);
    CView* pane = NewPane(window, document);
    pane->SetID(7);
    EXPECT_EQ(document->FindViewByID(7), pane);
    EXPECT_EQ(document->FindViewByID(8), nullptr);
}

// --- Undo and the changed flag

TEST_F(DirectorsTest, UndoAndRedoFlipTheChangedFlagBack) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    document->SetChanged(true);
    document->ToggleChanged();
    EXPECT_FALSE(document->GetChanged()) << "a clean director stays clean";

    // Marks the document as changed and hands the task to the application, which the undo command
    // below works on.
    document->Notify(new CTask(1));
    EXPECT_TRUE(document->GetChanged());
    ASSERT_TRUE(document->BecomeGopher(true));
    // The first undo command undoes the task and the second redoes it, so the flag goes from true
    // to false and back to true.
    fApplication->DoCommand(kUndoCommand);
    EXPECT_FALSE(document->GetChanged());
    fApplication->DoCommand(kUndoCommand);
    EXPECT_TRUE(document->GetChanged());

    // Nothing has marked the sheet itself; its answer comes from the document, which the redo has
    // just left changed.
    TestDirector* sheet = NewDirector(document, "sheet");
    EXPECT_TRUE(sheet->GetChanged()) << "a clean sub-director answers for its owner";

    // Changed before the task: undoing the task does not make it clean.
    document->Notify(new CTask(2));
    fApplication->DoCommand(kUndoCommand);
    EXPECT_TRUE(document->GetChanged());
}

TEST_F(DirectorsTest, NotifyCleanKeepsTheTaskWithoutMarkingTheDirector) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    CWindow* window = NewWindowOf(document);
    auto* task = new CTask(1);
    // The task and its window are recorded as they are by Notify, and only the changed flag is
    // left out.
    document->NotifyClean(task);
    EXPECT_EQ(fApplication->GetLastTask(), task);
    EXPECT_EQ(CDirector::cTaskWindow, window);
    EXPECT_FALSE(document->GetChanged());
}

TEST_F(DirectorsTest, DeletingAnyDirectorDropsTheUndoableTask) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    CWindow* window = NewWindowOf(document);
    window->Select();
    // It has no part in the task, which belongs to document's window. Deleting it must still clear
    // both the last task and cTaskWindow, which all directors share.
    TestDirector* dialog = NewDirector(fApplication.get(), "dialog");
    document->Notify(new CTask(1));
    ASSERT_NE(fApplication->GetLastTask(), nullptr);
    EXPECT_TRUE(document->IsTaskWindowInFront());

    delete dialog;
    EXPECT_EQ(fApplication->GetLastTask(), nullptr);
    EXPECT_EQ(CDirector::cTaskWindow, nullptr);
    EXPECT_FALSE(document->IsTaskWindowInFront());
}

TEST_F(DirectorsTest, TheTaskWindowCountsOnlyInFrontAndShown) {
    TestDirector* document = NewDirector(fApplication.get(), "document");
    CWindow* window = NewWindowOf(document);
    // NewWindowOf leaves the window hidden, so the task has its window, but not one that is shown
    // in front.
    document->Notify(new CTask(1));
    EXPECT_FALSE(document->IsTaskWindowInFront()) << "hidden";

    window->Select();
    EXPECT_TRUE(document->IsTaskWindowInFront());
    TestDirector* other = NewDirector(fApplication.get(), "other");
    // Both answers turn false for different reasons: document's window holds the task but is
    // covered, and other's is in front but is not cTaskWindow.
    NewWindowOf(other)->Select();
    EXPECT_FALSE(document->IsTaskWindowInFront()) << "behind another window";
    EXPECT_FALSE(other->IsTaskWindowInFront()) << "not the task's window";
}

} // namespace
