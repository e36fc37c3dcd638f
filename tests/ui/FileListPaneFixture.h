// An outline file list over a real data-disc builder in a framework window,
// run by the application's own event loop on the virtual clock, with a small
// folder tree on disk to add:
//
//   Disc/ a.txt b.txt Empty/ Sub/ (Deep/ (d.txt) c.txt) z.txt
//   Many/ thirty files
#pragma once

#include "tests/support/ScratchFolderTest.h"
#include "tests/ui/FileListInStep.h"
#include "tests/support/Utf8.h"

#include "base/Clock.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"
#include "carbon/menus/Menus.h"
#include "carbon/windows/MacWindows.h"
#include "resources/Resources.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/datadisc/CFileListPane.h"
#include "src/ui/datadisc/CISOBuilderManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace filelist {

// The pane as the data disc's list makes it: a manager over the builder,
// the root shown.
class TestFileListPane : public CFileListPane {
public:
    void ITestFileListPane(CWindow* window, CISOBuilder* builder, short height, DescentPopup* popup) {
        IFileListPane(window, window, 300, height, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, popup);
        SetManager(new CISOBuilderManager(this, builder));
        GetManager()->ShowRoot();
        SetWantsClicks(true);
        BecomeGopher(true);
    }
    CISOBuilderManager* Manager() const { return static_cast<CISOBuilderManager*>(GetManager()); }
};

// Panes draw into the window's port with the content's top-left at 0,0.
class PaneWindow : public CWindow {
public:
    void IWindowFromRef(WindowRef macWindow, bool floating, CDesktop* desktop, CDirector* director) override {
        CWindow::IWindowFromRef(macWindow, floating, desktop, director);
        if (!fMacPort) fMacPort = GetWindowPort(macWindow);
    }
    void Prepare() override {
        CWindow::Prepare();
        SetOrigin(0, 0);
    }
};

class TestApplication : public CApplication {
public:
    void CreateDocument() override {}
};

class FileListPaneTest : public ScratchFolderTest {
protected:
    // One tick of the clock, in nanoseconds (rounded up).
    static constexpr std::int64_t kTick = 1'000'000'000 / 60 + 1;

    FileListPaneTest() : ScratchFolderTest("filelist") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ResetModel();
        SetCurrentClock(&fClock);
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources),
                  noErr);
        StartOver();
        for (const char* folder : {"Disc", "Disc/Sub", "Disc/Sub/Deep", "Disc/Empty", "Many"})
            ASSERT_EQ(mkdir(Path(folder).c_str(), 0755), 0);
        for (const char* file :
             {"Disc/a.txt", "Disc/b.txt", "Disc/z.txt", "Disc/Sub/c.txt", "Disc/Sub/Deep/d.txt"})
            WriteFile(file, file);
        for (int i = 10; i < 40; ++i)
            WriteFile("Many/f" + std::to_string(i), "f");
    }

    void TearDown() override {
        fApplication.reset();
        CloseResFile(fResources);
        SetCurrentClock(nullptr);
        ResetModel();
        ScratchFolderTest::TearDown();
    }

    // No window, a new empty builder, a new application.
    void StartOver() {
        fApplication.reset();
        ResetModel();
        fBuilder = std::make_unique<CISOBuilder>();
        fApplication = std::make_unique<TestApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        gClicks = 0;
        gLastViewHit = nullptr;
        fPane = nullptr;
    }

    static void ResetModel() {
        while (WindowRef w = GetWindowList())
            DisposeWindow(w);
        FlushEvents(everyEvent, 0);
        KeyboardReleaseAllKeys();
        carbon_internal::SetMousePosition(Point{0, 0});
    }

    // A shown, active window 400 by 300 with its content at global 100, 100.
    CWindow* MakeWindow() {
        auto* director = new CDirector(fApplication.get());
        auto* window = new PaneWindow;
        WindowRef mac = nullptr;
        Rect bounds{100, 100, 400, 500};
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &mac), noErr);
        window->IWindowFromRef(mac, false, gDesktop, director);
        director->SetWindow(window);
        window->Select();
        return window;
    }

    // A shown, active window holding the list (its rows starting at the
    // window's 10, 10) over a disc made of the folder, the volume row
    // closed; without a folder, over an empty disc.
    TestFileListPane* MakeList(const char* folder = "Disc", short height = 160) {
        CWindow* window = MakeWindow();
        fBuilder->SetNaming(CISOBuilder::kNamingMac);
        fPane = new TestFileListPane;
        fPane->ITestFileListPane(window, fBuilder.get(), height, fPopup.get());
        if (folder) {
            long row = -1;
            fPane->Manager()->DoAddFSSpec(TFSSpec(Path(folder).c_str()), row);
            if (fPane->Manager()->IsOpen(0)) fPane->CloseNode(0, false);
        }
        InStep();
        return fPane;
    }

    void InStep() { ExpectRowsInStep(*fBuilder, *fPane->Manager(), fPane); }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (long r = 0; r < fPane->Manager()->CountNodes(); ++r)
            names.push_back(Utf8(fPane->Manager()->GetNodeMacName(r)));
        return names;
    }
    short Row(const std::string& name) {
        for (long r = 0; r < fPane->Manager()->CountNodes(); ++r)
            if (Utf8(fPane->Manager()->GetNodeMacName(r)) == name) return short(r);
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (short r = 0; r < fPane->GetRowCount(); ++r)
            if (fPane->IsSelected(Point{r, 0})) names.push_back(Utf8(fPane->Manager()->GetNodeMacName(r)));
        return names;
    }
    void Select(const std::vector<std::string>& names) {
        fPane->DeselectAll(false);
        for (const std::string& n : names)
            fPane->SelectCell(Point{Row(n), 0}, true, false);
    }

    // A frame point of the pane in global coordinates.
    Point Global(LongPt framePt) {
        Point wind;
        fPane->FrameToWind(&framePt, &wind);
        Rect content;
        GetWindowBounds(fPane->GetWindow()->GetMacWindow(), kWindowContentRgn, &content);
        return Point{short(wind.v + content.top), short(wind.h + content.left)};
    }
    // The middle of a row's triangle.
    Point TrianglePoint(const std::string& name) {
        Rect t = fPane->GetTriangleRect(Point{Row(name), 0});
        return Global(LongPt{(t.top + t.bottom) / 2, (t.left + t.right) / 2});
    }
    // The middle of a row's name.
    Point NamePoint(const std::string& name) {
        Rect t;
        fPane->GetTextRect(Point{Row(name), 0}, &t);
        return Global(LongPt{(t.top + t.bottom) / 2, (t.left + t.right) / 2});
    }

    // Passes of the event loop until the queue is empty.
    void RunEvents() {
        EventRecord e;
        for (int i = 0; i < 50 && EventAvail(everyEvent, &e); ++i)
            fApplication->Process1Event();
    }
    void Wait(UInt32 ticks) {
        for (UInt32 i = 0; i < ticks; ++i) {
            fClock.Advance(kTick);
            fApplication->Process1Event();
        }
    }

    VirtualClock fClock;
    short fResources = -1;
    std::unique_ptr<TestApplication> fApplication;
    std::unique_ptr<CISOBuilder> fBuilder;
    TestFileListPane* fPane = nullptr;
    // The descent pop-up the next list gets, if any.
    std::unique_ptr<CFileListPane::DescentPopup> fPopup;
};

} // namespace filelist
