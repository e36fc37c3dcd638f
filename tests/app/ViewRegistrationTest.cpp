// Start-up registers the view classes that window descriptions name, so
// that a view of each can be made by its class id alone.
#include "tests/app/StartupFixture.h"

#include "carbon/hiview/HIObject.h"
#include "src/app/NewByName.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/views/HIClipRegionView.h"
#include "src/hiview/views/TPaneView.h"
#include "src/hiview/views/TScrollingView.h"
#include "src/hiview/views/TScrollViewBorder.h"
#include "src/hiview/skin/Z6Button.h"
#include "src/hiview/skin/Z6DisabilityView.h"
#include "src/hiview/skin/Z6DrawerTitle.h"
#include "src/hiview/skin/Z6FillIndicator.h"
#include "src/hiview/skin/Z6Picture.h"
#include "src/hiview/skin/Z6Tabs.h"
#include "src/hiview/skin/Z6TimeDisplay.h"

#include <functional>

namespace {

// Runs the program's start-up, then asks the system for an object of each listed class id without
// naming the C++ class in the request. A row pairs an id with a check that looks the new view up
// as its C++ type, so an id tied to a different class fails as well as an unknown one. The last
// test covers the other by-name route, the pane factory that dialog item lists use.
TEST_F(StartupTest, TheViewClassesAreKnownByTheirIdsOnceStartUpIsDone) {
    Start();
    struct Case {
        const char* classID;
        std::function<bool(const CHIView&)> isOfClass;
    } cases[] = {
        {"com.melvo.tcl.TPaneView", [](const CHIView& v) { return GetTViewFromControl<TPaneView>(v, false); }},
        {"com.ostrel.hif.TScrollingView",
         [](const CHIView& v) { return GetTViewFromControl<TScrollingView>(v, false); }},
        {"com.ostrel.hif.TScrollViewBorder",
         [](const CHIView& v) { return GetTViewFromControl<TScrollViewBorder>(v, false); }},
        {"com.ostrel.hif.HIClipRegionView",
         [](const CHIView& v) { return GetTViewFromControl<HIClipRegionView>(v, false); }},
        {"com.melvo.tcl.Z6Button", [](const CHIView& v) { return GetTViewFromControl<Z6Button>(v, false); }},
        {"com.melvo.tcl.Z6Picture", [](const CHIView& v) { return GetTViewFromControl<Z6Picture>(v, false); }},
        {"com.melvo.tcl.Z6Tabs", [](const CHIView& v) { return GetTViewFromControl<Z6Tabs>(v, false); }},
        {"com.melvo.tcl.Z6TimeDisplay",
         [](const CHIView& v) { return GetTViewFromControl<Z6TimeDisplay>(v, false); }},
        {"com.melvo.tcl.Z6FillIndicator",
         [](const CHIView& v) { return GetTViewFromControl<Z6FillIndicator>(v, false); }},
        {"com.melvo.tcl.Z6DrawerTitle",
         [](const CHIView& v) { return GetTViewFromControl<Z6DrawerTitle>(v, false); }},
        {"com.melvo.tcl.Z6DisabilityView",
         [](const CHIView& v) { return GetTViewFromControl<Z6DisabilityView>(v, false); }},
    };
    for (const Case& c : cases) {
        CFStringRef classID = CFStringCreateWithCString(nullptr, c.classID, kCFStringEncodingUTF8);
        EventRef initialization = TView::CreateInitializationEvent();
        // Stays null if the creation fails, which is what the test further down relies on to skip
        // the class check.
        HIObjectRef object = nullptr;
        // An expectation rather than an assertion, so one failing id is reported by name and the
        // remaining ids are still tried.
        EXPECT_EQ(HIObjectCreate(classID, initialization, &object), noErr) << c.classID;
        if (initialization) ReleaseEvent(initialization);
        CFRelease(classID);
        if (!object) continue;
        CHIView view(reinterpret_cast<HIViewRef>(object));
        // The reference from the creation is given up only after the wrapper is made, because the
        // class check still reaches the object through it.
        CFRelease(object);
        EXPECT_TRUE(c.isOfClass(view)) << c.classID;
    }
}

TEST_F(StartupTest, ItemListsMakeTheProgramsOwnPanesByName) {
    Start();
    // Compares the address of the installed function only; no pane is made here.
    EXPECT_EQ(UAddDITLItems::GetPaneFactory(), &__NewByName);
}

} // namespace
