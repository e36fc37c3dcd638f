// The progress displays in a framework window: the bundle's resources, alerts
// answered by script, the virtual clock, dialog items that name the progress
// panes by class, and the Command-period the user presses to stop.
#pragma once

#include "tests/framework/DITLFixture.h"

#include "carbon/events/Events.h"
#include "carbon/hiview/HIView.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/progress/CProgressBar.h"

#include <cstring>
#include <string>

namespace progress {

inline CView* ProgressPanes(const char* name) {
    if (std::strcmp(name, "CProgressBar") == 0) return new CProgressBar;
    if (std::strcmp(name, "CCaption") == 0) return new CCaption;
    return nullptr;
}

inline std::string Plain(const TCFString& text) {
    char buffer[256];
    return text.CString(sizeof buffer - 1, buffer);
}

inline std::string TextOf(HIViewRef view) {
    CFStringRef string = nullptr;
    GetControlData(view, kControlNoPart, kControlStaticTextCFStringTag, sizeof string, &string, nullptr);
    return Plain(TCFString::Adopt(string));
}

inline HIRect FrameOf(HIViewRef view) {
    HIRect frame{};
    HIViewGetFrame(view, &frame);
    return frame;
}

class ProgressTest : public ditl::DITLTest {
protected:
    void SetUp() override {
        DITLTest::SetUp();
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&ProgressPanes);
    }
    void TearDown() override {
        UAddDITLItems::SetPaneFactory(fFactory);
        DITLTest::TearDown();
    }

    void Wait(UInt32 ticks) { fClock.Advance(std::int64_t(ticks) * 1000000000 / 60 + 1); }

    static void PressCommandPeriod() {
        KeyboardSetKeyDown(kVK_Command, true);
        PostEvent(keyDown, UInt32(kVK_ANSI_Period) << 8 | '.');
        KeyboardSetKeyDown(kVK_Command, false);
    }

    UAddDITLItems::PaneFactory fFactory = nullptr;
};

} // namespace progress
