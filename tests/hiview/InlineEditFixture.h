// In-place editing in tests: one active compositing window with a static
// text "Track" that the cases make editable, a client that notes what it is
// asked, and clicks and keys through the headless presenter and the event
// loop, on a virtual clock that can move the mouse while the program waits.
#pragma once

#include "tests/support/Utf8.h"
#include "../platform/carbon/ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/events/EventQueue.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/hiview/inline/CInlineEditClient.h"
#include "src/hiview/inline/CInlineText.h"
#include "src/hiview/inline/CInlineTextAttachment.h"
#include "src/hiview/inline/CInlineTextFilter.h"
#include "src/hiview/inline/InlineEditing.h"
#include "src/hiview/inline/StDisableInlineEditing.h"

#include <memory>
#include <string>
#include <vector>

namespace inlinetest {

enum : UInt16 {
    kKeyA = 0x00,
    kKeyD = 0x02,
    kKeyReturn = 0x24,
    kKeyTab = 0x30,
    kKeySpace = 0x31,
    kKeyDelete = 0x33,
    kKeyEscape = 0x35,
};

inline constexpr Rect kWindowBounds = {100, 100, 300, 400};
// The static text's frame in the window's content.
inline constexpr short kTextTop = 20, kTextLeft = 30, kTextWidth = 200, kTextHeight = 20;

// A clock that puts the mouse somewhere else after a number of sleeps: the
// user's hand moving while the program waits.
class MovingClock : public VirtualClock {
public:
    void Sleep(std::int64_t nanos) override {
        VirtualClock::Sleep(nanos);
        if (fSleepsLeft > 0 && --fSleepsLeft == 0) carbon_internal::SetMousePosition(fTo);
    }
    void MoveMouseAfter(int sleeps, Point to) {
        fSleepsLeft = sleeps;
        fTo = to;
    }

private:
    int fSleepsLeft = 0;
    Point fTo{};
};

class TestClient : public CInlineEditClient {
public:
    long CommitInlineEditData(TCFString& text, const SInlineRefCon* refCon, bool interactive) override {
        commits.push_back(Utf8(text));
        lastRefCon = refCon ? *refCon : SInlineRefCon{};
        lastInteractive = interactive;
        return refusal;
    }
    bool InlineEditTabulator(const SInlineRefCon*, unsigned long modifiers) override {
        tabs.push_back(modifiers);
        return true;
    }
    double GetInlineEditDelay() const override { return delay; }

    double delay = 1.0;
    long refusal = 0;
    std::vector<std::string> commits;
    std::vector<unsigned long> tabs;
    SInlineRefCon lastRefCon;
    bool lastInteractive = false;
};

// Capitals for small letters, no blanks.
class CapitalsFilter : public CInlineTextFilter {
public:
    unsigned long ConvertChar(unsigned long c, const TCFString&, const SInlineRefCon*, bool typed) override {
        if (c == ' ') return 0;
        if (typed) ++typedSeen;
        return c >= 'a' && c <= 'z' ? c - 0x20 : c;
    }
    int typedSeen = 0;
};

} // namespace inlinetest

using namespace inlinetest;

class InlineEdit : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        SetCurrentClock(&fClock2);
        fGopher = std::make_unique<CBureaucrat>(nullptr);
        gGopher = fGopher.get();
        fWindow = NewWindow(kDocumentWindowClass, kWindowCompositingAttribute, kWindowBounds);
        ShowWindow(fWindow);
        SelectWindow(fWindow);
        Pump();
        Rect bounds{kTextTop, kTextLeft, kTextTop + kTextHeight, kTextLeft + kTextWidth};
        ControlRef text = nullptr;
        ASSERT_EQ(CreateStaticTextControl(fWindow, &bounds, CFSTR("Track"), nullptr, &text), noErr);
        fText = CHIView(text);
    }
    void TearDown() override {
        fClient.KillInlineEdit();
        fText = CHIView::Null;
        ModelTest::TearDown();
        gGopher = nullptr;
        SetCurrentClock(nullptr);
    }

    CInlineTextAttachment* Attach(SInt32 maxLength = -1, CInlineTextFilter* filter = nullptr) {
        SInlineParams params;
        params.client = &fClient;
        params.maxLength = maxLength;
        params.filter = filter;
        params.refCon.refCon1 = 7;
        return CInlineText(fText, params, false).GetAttachment();
    }

    // The event loop's passes, with the periodicals' time after each; keys
    // the views leave go to the gopher, as the framework's loop does.
    static void Pump() {
        EventRecord event{};
        for (int i = 0; i < 20; ++i) {
            if (WaitNextEvent(everyEvent, &event, 0, nullptr) && event.what == keyDown && gGopher)
                gGopher->DoKeyDown(char(event.message & charCodeMask), Byte((event.message & keyCodeMask) >> 8),
                                   &event);
            LPeriodical::DevoteTimeToRepeaters(event);
        }
    }

    // A global point at x, y of the static text.
    static Point OnText(short x, short y = 8) {
        return Point{short(kWindowBounds.top + kTextTop + y), short(kWindowBounds.left + kTextLeft + x)};
    }

    // A click on the letters and the loop run; the ticks it took.
    UInt32 ClickText(int clicks = 1) {
        UInt32 before = TickCount();
        for (int i = 0; i < clicks; ++i) HeadlessPresenter::Click(OnText(6));
        Pump();
        return TickCount() - before;
    }

    void OpenEdit() {
        fClient.delay = 0;
        ClickText();
        ASSERT_TRUE(fClient.IsInlineEditing());
    }

    static void Press(UInt16 key, EventModifiers modifiers = 0) {
        HeadlessPresenter::PressKey(key, modifiers);
        Pump();
    }

    static void Type(const char* text) {
        HeadlessPresenter::TypeText(text);
        Pump();
    }

    std::string FieldText() const { return Utf8(fClient.GetInlineEditText().GetEditText()); }
    std::string StaticText() const { return Utf8(fText.GetStaticText()); }

    void SelectWholeField() {
        ControlEditTextSelectionRec all{0, 100};
        fClient.GetInlineEditText().SetData(kControlEditTextSelectionTag, kControlEditTextPart, sizeof all, &all);
    }

    MovingClock fClock2;
    std::unique_ptr<CBureaucrat> fGopher;
    WindowRef fWindow = nullptr;
    CHIView fText;
    TestClient fClient;
};

