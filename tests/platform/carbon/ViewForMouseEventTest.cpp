// The view a mouse event is for: the deepest visible view under the event's
// window mouse location, below the view asked.
#include "HIViewFixture.h"

#include "base/MacErrors.h"

namespace {

// The caller owns the event and has to release it.
EventRef MouseDownAt(HIPoint inWindow) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, sizeof inWindow, &inWindow);
    return event;
}

TEST_F(HIViewTest, TheViewForAMouseEventIsTheDeepestVisibleOneUnderItOrTheViewAsked) {
    WindowRef w = NewCompositingWindow();
    HIViewRef content = Content(w);
    HIViewRef box = AddPlainView(content, CGRectMake(20, 20, 100, 100));
    HIViewRef child = AddPlainView(box, CGRectMake(10, 10, 30, 30));
    HIViewRef hidden = AddPlainView(box, CGRectMake(60, 60, 30, 30));
    HIViewSetVisible(hidden, false);
    struct Case {
        HIPoint where;
        HIViewRef asked;
        HIViewRef found;
    };
    // In window coordinates box spans 20 to 120, child 30 to 60 and hidden 80 to 110. So (35, 35)
    // finds child, while (25, 25) hits box alone. At (85, 85) the hidden view is passed over and
    // box is found. (300, 300) lies outside box, which is still the answer because it was the view
    // asked.
    const Case cases[] = {
        {{35, 35}, box, child},  {{25, 25}, box, box},     {{85, 85}, box, box},
        {{35, 35}, child, child}, {{35, 35}, content, child}, {{300, 300}, box, box},
    };
    for (const Case& c : cases) {
        EventRef event = MouseDownAt(c.where);
        HIViewRef found = nullptr;
        EXPECT_EQ(HIViewGetViewForMouseEvent(c.asked, event, &found), noErr);
        EXPECT_EQ(found, c.found) << c.where.x << "," << c.where.y;
        ReleaseEvent(event);
    }

    // This event gets no window mouse location, so the search has nothing to go by; that is a
    // different error from having no event at all.
    EventRef bare = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), 0, &bare);
    HIViewRef found = nullptr;
    EXPECT_EQ(HIViewGetViewForMouseEvent(box, bare, &found), eventParameterNotFoundErr);
    EXPECT_EQ(HIViewGetViewForMouseEvent(box, nullptr, &found), paramErr);
    ReleaseEvent(bare);
}

} // namespace
