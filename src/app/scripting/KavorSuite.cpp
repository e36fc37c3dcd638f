/*
 * Connects the scripting suite to the application's switchboard and decides whether an event can
 * be taken at the moment. CanHandleEvent asks both the window system for the front window and the
 * desktop for the framework's top window, and the order of its tests matters.
 */
#include "src/app/scripting/KavorSuite.h"

#include "carbon/windows/MacWindows.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/recordersettings/CRecorderSettingsDialog.h"

bool gUserInteractionAllowed = true;

void InstallKavorSuiteHandlers() {
    if (!gApplication || !gApplication->GetSwitchboard()) return;
    gApplication->GetSwitchboard()->InstallEventHandler(kKavorSuiteClass, typeWildCard,
                                                        CAppleEventObject::GenericAppHandler);
}

namespace {

WindowClass ClassOf(WindowRef window) {
    WindowClass windowClass = 0;
    // Zero equals none of the classes CanHandleEvent compares with, so a failed lookup counts as
    // an ordinary window.
    if (GetWindowClass(window, &windowClass) != noErr) return 0;
    return windowClass;
}

bool IsOwnFrameworkWindow(WindowRef window) {
    return GetWindowKind(window) == CWindow::kFrameworkWindowKind && GetWRefCon(window) != 0;
}

} // namespace

bool CanHandleEvent() {
    WindowRef front = FrontWindow();
    if (front) {
        WindowClass frontClass = ClassOf(front);
        if (frontClass == kSheetWindowClass || frontClass == kSheetAlertWindowClass) return false;
    }
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    if (top && top->IsSheet()) return false;
    // Settles the answer for a modal window here, so the front window's class and owner are no
    // longer looked at.
    if (top && top->IsModal()) return dynamic_cast<CRecorderSettingsDialog*>(top->GetDirector()) != nullptr;
    if (!front) return true;
    return ClassOf(front) == kHelpWindowClass || IsOwnFrameworkWindow(front);
}
