// Creates a view of the registered class T, registering the class on the way
// (a second registration fails harmlessly), and puts it in the window's root
// view with the frame given.
#pragma once

#include "src/foundation/core/Fail.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/views/TViewRegistrar.h"

template <class T> OSStatus CreateTView(HIViewRef* out, const HIRect* frame, WindowRef window) {
    EventRef event = TView::CreateInitializationEvent();
    TViewPlus::RegisterTViewPlusClass(TViewRegistrar<T>::ClassID(), TViewRegistrar<T>::Construct);
    OSStatus status = HIObjectCreate(TViewRegistrar<T>::ClassID(), event, reinterpret_cast<HIObjectRef*>(out));
    if (event) ReleaseEvent(event);
    if (status != noErr) return status;
    if (window) HIViewAddSubview(HIViewGetRoot(window), *out);
    HIViewSetFrame(*out, frame);
    return status;
}

// The view keeps its creation reference for its life; the handle holds one
// more.
template <class T> CHIView CreateTView(const HIRect& frame, WindowRef window) {
    HIViewRef view = nullptr;
    FailOSErr(CreateTView<T>(&view, &frame, window));
    return CHIView(view);
}
