// The application's Dock tile: its image and its menu of one line of text.
#pragma once

#include "corefoundation/CFString.h"

class UDockIcon {
public:
    static constexpr short kDockMenuID = 3333;

    // The tile shows the application's own image again; an error raises.
    static void RestoreApplicationImage();
    // The tile's menu becomes one disabled item with the text; answers the
    // first error.
    static OSStatus SetContextualMenuText(CFStringRef text);
    static void RemoveDockMenuText();
};
