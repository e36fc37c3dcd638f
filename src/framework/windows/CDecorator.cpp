/*
 * Both placements hand the framework windows' system references to the system's window
 * positioning, which works out the place itself, and pass the result to FailOSErr, so a refused
 * move is raised.
 */
#include "src/framework/windows/CDecorator.h"

#include "carbon/windows/Sheets.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/windows/CWindow.h"

void CDecorator::RepositionWindow(CWindow* window, CWindow* parent, WindowPositionMethod method) {
    FailOSErr(::RepositionWindow(window->GetMacWindow(), parent ? parent->GetMacWindow() : nullptr, method));
}

void CDecorator::CenterWindow(CWindow* window) {
    WindowRef front = FrontWindow();
    FailOSErr(::RepositionWindow(window->GetMacWindow(), front,
                                 front ? kWindowCenterOnParentWindowScreen : kWindowCenterOnMainScreen));
}
