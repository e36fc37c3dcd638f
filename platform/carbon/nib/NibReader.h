// Reads one window description file (resources/windows/README.md gives its
// form) and checks all of it before anyone builds from it: a file that is
// not well-formed XML, has an element, attribute or value the form does not
// know, a window name twice or a control id twice within a window is refused
// whole, with a message that names the file and the line.
#pragma once

#include "carbon/nib/NibDescription.h"

#include <memory>
#include <string>

namespace carbon_internal {

// The class id of the standard tab view, the only view that holds tab panes,
// and the class of the panes themselves.
inline constexpr const char* kNibTabViewClassID = "com.apple.HITabView";
// The class id of the standard pop-up button, the only view with menu items.
inline constexpr const char* kNibPopupButtonClassID = "com.apple.HIPopupButton";
// The signature of the control ids of tab panes: pane n is ('tabs', n).
inline constexpr OSType kNibTabPaneSignature = 'tabs';

class NibReader {
public:
    // Null on failure, with message set to "PATH:LINE: what is wrong" (no
    // line when the file cannot be read at all).
    static std::shared_ptr<const NibDescription> ReadFile(const std::string& path, std::string& message);
    // The same from text in memory; path only names it in messages.
    static std::shared_ptr<const NibDescription> ReadText(const std::string& text, const std::string& path,
                                                          std::string& message);
};

}  // namespace carbon_internal
