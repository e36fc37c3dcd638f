// The records behind WindowRef and EventTargetRef, shared by the window,
// dialog, sheet and event-target calls of this module only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/events/CarbonEvents.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/menus/Menus.h"

#include <memory>
#include <string>
#include <vector>

using DialogRef = struct OpaqueDialogPtr*;
using ControlRef = struct OpaqueControlRef*;

struct OpaqueEventHandlerRef;

struct OpaqueEventTargetRef {
    enum class Kind { application, window, control, menu };

    explicit OpaqueEventTargetRef(WindowRef w) : kind(Kind::window), window(w) {}
    explicit OpaqueEventTargetRef(Kind k) : kind(k) {}
    OpaqueEventTargetRef(const OpaqueEventTargetRef&) = delete;
    OpaqueEventTargetRef& operator=(const OpaqueEventTargetRef&) = delete;
    ~OpaqueEventTargetRef();

    Kind kind;
    WindowRef window = nullptr;
    ControlRef control = nullptr;
    MenuRef menu = nullptr;
    // Whether the platform's own handler of this kind of target answers what
    // the installed handlers leave.
    bool standardHandler = false;
    // Oldest first; the newest is asked first.
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;
    // False once the target is gone, for an event still on its way through
    // it (a handler may dispose of its own window).
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

struct OpaqueWindowPtr {
    OpaqueWindowPtr() = default;
    OpaqueWindowPtr(const OpaqueWindowPtr&) = delete;
    OpaqueWindowPtr& operator=(const OpaqueWindowPtr&) = delete;
    ~OpaqueWindowPtr();

    DialogRef dialog = nullptr;
    OpaqueEventTargetRef target{this};
    bool visible = false;
    bool isSheet = false;
    WindowRef parent = nullptr;
    // The command of the sheet button chosen; 0 while none is.
    UInt32 chosenCommand = 0;

    // The window model; dialogs and alerts stay out of the window order
    // (the interaction policy answers them), a sheet joins it while shown on
    // a window of the order.
    bool inOrder = false;
    // Made by CreateNewWindow: in the order from its making to its disposal.
    bool modelWindow = false;
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    SInt16 kind = kApplicationWindowKind;
    SRefCon refCon = 0;
    Rect bounds{}; // content, global
    Rect userState{};
    Rect standardState{};
    bool hasStandardState = false;
    bool zoomed = false;
    // In the Dock: hidden from the screen until expanded.
    bool collapsed = false;
    bool hilited = false;
    CFStringRef title = nullptr;
    // The close box shows that the window's document has unsaved changes.
    bool modified = false;
    // The proxy's file (a POSIX path); empty when the window has none.
    std::string proxyPath;
    CGrafPtr port = nullptr;
    RgnHandle updateRgn = nullptr; // local
    RgnHandle savedVis = nullptr;  // between BeginUpdate and EndUpdate
    UInt32 number = 0;
};

namespace carbon_internal {
// Puts a shown sheet in front of its parent in the order, or takes it out.
void AttachSheet(WindowRef sheet, WindowRef parent);
void DetachSheet(WindowRef sheet);
// Forgets the event targets of a dialog's controls.
void ForgetControlTargets(DialogRef dialog);
} // namespace carbon_internal
