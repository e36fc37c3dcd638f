// Panes in framework windows: a desktop and a director for each window.
// Panes note the clicks they take and can paint themselves in a colour.
#pragma once

#include "tests/platform/carbon/ModelFixture.h"

#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/views/CPane.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/windows/CWindow.h"

#include <array>
#include <memory>
#include <vector>

namespace panes {

// Top, left, bottom, right: comparable and printable.
using Edges = std::array<long, 4>;
inline Edges EdgesOf(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
inline Edges EdgesOf(const LongRect& r) { return {r.top, r.left, r.bottom, r.right}; }

class QuietBartender : public CBartender {
public:
    QuietBartender() : CBartender(0, 0, false) {}
    void UpdateAllMenus() override {}
};

// Takes clicks; notes them in its QuickDraw coordinates, and paints its
// frame in its colour when drawn.
class TestPane : public CPane {
public:
    TestPane(CView* enclosure, short width, short height, short h, short v,
             SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY)
        : CPane(enclosure, enclosure, width, height, h, v, hSizing, vSizing) {
        SetWantsClicks(true);
    }
    void DoClick(Point hitPt, short, long) override { clicks.push_back(hitPt); }
    void Draw(Rect*) override {
        Rect r;
        FrameToQDR(&fFrame, &r);
        RGBForeColor(&color);
        PaintRect(&r);
        RGBColor black{0, 0, 0};
        RGBForeColor(&black);
    }
    const LongRect& Frame() const { return fFrame; }
    long HOrigin() const { return fHOrigin; }
    long VOrigin() const { return fVOrigin; }

    std::vector<Point> clicks;
    RGBColor color{0, 0, 0xFFFF};
};

class PanesTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        gLastViewHit = nullptr;
        gLastMouseDown = EventRecord{};
        gLastMouseUp = EventRecord{};
        gClicks = 0;
        fDesktop = std::make_unique<CDesktop>();
        gDesktop = fDesktop.get();
        fRoot = std::make_unique<CDirectorOwner>(nullptr);
        gGopher = fRoot.get();
        gBartender = &fBartender;
    }
    void TearDown() override {
        fRoot.reset();
        fDesktop.reset();
        gDesktop = nullptr;
        gBartender = nullptr;
        gGopher = nullptr;
        CView::ForceNextPrepare();
        ModelTest::TearDown();
    }

    // A shown, active document window with its content at global (100, 50).
    template <class W = CWindow>
    W* Window(short width = 300, short height = 200) {
        auto* director = new CDirector(fRoot.get());
        Rect bounds{50, 100, short(50 + height), short(100 + width)};
        WindowRef macWindow = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds);
        auto* window = new W;
        window->IWindowFromRef(macWindow, false, fDesktop.get(), director);
        director->SetWindow(window);
        window->Select();
        return window;
    }

    // A click at a point of the window's content.
    void ClickAt(CWindow* window, Point local, UInt32 when = 0) {
        Rect content;
        window->GetBounds(&content);
        EventRecord down{mouseDown, 0, when, Point{short(local.v + content.top), short(local.h + content.left)}, 0};
        fDesktop->DispatchClick(&down);
        gLastMouseDown = down;
        gLastMouseUp = EventRecord{mouseUp, 0, when + 1, down.where, 0};
    }

    std::unique_ptr<CDesktop> fDesktop;
    std::unique_ptr<CDirectorOwner> fRoot;
    QuietBartender fBartender;
};

} // namespace panes
