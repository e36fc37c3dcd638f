// What Launch Services tells about items: the names users see, and whether a
// folder is a package (shown as one document).
//
// Display names are the items' names (a volume's root shows the volume's
// name); extensions are not hidden. A folder is a package when its Finder
// flags have kHasBundle or its extension is one of the package extensions
// (app, bundle, framework, plugin, kext, pkg, mpkg, rtfd, dvdproj, component).
#pragma once

#include "corefoundation/CFURL.h"
#include "files/Files.h"

using LSItemInfoFlags = UInt32;
using LSRequestedInfo = UInt32;

enum : LSRequestedInfo {
    kLSRequestExtension = 0x00000001,
    kLSRequestTypeCreator = 0x00000002,
    kLSRequestBasicFlagsOnly = 0x00000004,
    kLSRequestAllInfo = 0xFFFFFFFF,
};

enum : LSItemInfoFlags {
    kLSItemInfoIsPlainFile = 0x00000001,
    kLSItemInfoIsPackage = 0x00000002,
    kLSItemInfoIsApplication = 0x00000004,
    kLSItemInfoIsContainer = 0x00000008,
    kLSItemInfoIsAliasFile = 0x00000010,
    kLSItemInfoIsSymlink = 0x00000020,
    kLSItemInfoIsInvisible = 0x00000040,
    kLSItemInfoIsVolume = 0x00000200,
};

struct LSItemInfoRecord {
    LSItemInfoFlags flags;
    OSType filetype;
    OSType creator;
    CFStringRef extension; // owned by the caller when asked for
};

// The caller releases the name.
OSStatus LSCopyDisplayNameForRef(const FSRef* inRef, CFStringRef* outDisplayName);
// For an item that need not exist: the last component of the URL's path.
OSStatus LSCopyDisplayNameForURL(CFURLRef inURL, CFStringRef* outDisplayName);
OSStatus LSCopyItemInfoForRef(const FSRef* inItemRef, LSRequestedInfo inWhichInfo,
                              LSItemInfoRecord* outItemInfo);

// Opens a web page (an http or https URL) with the desktop's default handler
// for its scheme, the URL its one argument, never through a shell. Other
// URLs are refused with paramErr; no handler, or one that cannot be
// started, gives kLSApplicationNotFoundErr. Does not wait for the handler.
// outLaunchedURL must be null.
inline constexpr OSStatus kLSApplicationNotFoundErr = -10814;
OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL);
