// A fixture for tests of views: the window model reset around each case, a
// window of either kind, and view classes registered for the case and gone
// after it. A test class's views keep a log of the events they were sent.
#pragma once

#include "ModelFixture.h"

#include "carbon/hiview/HIView.h"

#include <string>
#include <vector>

class HIViewTest : public ModelTest {
protected:
    void TearDown() override {
        ModelTest::TearDown();
        for (auto it = fClasses.rbegin(); it != fClasses.rend(); ++it) EXPECT_EQ(HIObjectUnregisterClass(*it), noErr);
    }

public:
    static WindowRef NewCompositingWindow(Rect bounds = {100, 100, 400, 500}) {
        WindowRef w = NewWindow(kDocumentWindowClass, kWindowCompositingAttribute, bounds);
        ShowWindow(w);
        return w;
    }

protected:
    HIObjectClassRef Register(CFStringRef classID, EventHandlerUPP handler, void* data,
                              CFStringRef base = nullptr) {
        static const EventTypeSpec kObjectEvents[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                                      {kEventClassHIObject, kEventHIObjectInitialize},
                                                      {kEventClassHIObject, kEventHIObjectDestruct}};
        HIObjectClassRef c = nullptr;
        EXPECT_EQ(HIObjectRegisterSubclass(classID, base, 0, handler, 3, kObjectEvents, data, &c), noErr);
        fClasses.push_back(c);
        return c;
    }

public:
    // A view of the plain view class in the superview at the frame, shown.
    static HIViewRef AddPlainView(HIViewRef superview, HIRect frame, ControlID id = {0, 0}) {
        return AddPlainViewFor(superview, frame, id);
    }
    static HIViewRef AddPlainViewFor(HIViewRef superview, HIRect frame, ControlID id = {0, 0}) {
        HIViewRef view = nullptr;
        EXPECT_EQ(HIObjectCreate(kHIViewClassID, nullptr, &view), noErr);
        HIViewSetFrame(view, &frame);
        SetControlID(view, &id);
        HIViewSetVisible(view, true);
        EXPECT_EQ(HIViewAddSubview(superview, view), noErr);
        return view;
    }

    static HIViewRef Content(WindowRef w) {
        HIViewRef content = nullptr;
        EXPECT_EQ(HIViewFindByID(HIViewGetRoot(w), kHIViewWindowContentID, &content), noErr);
        return content;
    }

protected:
    std::vector<HIObjectClassRef> fClasses;
};
