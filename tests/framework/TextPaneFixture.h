// A text pane in a shown document window of the application made from the
// bundle's resources: keys and clicks go through the headless presenter and
// the application's event loop to the pane, the gopher; commands go through
// their menu keys.
#pragma once

#include "tests/platform/carbon/ModelFixture.h"

#include "base/MacMemory.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/scrap/Scrap.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/text/CEditText.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/TestPaths.h"

namespace textpanes {

// Virtual key codes of keys the program treats as commands.
enum : UInt16 {
    kVK_ForwardDelete = 0x75,
    kVK_LeftArrow = 0x7B,
    kVK_RightArrow = 0x7C,
    kVK_DownArrow = 0x7D,
    kVK_UpArrow = 0x7E,
};

class TextPaneTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fApplication = std::make_unique<CApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        CDirector::cTaskWindow = nullptr;
        ClearCurrentScrap();
        fDirector = new CDirector(fApplication.get());
        WindowRef ref = NewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, Rect{100, 100, 300, 400});
        fWindow = new CWindow;
        fWindow->IWindowFromRef(ref, false, gDesktop, fDirector);
        fDirector->SetWindow(fWindow);
        fWindow->Select();
        fText = MakeText(fWindow, 10, 10);
        ASSERT_TRUE(fText->BecomeGopher(true));
    }
    void TearDown() override {
        fApplication.reset();
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    CEditText* MakeText(CWindow* window, short h, short v, short width = 200, short height = 100) {
        auto* text = new CEditText;
        text->IEditText(window, window->GetSupervisor(), width, height, h, v, sizFIXEDLEFT, sizFIXEDTOP, 0);
        return text;
    }

    // The loop runs until the presenter's events are all taken; what fails
    // is noted, as the loop would show it.
    void RunEvents() {
        EventRecord e;
        for (int pass = 0; pass < 16 && EventAvail(everyEvent, &e); ++pass) {
            try {
                fApplication->Process1Event();
            } catch (const LException& failure) {
                failures.push_back({failure.GetErrorCode(), failure.GetMessage()});
            }
        }
    }
    void Press(UInt16 key, EventModifiers modifiers = 0) {
        HeadlessPresenter::PressKey(key, modifiers);
        RunEvents();
    }
    void Press(UInt16 key, int times) {
        for (int i = 0; i < times; ++i) Press(key);
    }
    // A command through its key in the Edit menu.
    void Command(UInt16 key) { Press(key, cmdKey); }
    // A click at a point of the window's content.
    void ClickAt(Point local, EventModifiers modifiers = 0) {
        Rect bounds;
        fWindow->GetBounds(&bounds);
        HeadlessPresenter::Click(Point{short(bounds.top + local.v), short(bounds.left + local.h)}, modifiers);
        RunEvents();
    }

    static std::string Text(CAbstractText* text) {
        Handle h = text->GetTextHandle();
        return std::string(*h, size_t(text->GetLength()));
    }
    std::string Text() const { return Text(fText); }
    // As a user's clicks would, the new text and selection end a run of typing.
    void SetText(const std::string& text) {
        fText->SetTextPtr(text.data(), long(text.size()));
        fText->SelectionChanged();
    }
    std::pair<long, long> Selection() const {
        long start, end;
        fText->GetSelection(&start, &end);
        return {start, end};
    }
    void Select(long start, long end) {
        fText->SetSelection(start, end, true);
        fText->SelectionChanged();
    }

    // The scrap's 'TEXT', or "-" when it has none.
    static std::string ScrapText() {
        ScrapRef scrap = nullptr;
        Size size = 0;
        if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, 'TEXT', &size) != noErr) return "-";
        std::string text(size_t(size), '\0');
        GetScrapFlavorData(scrap, 'TEXT', &size, text.data());
        return text;
    }
    static void SetScrapText(const std::string& text) {
        ClearCurrentScrap();
        ScrapRef scrap = nullptr;
        GetCurrentScrap(&scrap);
        PutScrapFlavor(scrap, 'TEXT', 0, Size(text.size()), text.data());
    }

    struct Failure {
        SInt32 code;
        TCFString message;
    };
    std::vector<Failure> failures;
    short fResources = -1;
    std::unique_ptr<CApplication> fApplication;
    CDirector* fDirector = nullptr;
    CWindow* fWindow = nullptr;
    CEditText* fText = nullptr;
};

} // namespace textpanes
