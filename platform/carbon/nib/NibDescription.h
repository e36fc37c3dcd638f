// What one window description file says, as read and checked by NibReader:
// its windows, each with the tree of views to build in its content view.
// Nothing here refers to a live window or view; NibWindowBuilder makes those.
#pragma once

#include "base/MacTypes.h"
#include "carbon/windows/MacWindows.h"

#include <optional>
#include <string>
#include <vector>

namespace carbon_internal {

// A view's font, as the 24-byte control font style record wants it: each
// part is used only when its flag is set.
struct NibFont {
    UInt16 flags = 0;
    SInt16 font = 0;  // a system font: -1 to -4
    SInt16 size = 0;
    SInt16 style = 0;
    SInt16 justification = 0;
    UInt16 red = 0, green = 0, blue = 0;
};

// An item of a pop-up button's menu.
struct NibMenuItem {
    std::string title;  // UTF-8
    OSType command = 0;
};

struct NibView {
    int line = 0;  // where the element stands in its file, for messages
    std::string classID;
    bool hasID = false;
    OSType signature = 0;
    SInt32 id = 0;
    float x = 0, y = 0, width = 0, height = 0;  // in the superview
    std::optional<std::string> title;           // UTF-8
    std::optional<std::string> help;            // UTF-8: the help tag
    OSType command = 0;
    std::optional<SInt32> value, minimum, maximum;
    bool visible = true;
    bool enabled = true;
    std::optional<NibFont> font;
    // A tab pane: one of the panes of its tab view, numbered from 1 in the
    // order written, its title the tab's name.
    bool tabPane = false;
    std::vector<NibView> subviews;
    std::vector<NibMenuItem> items;  // of a pop-up button
};

struct NibWindow {
    int line = 0;
    std::string name;
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = kWindowNoAttributes;
    std::string title;  // UTF-8
    Rect bounds{};      // the content, global
    std::vector<NibView> views;
};

struct NibDescription {
    std::string path;
    std::vector<NibWindow> windows;

    const NibWindow* FindWindow(const std::string& name) const {
        for (const NibWindow& w : windows)
            if (w.name == name) return &w;
        return nullptr;
    }
};

}  // namespace carbon_internal
