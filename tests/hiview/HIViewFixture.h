// A fixture for the view layer: the headless model reset around each case,
// the virtual clock, and one visible compositing window whose content view
// the cases fill.
#pragma once

#include "../platform/carbon/ModelFixture.h"
#include "carbon/hiview/HIView.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/views/CreateTView.h"

class HIViewTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        fWindow = NewWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{100, 100, 400, 500});
        ShowWindow(fWindow);
        fContent = CHIView::FindContentView(fWindow);
    }
    void TearDown() override {
        fContent = CHIView::Null;
        ModelTest::TearDown();
    }

    // A new view of class T, shown, in the content view or the parent given.
    template <class T> CHIView MakeView(const HIRect& frame, const CHIView& parent = CHIView::Null) {
        CHIView view = CreateTView<T>(frame, nullptr);
        view.Show();
        CHIView superview = parent.IsNull() ? fContent : parent;
        superview.AddSubview(view);
        return view;
    }

    static HIRect Rect4(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return CGRectMake(x, y, w, h); }

    WindowRef fWindow = nullptr;
    CHIView fContent;
};
