// CFBundle: the application's folder and its resources.
//
// The main bundle's folder is <folder of the executable>/../share/kavor when
// it exists, otherwise the bundle folder of the build tree. A bundle folder
// holds Info.plist (an XML property list) and Resources/.
#pragma once

#include "corefoundation/CFBase.h"
#include "corefoundation/CFArray.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFURL.h"

using CFBundleRef = struct __CFBundle*;

extern const CFStringRef kCFBundleInfoDictionaryVersionKey;
extern const CFStringRef kCFBundleExecutableKey;
extern const CFStringRef kCFBundleIdentifierKey;
extern const CFStringRef kCFBundleVersionKey;
extern const CFStringRef kCFBundleDevelopmentRegionKey;
extern const CFStringRef kCFBundleNameKey;
extern const CFStringRef kCFBundleLocalizationsKey;

CFTypeID CFBundleGetTypeID();
// Never released by its callers; null only when no bundle folder exists.
CFBundleRef CFBundleGetMainBundle();
// A bundle of another folder; null when the folder does not exist.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// The program itself for the main bundle; for others the file named by
// CFBundleExecutable beside Info.plist, or null.
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle);
// Resources/<subDirName>/<resourceName>.<resourceType>, when it exists; a
// resourceType of null or "" means resourceName is the whole file name.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);
CFArrayRef CFBundleCopyResourceURLsOfType(CFBundleRef bundle, CFStringRef resourceType, CFStringRef subDirName);

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
// Never null (an empty dictionary when Info.plist is missing or malformed).
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
// CFBundleVersion "1.2.3d4" in the 'vers' resource layout (0x01238004).
UInt32 CFBundleGetVersionNumber(CFBundleRef bundle);
// CFBundlePackageType and CFBundleSignature; '????' when absent.
void CFBundleGetPackageInfo(CFBundleRef bundle, UInt32* packageType, UInt32* packageCreator);
