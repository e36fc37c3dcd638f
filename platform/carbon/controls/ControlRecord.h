// The record behind ControlRef: a dialog's item (what a 'DITL' entry holds,
// with its live state) or a control made in a window from a 'CNTL' resource.
// Shared by the dialog and control calls of this module only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/controls/Controls.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/windows/WindowRefs.h"
// A view is a CoreFoundation object (CFRetain, CFRelease), so the record
// starts with the object header of that module.
#include "corefoundation/CFInternal.h"

#include <string>

struct OpaqueDialogPtr;

struct ControlFields {
    DialogItemType kind = kUserDialogItem; // with kItemDisableBit when disabled
    Rect bounds{};                         // window coordinates
    std::string text;                      // Mac Roman bytes of a title or text
    SInt16 resourceID = 0;
    SInt16 hilite = 0; // control part highlighted, 0 none, 255 inactive
    OpaqueDialogPtr* owner = nullptr;

    // Controls made in a window.
    WindowRef window = nullptr;
    SInt16 procID = 0;
    // 32 bits for views; the classic calls keep them within 16.
    SInt32 value = 0;
    SInt32 minimum = 0;
    SInt32 maximum = 0;
    SInt32 viewSize = 0;
    bool visible = false;
    SRefCon refCon = 0;
    ControlActionUPP action = nullptr;

    // Views: HIView.h.
    HIViewFields hi;
};

namespace carbon_internal {
extern const CFRuntimeClass kControlRuntimeClass;
inline constexpr CFTypeID kControlTypeID = kCFInternalTypeIDCount + 0x100;
} // namespace carbon_internal

struct OpaqueControlRef : CFObject, ControlFields {
    OpaqueControlRef() : CFObject(&carbon_internal::kControlRuntimeClass, carbon_internal::kControlTypeID) {}
    // A copy is a new object with the same fields.
    OpaqueControlRef(const OpaqueControlRef& other)
        : CFObject(&carbon_internal::kControlRuntimeClass, carbon_internal::kControlTypeID), ControlFields(other) {}
    OpaqueControlRef& operator=(const OpaqueControlRef& other) {
        ControlFields::operator=(other);
        return *this;
    }
};
