// Windows as scripting objects: their class, the properties a script reads
// and sets and what setting them does to the window, closing by script and
// the events a window refuses.
#include "tests/framework/AppScriptingFixture.h"

#include <array>

using namespace appscripting;

namespace {

// A director directly below the application that leaves a trace of two things: its own end and the
// clone requests that reach it.
class Owner : public CDirector {
public:
    Owner() : CDirector(gApplication) {}
    ~Owner() override { ++closed; }
    void CloneWindow(CWindow* window, CAppleEvent* event, AEDesc* reply) override {
        // Noted and then passed on, so the request goes on climbing as it would without this
        // class.
        cloned.push_back(window);
        CDirector::CloneWindow(window, event, reply);
    }
    // Static because it is read after the director has been deleted; a member would be gone with
    // it.
    static int closed;
    std::vector<CWindow*> cloned;
};
int Owner::closed = 0;

class WindowScripting : public AppScriptingTest {
protected:
    void SetUp() override {
        AppScriptingTest::SetUp();
        // The count outlives each test, so directors destroyed in an earlier one must not be
        // included.
        Owner::closed = 0;
    }
    // A window of the class with its content 400 wide and 300 high at h 100,
    // v 50, the first of the application's windows.
    CWindow* Window(WindowClass windowClass = kDocumentWindowClass,
                    WindowAttributes attributes = kWindowStandardDocumentAttributes) {
        return MakeWindow(new Owner, windowClass, attributes, Rect{50, 100, 350, 500});
    }
    // Names the window by its position, not its identity: index 1 is whichever window is in front
    // when the event is handled, so the same call can mean another window after a change of order.
    static AEDesc Of(DescType property) {
        AEDesc window = Element(CWindow::kWindowClass, 1);
        return Property(property, &window);
    }
    // A failed request is reported but does not stop the test, unlike the ASSERT_EQ used where
    // later steps depend on the answer.
    bool BooleanOf(DescType property) {
        EXPECT_EQ(GetData(Of(property)), noErr) << ErrorText();
        return Answer<Boolean>(typeBoolean);
    }
    static Rect BoundsOf(CWindow* window) {
        Rect bounds;
        window->GetBounds(&bounds);
        return bounds;
    }
};

// The edges come in the order of a Rect, top and left before bottom and right, and are compared
// singly so a failure names the edge that is off.
void ExpectRect(const Rect& r, short top, short left, short bottom, short right) {
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.bottom, bottom);
    EXPECT_EQ(r.right, right);
}

} // namespace

TEST_F(WindowScripting, BoundsAndPositionAreTheGlobalContent) {
    Window();
    ASSERT_EQ(GetData(Of('pbnd')), noErr) << ErrorText();
    ExpectRect(Answer<Rect>(typeQDRectangle), 50, 100, 350, 500);
    ASSERT_EQ(GetData(Of('ppos')), noErr);
    // A Point holds v before h, so the window's top, 50, comes first.
    Point where = Answer<Point>(typeQDPoint);
    EXPECT_EQ(where.v, 50);
    EXPECT_EQ(where.h, 100);
    ASSERT_EQ(GetData(Of('pcls')), noErr);
    EXPECT_EQ(Answer<DescType>(typeType), CWindow::kWindowClass);
}

TEST_F(WindowScripting, SettingBoundsMovesAndSizesWithinTheLimits) {
    CWindow* window = Window();
    ASSERT_EQ(SetData(Of('pbnd'), Desc(typeQDRectangle, Rect{60, 70, 260, 370})), noErr) << ErrorText();
    ExpectRect(BoundsOf(window), 60, 70, 260, 370);

    // Asks for a height of 20 and a width of 30. Both are raised to 100 while the corner stays,
    // which gives bottom 180 and right 190.
    ASSERT_EQ(SetData(Of('pbnd'), Desc(typeQDRectangle, Rect{80, 90, 100, 120})), noErr);
    ExpectRect(BoundsOf(window), 80, 90, 180, 190); // the minimum, 100 by 100, at the new place

    // Again v before h: the window moves to top 200, left 300, and keeps the 100 by 100 it has
    // just been given.
    ASSERT_EQ(SetData(Of('ppos'), Desc(typeQDPoint, Point{200, 300})), noErr);
    ExpectRect(BoundsOf(window), 200, 300, 300, 400);
}

TEST_F(WindowScripting, AModalWindowsVisibilityIsReadButNotSet) {
    CWindow* window = Window(kMovableModalWindowClass, 0);
    window->SetModal(true);
    EXPECT_TRUE(BooleanOf('pvis'));
    EXPECT_TRUE(BooleanOf('pmod'));
    // The script gets an error, and the window has to be untouched as well, which the next check
    // covers.
    EXPECT_EQ(SetData(Of('pvis'), Desc(typeBoolean, Boolean(false))), errAEEventNotHandled);
    EXPECT_TRUE(window->IsVisible());

    // Same window, same class, no longer modal: the refusal hangs on the modal flag and not on the
    // window class.
    window->SetModal(false);
    ASSERT_EQ(SetData(Of('pvis'), Desc(typeBoolean, Boolean(false))), noErr) << ErrorText();
    EXPECT_FALSE(window->IsVisible());
    ASSERT_EQ(SetData(Of('pvis'), Desc(typeBoolean, Boolean(true))), noErr);
    EXPECT_TRUE(window->IsVisible());
}

TEST_F(WindowScripting, TheWindowsKindIsReadFromItsAttributes) {
    struct Case {
        const char* what;
        WindowClass windowClass;
        WindowAttributes attributes;
        bool closeBox, resizable, zoomable, titled, floating;
    };
    // The third row has the class of the first but a close box alone, so resizable and zoomable
    // must follow the attributes, while the title is there in both.
    const Case cases[] = {
        {"document", kDocumentWindowClass, kWindowStandardDocumentAttributes, true, true, true, true, false},
        {"plain", kPlainWindowClass, 0, false, false, false, false, false},
        {"closable document", kDocumentWindowClass, kWindowCloseBoxAttribute, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        CWindow* window = Window(c.windowClass, c.attributes);
        EXPECT_EQ(BooleanOf('hclb'), c.closeBox) << c.what;
        EXPECT_EQ(BooleanOf('prsz'), c.resizable) << c.what;
        EXPECT_EQ(BooleanOf('iszm'), c.zoomable) << c.what;
        EXPECT_EQ(BooleanOf('ptit'), c.titled) << c.what;
        EXPECT_EQ(BooleanOf('isfl'), c.floating) << c.what;
        // Removes this case's window with its director, so that index 1 in the next round cannot
        // mean a leftover.
        delete window->GetDirector();
    }
}

TEST_F(WindowScripting, ZoomedIsTrueOnlyInTheStandardStateExactly) {
    CWindow* window = Window();
    // Top 60, left 10, so 600 wide and 400 high, different from the window in both place and size.
    Rect standard{60, 10, 460, 610};
    window->SetStdState(&standard);
    EXPECT_FALSE(BooleanOf('pzum'));

    ASSERT_EQ(SetData(Of('pzum'), Desc(typeBoolean, Boolean(true))), noErr) << ErrorText();
    EXPECT_TRUE(BooleanOf('pzum'));
    Rect zoomed = BoundsOf(window);
    // Takes the bounds the window really has after zooming as its standard state, so the next
    // checks differ from it by exactly the one pixel moved.
    window->SetStdState(&zoomed);
    window->Move(short(zoomed.left + 1), zoomed.top);
    EXPECT_FALSE(BooleanOf('pzum')) << "one pixel off";
    // Back on the standard state before zooming in, so the step below starts from a window that
    // counts as zoomed.
    window->Move(zoomed.left, zoomed.top);

    ASSERT_EQ(SetData(Of('pzum'), Desc(typeBoolean, Boolean(false))), noErr);
    EXPECT_FALSE(BooleanOf('pzum'));
    // The bounds from before the zoom, as Window made them; the moves made while zoomed have not
    // replaced them.
    ExpectRect(BoundsOf(window), 50, 100, 350, 500);
}

TEST_F(WindowScripting, NameAndOrderAreSetThroughTheDirectorAndDesktop) {
    CWindow* back = Window();
    CWindow* front = Window();
    // An array of four characters, because a string literal would send its closing zero as a
    // fifth. The name goes to the window made last, which is in front.
    ASSERT_EQ(SetData(Of('pnam'), Desc(typeChar, std::array<char, 4>{'N', 'e', 'w', '!'})), noErr) << ErrorText();
    EXPECT_EQ(Utf8(front->GetTitle()), "New!");

    // Sends the front window to second place, which makes the other one number 1 for the requests
    // that follow.
    ASSERT_EQ(SetData(Of('pidx'), Desc(typeSInt32, SInt32(2))), noErr) << ErrorText();
    EXPECT_EQ(GetWindowList(), back->GetMacWindow());
    EXPECT_EQ(GetNextWindow(back->GetMacWindow()), front->GetMacWindow());
    // A script finds each window at its new index.
    back->SetTitle(TCFString("Back"));
    ASSERT_EQ(GetData(Of('pnam')), noErr) << ErrorText();
    EXPECT_EQ(AnswerText(), "Back");
    AEDesc second = Element(CWindow::kWindowClass, 2);
    ASSERT_EQ(GetData(Property('pidx', &second)), noErr) << ErrorText();
    EXPECT_EQ(Answer<SInt32>(typeSInt32), 2);
    second = Element(CWindow::kWindowClass, 2);
    ASSERT_EQ(GetData(Property('pnam', &second)), noErr) << ErrorText();
    EXPECT_EQ(AnswerText(), "New!");
}

TEST_F(WindowScripting, CloseGoesToTheDirectorWhileCountAndDeleteAreRefused) {
    Window();
    AppleEvent count = NewEvent(kAECoreSuite, kAECountElements);
    DescType anyClass = 'cwin';
    // A count needs a class to count, so the event is complete and the refusal comes from the
    // window it is addressed to.
    Put(&count, keyAEObjectClass, typeType, &anyClass, sizeof anyClass);
    PutDesc(&count, keyDirectObject, Element(CWindow::kWindowClass, 1));
    EXPECT_EQ(Send(count), errAEEventNotHandled);
    AppleEvent remove = NewEvent(kAECoreSuite, kAEDelete);
    PutDesc(&remove, keyDirectObject, Element(CWindow::kWindowClass, 1));
    EXPECT_EQ(Send(remove), errAEEventNotHandled);
    // The refused delete must not have closed anything on the way.
    EXPECT_EQ(gDesktop->GetNumWindows(), 2) << "the window and the clipboard's hidden one";

    AppleEvent close = NewEvent(kAECoreSuite, kAEClose);
    PutDesc(&close, keyDirectObject, Element(CWindow::kWindowClass, 1));
    ASSERT_EQ(Send(close), noErr) << ErrorText();
    EXPECT_EQ(gDesktop->GetNumWindows(), 1) << "the clipboard's hidden window stays";
    // The close was passed to the director, whose destructor did the counting.
    EXPECT_EQ(Owner::closed, 1) << "the director went with its window";
}

TEST_F(WindowScripting, AGetDataOfTheWindowAnswersItsSpecifier) {
    Window();
    ASSERT_EQ(GetData(Element(CWindow::kWindowClass, 1)), noErr) << ErrorText();
    DescType type = 0;
    // Reads the type alone, since what matters is that the answer is a reference to the window and
    // not its contents.
    AnswerBytes(&type);
    EXPECT_EQ(type, typeObjectSpecifier);
    EXPECT_EQ(GetData(Of('sele')), errAENoUserSelection);
}

TEST_F(WindowScripting, ACloneClimbsTheDirectorsAndEndsBelowTheApplication) {
    CWindow* window = Window();
    auto* owner = static_cast<Owner*>(window->GetDirector());
    // A plain CDirector that records nothing, placed between the new window and the owner to show
    // that the request travels through it.
    auto* sub = new CDirector(owner);
    // Made last and therefore window 1, the one the clone event below names.
    CWindow* dialog = MakeWindow(sub, kDocumentWindowClass, 0, Rect{60, 60, 200, 200});

    AppleEvent clone = NewEvent(kAECoreSuite, kAEClone);
    PutDesc(&clone, keyDirectObject, Element(CWindow::kWindowClass, 1));
    ASSERT_EQ(Send(clone), noErr) << ErrorText();
    // The list holds the dialog and not the owner's own window: the request keeps naming the
    // window it was sent to while it climbs.
    EXPECT_EQ(owner->cloned, std::vector<CWindow*>{dialog}) << "the sub-director passed it up";
    EXPECT_EQ(gDesktop->GetNumWindows(), 3) << "nothing was made beside the two and the clipboard's";
}
