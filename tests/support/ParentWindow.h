// A shown document window, owned by a director of the given application, for
// the sheets and dialogs under test to hang on.
#pragma once

#include "carbon/windows/MacWindows.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

namespace testwindows {

inline CWindow* ShownParentWindow(CApplication* application, short width) {
    auto* director = new CDirector(application);
    WindowRef macWindow = nullptr;
    Rect bounds{50, 100, 450, short(100 + width)};
    CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &macWindow);
    auto* window = new CWindow;
    window->IWindowFromRef(macWindow, false, gDesktop, director);
    director->SetWindow(window);
    window->Select();
    return window;
}

} // namespace testwindows
