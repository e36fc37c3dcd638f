// A framework window on the headless model for the border and caption tests,
// with panes in it, the window's port current, and the pixels of a part of
// it read back.
#pragma once

#include "carbon/HeadlessPresenter.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/core/CDirectorOwner.h"
#include "src/framework/views/CPane.h"
#include "src/framework/windows/CWindow.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/support/GoldenPicture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

// Sets up the window these tests draw in and gives them helpers to make panes, clear the window
// and check what was drawn. SetUp builds desktop, root, director and window in that order, as each
// is handed to a later one, and points the globals gDesktop and gGopher at the fixture's own
// objects. A test makes panes with Pane, draws them into the current port, then reads pixels back
// or calls ExpectGolden. TearDown undoes this from the port outwards and leaves both globals null.
class BorderWindowTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        fDesktop = std::make_unique<CDesktop>();
        gDesktop = fDesktop.get();
        fRoot = std::make_unique<CDirectorOwner>(nullptr);
        gGopher = fRoot.get();
        auto* director = new CDirector(fRoot.get());
        WindowRef macWindow = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, kBounds);
        fWindow = new CWindow;
        fWindow->IWindowFromRef(macWindow, false, fDesktop.get(), director);
        director->SetWindow(fWindow);
        fWindow->PokeActive(true);
        // The port is saved so that TearDown can restore it before the window's objects go.
        GetPort(&fSavedPort);
        SetPort(GetWindowPort(macWindow));
        Rect all{0, 0, short(kBounds.bottom - kBounds.top), short(kBounds.right - kBounds.left)};
        EraseRect(&all);
    }
    void TearDown() override {
        SetPort(fSavedPort);
        // Cleared before the root it points to is destroyed. The desktop goes after the root
        // because the window was set up with a pointer to it.
        gGopher = nullptr;
        fRoot.reset();
        fDesktop.reset();
        gDesktop = nullptr;
        ModelTest::TearDown();
    }

    // Takes the position first, while CPane's constructor takes the size first, so the arguments
    // change places here.
    CPane* Pane(short h, short v, short width, short height) {
        return new CPane(fWindow, fWindow, width, height, h, v, sizFIXEDSTICKY, sizFIXEDSTICKY);
    }

    // The pane's frame in window coordinates.
    static Rect WindowFrame(CPane* pane) {
        LongRect frame;
        pane->GetFrame(&frame);
        Rect r;
        pane->FrameToWindR(&frame, &r);
        return r;
    }

    void Erase() {
        SetPort(GetWindowPort(fWindow->GetMacWindow()));
        // The port and its background colour are changed here directly, not through a view, so the
        // next view to draw must prepare again.
        CView::ForceNextPrepare();
        Rect all{0, 0, short(kBounds.bottom - kBounds.top), short(kBounds.right - kBounds.left)};
        // EraseRect fills with the background colour, which earlier drawing may have changed.
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&white);
        EraseRect(&all);
    }

    // The pixels of r (window coordinates), row by row.
    std::vector<UInt32> Pixels(const Rect& r) const {
        std::vector<UInt32> pixels;
        for (short v = r.top; v < r.bottom; ++v)
            for (short h = r.left; h < r.right; ++h) {
                RGBColor c = GetPortPixel(GetWindowPort(fWindow->GetMacWindow()), h, v);
                // Keeps the high byte of each 16-bit component: white, 0xFFFF three times, becomes
                // 0x00FFFFFF.
                pixels.push_back(UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8));
            }
        return pixels;
    }

    RGBColor Pixel(short h, short v) const { return GetPortPixel(GetWindowPort(fWindow->GetMacWindow()), h, v); }

    // Compares the window with golden/name within a small allowance. With
    // KAVOR_KEEP_PICTURES set the picture is also left in /tmp, to be looked
    // at when a golden is renewed.
    void ExpectGolden(const std::string& name) {
        // The process id keeps test programs running side by side from writing the same file.
        std::filesystem::path dump = std::filesystem::temp_directory_path() /
                                     ("kavor-" + name + "-" + std::to_string(getpid()) + ".png");
        ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(fWindow->GetMacWindow(), dump.c_str()), noErr);
        if (!golden::HaveCompare()) {
            std::filesystem::remove(dump);
            // Returns from this helper alone; the calling test goes on after the call.
            GTEST_SKIP() << "ImageMagick's compare is not installed";
        }
        std::string goldenPath = kavortest::SourceDir() + "/tests/framework/golden/" + name + ".png";
        EXPECT_TRUE(std::filesystem::exists(goldenPath)) << goldenPath;
        golden::Comparison result = golden::Compare(goldenPath, dump, "2%");
        if (getenv("KAVOR_KEEP_PICTURES")) std::filesystem::copy_file(dump, "/tmp/" + name + ".png",
                                                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(dump);
        // atol gives 0 for text that is no number, which would pass here, so the status is checked
        // as well.
        EXPECT_LE(std::atol(result.differingPixels.c_str()), 4) << result.differingPixels;
        EXPECT_NE(result.status, -1);
    }

    // Top, left, bottom, right: the window is 200 wide and 120 high.
    static constexpr Rect kBounds{100, 100, 220, 300};
    std::unique_ptr<CDesktop> fDesktop;
    std::unique_ptr<CDirectorOwner> fRoot;
    CWindow* fWindow = nullptr;
    GrafPtr fSavedPort = nullptr;
};
