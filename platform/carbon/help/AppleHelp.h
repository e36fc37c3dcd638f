// Apple Help: a program's help book is a folder of HTML pages among its
// bundle's resources (Info.plist's CFBundleHelpBookFolder), known by the name
// in CFBundleHelpBookName. Its pages open in the desktop's web browser; a run
// without a display prints the page's path on stderr instead, so that a user
// at a terminal can open it.
#pragma once

#include "base/MacTypes.h"
#include "corefoundation/CFString.h"
#include "files/Files.h"

// The help book is missing or the page is not in it.
inline constexpr OSStatus kAHInternalErr = -10790;
// No book of that name was registered.
inline constexpr OSStatus kAHInternalErrBookNotRegistered = -10791;

// Registers the help book of the bundle at that folder; fnfErr when the
// folder is no bundle or names no book folder.
OSStatus AHRegisterHelpBook(const FSRef* appBundleRef);
// Opens the page (a path inside the book; null for the book's index.html) at
// the anchor (may be null) of the registered book of that name. paramErr for
// a path that leaves the book; kLSApplicationNotFoundErr when no browser
// could be started.
OSStatus AHGotoPage(CFStringRef bookName, CFStringRef path, CFStringRef anchor);
