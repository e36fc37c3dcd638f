// Windows made from 'WIND' templates and definition ids, and sheets that take
// their parent's close box while they are shown.
#include "src/framework/windows/CWindow.h"

#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include "base/Endian.h"
#include "carbon/windows/HelpTags.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowTemplates.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/core/CDirectorOwner.h"
#include "src/framework/views/CPane.h"
#include "src/framework/windows/CDesktop.h"

#include <memory>
#include <string>

namespace {

// 'WIND': bounds, definition id, visible word, close-box word, refCon, title.
std::vector<UInt8> Template(Rect bounds, short procID, bool visible, bool goAway, const std::string& title) {
    // The record is 18 fixed bytes followed by a Pascal string: bounds at 0 to 7, definition id at
    // 8, visible word at 10, close-box word at 12 and refCon at 14 to 17, which stays zero.
    // Resources are big-endian whatever the host, hence WriteBE16. With the title "Disc" the
    // result is 18 + 1 + 4 = 23 bytes.
    std::vector<UInt8> t(18, 0);
    WriteBE16(&t[0], UInt16(bounds.top));
    WriteBE16(&t[2], UInt16(bounds.left));
    WriteBE16(&t[4], UInt16(bounds.bottom));
    WriteBE16(&t[6], UInt16(bounds.right));
    WriteBE16(&t[8], UInt16(procID));
    // Only the high byte of each flag word is set, so true is stored as 0x0100 and counts as
    // non-zero, not as the number 1.
    t[10] = visible;
    t[12] = goAway;
    // One length byte comes before the characters, so a title must fit in 255 bytes.
    t.push_back(UInt8(title.size()));
    t.insert(t.end(), title.begin(), title.end());
    return t;
}

class WindowTemplate : public ModelTest {
protected:
    // gDesktop has to point at the new desktop before a window is made from a template, since that
    // constructor is handed no desktop.
    void SetUp() override {
        ModelTest::SetUp();
        fDesktop = std::make_unique<CDesktop>();
        gDesktop = fDesktop.get();
        fRoot = std::make_unique<CDirectorOwner>(nullptr);
        fResources.AddBytes('WIND', 128, Template(Rect{60, 40, 260, 440}, zoomDocProc, true, true, "Disc"));
        fResources.AddBytes('WIND', 129, Template(Rect{60, 40, 160, 240}, noGrowDocProc, false, false, ""));
        // Four bytes do not even hold the bounds, let alone the 18 byte header, so this template
        // cannot be read.
        fResources.AddBytes('WIND', 130, {0, 0, 0, 10});
    }
    // The root goes first, while the desktop that its directors' windows were made on, and
    // gDesktop, still exist.
    void TearDown() override {
        fRoot.reset();
        fDesktop.reset();
        gDesktop = nullptr;
        ModelTest::TearDown();
    }

    // The director must exist before the window, whose constructor takes it, and learns of the
    // window only afterwards. Tests borrow the returned pointer and do not delete it.
    CWindow* FromTemplate(short id) {
        auto* director = new CDirector(fRoot.get());
        auto* window = new CWindow(id, false, director);
        director->SetWindow(window);
        return window;
    }
    // Makes a window without a resource, in two steps: an empty CWindow, then INewWindow with
    // global bounds and a definition id. Sheets pass false for visible, so that showing them is
    // left to ShowSheetWindow.
    CWindow* New(Rect bounds, short procID, bool visible = true) {
        auto* director = new CDirector(fRoot.get());
        auto* window = new CWindow;
        window->INewWindow(&bounds, visible, procID, false, true, fDesktop.get(), director);
        director->SetWindow(window);
        return window;
    }

    TempResourceFile fResources;
    std::unique_ptr<CDesktop> fDesktop;
    std::unique_ptr<CDirectorOwner> fRoot;
};

TEST_F(WindowTemplate, AVisibleTemplateMakesASelectedWindowOfItsBoundsAndTitle) {
    CWindow* window = FromTemplate(128);
    Rect bounds;
    window->GetBounds(&bounds);
    EXPECT_EQ(bounds.top, 60);
    EXPECT_EQ(bounds.left, 40);
    EXPECT_EQ(bounds.right, 440);
    EXPECT_EQ(window->GetTitle(), TCFString("Disc"));
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(fDesktop->GetTopWindow(), window);
    // The close box comes from the template's own word, the zoom and grow boxes from zoomDocProc.
    // Passing true asks for all three bits at once.
    EXPECT_TRUE(window->TestWindowAttributes(kWindowCloseBoxAttribute | kWindowFullZoomAttribute |
                                                 kWindowResizableAttribute,
                                             true));
    // The template itself is as it was, for the next window made from it.
    EXPECT_EQ((*GetResource('WIND', 128))[10], 1);
}

TEST_F(WindowTemplate, AHiddenTemplateStaysHiddenAndAShortOrMissingOneFails) {
    CWindow* window = FromTemplate(129);
    EXPECT_FALSE(window->IsVisible());
    // With false the call asks whether at least one of the bits is set, so the expectation covers
    // both boxes.
    EXPECT_FALSE(window->TestWindowAttributes(kWindowCloseBoxAttribute | kWindowResizableAttribute, false));
    // 130 is the four byte template from SetUp; 131 was never added.
    for (short id : {130, 131}) {
        // The window throws from its constructor, so SetWindow is never reached and the director
        // stays under fRoot without a window.
        auto* director = new CDirector(fRoot.get());
        EXPECT_THROW(CWindow(id, false, director), LException) << id;
    }
}

// The close-box flag counts only for document and floating windows here: dBoxProc and
// kWindowSheetProc are passed true and still give no attributes.
TEST_F(WindowTemplate, DefinitionIdsStandForClassesAndAttributes) {
    struct Case {
        short procID;
        bool goAway;
        WindowClass windowClass;
        WindowAttributes attributes;
    };
    const Case cases[] = {
        {documentProc, true, kDocumentWindowClass,
         kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowResizableAttribute},
        {noGrowDocProc, false, kDocumentWindowClass, kWindowCollapseBoxAttribute},
        {zoomNoGrow, true, kDocumentWindowClass,
         kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowFullZoomAttribute},
        {dBoxProc, true, kModalWindowClass, 0},
        {movableDBoxProc, false, kMovableModalWindowClass, 0},
        {plainDBox, false, kPlainWindowClass, 0},
        {kWindowFloatProc, true, kFloatingWindowClass, kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute},
        {kWindowFloatZoomGrowProc, false, kFloatingWindowClass,
         kWindowCollapseBoxAttribute | kWindowResizableAttribute | kWindowFullZoomAttribute},
        {kWindowSheetProc, true, kSheetWindowClass, 0},
    };
    for (const Case& c : cases) {
        // Both results are reset for each case, so a value left by the previous one cannot pass
        // for an answer.
        WindowClass windowClass = 0;
        WindowAttributes attributes = 0;
        WindowKindOfProc(c.procID, c.goAway, &windowClass, &attributes);
        EXPECT_EQ(windowClass, c.windowClass) << c.procID;
        EXPECT_EQ(attributes, c.attributes) << c.procID;
    }
}

TEST_F(WindowTemplate, ASheetBelongsToTheTopWindowAndTakesItsCloseBoxWhileShown) {
    // The parent has to be made first and visible: New names no parent for the sheet, which picks
    // the top window when it is made.
    CWindow* parent = New(Rect{100, 100, 400, 500}, zoomDocProc);
    CWindow* sheet = New(Rect{0, 0, 100, 300}, kWindowSheetProc, false);
    ASSERT_EQ(sheet->GetSheetWindowParent(), parent);
    EXPECT_TRUE(sheet->IsSheet());

    sheet->ShowSheetWindow();
    EXPECT_TRUE(sheet->IsVisible());
    EXPECT_FALSE(parent->TestWindowAttributes(kWindowCloseBoxAttribute, true));
    WindowRef sheetParent = nullptr;
    // The Window Manager must agree with the framework about the parent, so its own link is read
    // as well.
    EXPECT_EQ(GetSheetWindowParent(sheet->GetMacWindow(), &sheetParent), noErr);
    EXPECT_EQ(sheetParent, parent->GetMacWindow());

    sheet->HideSheetWindow();
    EXPECT_FALSE(sheet->IsVisible());
    EXPECT_TRUE(parent->TestWindowAttributes(kWindowCloseBoxAttribute, true));
}

TEST_F(WindowTemplate, AParentWithoutACloseBoxGetsNoneBack) {
    CWindow* parent = New(Rect{100, 100, 400, 500}, zoomDocProc);
    // The second argument holds the bits to clear. The box is gone before the sheet exists, so
    // hiding the sheet must give back only what showing it took away.
    parent->ChangeWindowAttributes(0, kWindowCloseBoxAttribute);
    CWindow* sheet = New(Rect{0, 0, 100, 300}, kWindowSheetProc, false);
    sheet->ShowSheetWindow();
    sheet->HideSheetWindow();
    EXPECT_FALSE(parent->TestWindowAttributes(kWindowCloseBoxAttribute, true));
}

// A window's tag comes from the pane under the mouse, with the hot rectangle
// made global; a window without a tagged pane, or not the framework's,
// provides none.
TEST_F(WindowTemplate, HelpTagsComeFromThePaneUnderTheMouse) {
    CWindow* window = New(Rect{100, 100, 300, 400}, zoomDocProc);
    auto* pane = new CPane;
    // The pane is 80 wide and 40 high at h 20, v 30 of the window, so it covers v 30 to 70 and h
    // 20 to 100.
    pane->IPane(window, window, 80, 40, 20, 30, sizFIXEDLEFT, sizFIXEDTOP);
    pane->Show();
    pane->SetWantsClicks(true);
    pane->SetViewTooltips(TCFString("Burn speed"), TCFString("The speed the recorder writes at"));

    HMHelpContentRec content;
    // Point is given as v, h. Less the window's origin at 100, 100, this is v 40, h 50, inside the
    // pane.
    ASSERT_EQ(HMCopyWindowTag(window->GetMacWindow(), Point{short(100 + 40), short(100 + 50)}, &content),
              kHMContentProvided);
    EXPECT_EQ(content.version, kMacHelpVersion);
    EXPECT_EQ(content.content[0].contentType, kHMCFStringContent);
    EXPECT_EQ(TCFString(content.content[0].tagCFString), TCFString("Burn speed"));
    EXPECT_EQ(TCFString(content.content[1].tagCFString), TCFString("The speed the recorder writes at"));
    // 100 + 30 down and 100 + 20 across: the pane's corner in global coordinates.
    EXPECT_EQ(content.absHotRect.top, 130);
    EXPECT_EQ(content.absHotRect.left, 120);
    // Each tag that was provided is disposed before the record is filled again; disposing also
    // clears its string pointer.
    HMDisposeWindowTag(window->GetMacWindow(), Point{140, 150}, &content);
    EXPECT_EQ(content.content[0].tagCFString, nullptr);

    pane->SetViewTooltips(TCFString("Burn speed"), TCFString());
    ASSERT_EQ(HMCopyWindowTag(window->GetMacWindow(), Point{140, 150}, &content), kHMContentProvided);
    // A missing long text is reported as no content, not as an empty string.
    EXPECT_EQ(content.content[1].contentType, kHMNoContent);
    HMDisposeWindowTag(window->GetMacWindow(), Point{140, 150}, &content);

    // v 190, h 290 in the window: still within its 200 by 300 content but outside the pane.
    EXPECT_EQ(HMCopyWindowTag(window->GetMacWindow(), Point{290, 390}, &content), kHMContentNotProvided);
    // Made straight from the Window Manager, so no CWindow stands behind it. The callback is
    // installed by hand and must cope with that.
    WindowRef foreign = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 200});
    HMInstallWindowContentCallback(foreign, &CWindow::CWindowTooltipCallback);
    EXPECT_EQ(HMCopyWindowTag(foreign, Point{150, 150}, &content), kHMContentNotProvided);
    DisposeWindow(foreign);
}

} // namespace
