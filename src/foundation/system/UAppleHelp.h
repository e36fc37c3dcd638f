// The program's help book, registered at start-up and opened by the Help
// command.
#pragma once

#include "base/MacTypes.h"
#include "corefoundation/CFString.h"

// Registers the main bundle's help book; fnfErr without a bundle.
OSStatus MTPRegisterApplicationHelp();
// Opens page and anchor (either may be null) of the main bundle's book;
// fnfErr without a bundle or book name, paramErr when the name is no string.
OSStatus GoToMyHelpPage(CFStringRef page, CFStringRef anchor);

class UAppleHelp {
public:
    static OSStatus Initialize() { return MTPRegisterApplicationHelp(); }
    // The book's start page.
    static OSStatus OpenBook() { return GoToMyHelpPage(nullptr, nullptr); }
};
