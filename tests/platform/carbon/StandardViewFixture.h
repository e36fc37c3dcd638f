// A fixture for the standard views: one active compositing window in front,
// clicks and keys given through the headless presenter and taken by the
// event loop, and a scrolled content that records what its scroll view asks.
#pragma once

#include "ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/hiview/HIView.h"
#include "carbon/views/ControlDefinitions.h"

#include <vector>

class StandardViewTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        fWindow = NewWindow(kDocumentWindowClass, kWindowCompositingAttribute, kWindowBounds);
        ShowWindow(fWindow);
        SelectWindow(fWindow);
        Pump();
        ASSERT_EQ(HIViewFindByID(HIViewGetRoot(fWindow), kHIViewWindowContentID, &fContent), noErr);
    }

    // Runs the event loop until it has nothing more to hand the program.
    static void Pump() {
        EventRecord event;
        for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }

    // A click at a point of the view, in its own coordinates.
    void ClickIn(HIViewRef view, CGFloat x, CGFloat y, EventModifiers modifiers = 0) const {
        HIPoint p = CGPointMake(x, y);
        HIViewConvertPoint(&p, view, nullptr);
        HeadlessPresenter::Click(Point{SInt16(kWindowBounds.top + p.y), SInt16(kWindowBounds.left + p.x)}, modifiers);
        Pump();
    }

    static void Type(UInt16 virtualKey, EventModifiers modifiers = 0) {
        HeadlessPresenter::PressKey(virtualKey, modifiers);
        Pump();
    }

    static Rect At(short top, short left, short bottom, short right) { return Rect{top, left, bottom, right}; }

    static constexpr Rect kWindowBounds = {100, 100, 420, 520};
    WindowRef fWindow = nullptr;
    HIViewRef fContent = nullptr;
};

// A view of a test class that answers the scrollable events as a content
// taller than the scroll view: what it is asked, and where it was told to
// scroll, are kept.
class ScrolledContent {
public:
    struct Asked {
        UInt32 kind;
        HIPoint origin; // of a scroll-to
    };

    static HIViewRef Make(ScrolledContent* content) {
        static const EventTypeSpec kEvents[] = {{kEventClassScrollable, kEventScrollableGetInfo},
                                                {kEventClassScrollable, kEventScrollableScrollTo}};
        HIObjectRegisterSubclass(CFSTR("com.kavor.test.ScrolledContent"), kHIViewClassID, 0, Handler,
                                 std::size(kEvents), kEvents, nullptr, nullptr);
        sNext = content;
        HIViewRef view = nullptr;
        HIObjectCreate(CFSTR("com.kavor.test.ScrolledContent"), nullptr, &view);
        sNext = nullptr;
        HIViewSetVisible(view, true);
        return view;
    }

    HISize image = CGSizeMake(100, 400);
    HISize line = CGSizeMake(10, 10);
    HIPoint origin = CGPointZero;
    std::vector<Asked> asked;
    HIViewRef view = nullptr;

private:
    static inline ScrolledContent* sNext = nullptr;

    static OSStatus Handler(EventHandlerCallRef, EventRef event, void* userData) {
        if (GetEventClass(event) == kEventClassHIObject) {
            if (GetEventKind(event) != kEventHIObjectConstruct) return eventNotHandledErr;
            ScrolledContent* content = sNext;
            GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr, sizeof content->view,
                              nullptr, &content->view);
            return SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof content, &content);
        }
        auto* content = static_cast<ScrolledContent*>(userData);
        if (GetEventKind(event) == kEventScrollableScrollTo) {
            HIPoint to{};
            GetEventParameter(event, kEventParamOrigin, typeHIPoint, nullptr, sizeof to, nullptr, &to);
            content->asked.push_back({kEventScrollableScrollTo, to});
            content->origin = to;
            return noErr;
        }
        content->asked.push_back({kEventScrollableGetInfo, CGPointZero});
        HIRect frame{};
        HIViewGetFrame(content->view, &frame);
        SetEventParameter(event, kEventParamImageSize, typeHISize, sizeof content->image, &content->image);
        SetEventParameter(event, kEventParamViewSize, typeHISize, sizeof frame.size, &frame.size);
        SetEventParameter(event, kEventParamLineSize, typeHISize, sizeof content->line, &content->line);
        SetEventParameter(event, kEventParamOrigin, typeHIPoint, sizeof content->origin, &content->origin);
        return noErr;
    }
};
