// The object of class T behind a registered view, reached through the view's
// 'This' control data. Without mustExist a view of another class, or one
// that answers no object, gives null; with it, the data's error or 'nilP' is
// thrown.
#pragma once

#include "src/foundation/core/Fail.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/views/TViewPlus.h"

template <class T> T* GetTViewFromControl(const CHIView& view, bool mustExist) {
    TViewPlus* object = nullptr;
    OSStatus status = noErr;
    if (view.Get()) {
        Size actual = 0;
        view.GetData(TViewPlus::kThisTag, kControlNoPart, sizeof object, &actual, &object, &status);
        if (status != noErr) object = nullptr;
    }
    T* result = dynamic_cast<T*>(object);
    if (mustExist) {
        if (status != noErr) Fail(status);
        if (!result) Fail(kNilObjectErr);
    }
    return result;
}
