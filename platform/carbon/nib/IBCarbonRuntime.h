// Windows built from window descriptions, in place of nib files: a nib named
// NAME is the file Resources/windows/NAME.xml of a bundle (the main bundle
// unless another is given), in the form that resources/windows/README.md
// documents. Each file is read and checked once per process and kept; every
// window made from it is new, invisible, with its views built by class id
// through the view class registry.
//
// A file that cannot be read, is not well-formed or breaks the form is
// refused whole; so is a window whose view class nobody registered, and no
// window is left behind. Each refusal is one line on stderr naming the file
// and the line, and the same text stays in GetNibErrorText until the next
// call. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/windows/MacWindows.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFString.h"

#include <string>

using IBNibRef = struct OpaqueIBNibRef*;

// The file is missing, unreadable or refused.
inline constexpr OSStatus kIBCarbonRuntimeCantFindNibFile = -10960;
inline constexpr OSStatus kIBCarbonRuntimeObjectNotOfRequestedType = -10961;
// The file has no window of that name.
inline constexpr OSStatus kIBCarbonRuntimeCantFindObject = -10962;

OSStatus CreateNibReference(CFStringRef inNibName, IBNibRef* outNibRef);
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName, IBNibRef* outNibRef);
void DisposeNibReference(IBNibRef inNibRef);
// On failure *outWindow is null; a view class that cannot be made gives the
// status of its creation.
OSStatus CreateWindowFromNib(IBNibRef inNibRef, CFStringRef inName, WindowRef* outWindow);

// Why the last of the calls above failed ("PATH:LINE: what"); empty after a
// success.
std::string GetNibErrorText();
