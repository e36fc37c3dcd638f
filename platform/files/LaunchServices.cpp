#include "files/LaunchServices.h"

#include "files/CFURLFileRefs.h"

#include <cstring>
#include <set>
#include <string>

namespace {

const std::set<std::string> kPackageExtensions = {"app", "bundle", "framework", "plugin",  "kext",
                                                  "pkg", "mpkg",   "rtfd",      "dvdproj", "component"};

std::string Lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// The extension of a name, lowercase ASCII; empty when there is none.
std::string ExtensionOf(const HFSUniStr255& name) {
    std::string ascii;
    for (int i = 0; i < name.length; ++i)
        ascii += name.unicode[i] < 0x80 ? char(name.unicode[i]) : '?';
    size_t dot = ascii.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : Lowercase(ascii.substr(dot + 1));
}

} // namespace

OSStatus LSCopyDisplayNameForRef(const FSRef* inRef, CFStringRef* outDisplayName) {
    if (!outDisplayName) return paramErr;
    *outDisplayName = nullptr;
    HFSUniStr255 name;
    if (OSErr err = FSGetCatalogInfo(inRef, kFSCatInfoNone, nullptr, &name, nullptr, nullptr)) return err;
    *outDisplayName = CFStringCreateWithCharacters(nullptr, name.unicode, name.length);
    return *outDisplayName ? noErr : memFullErr;
}

OSStatus LSCopyDisplayNameForURL(CFURLRef inURL, CFStringRef* outDisplayName) {
    if (!outDisplayName || !inURL) return paramErr;
    *outDisplayName = nullptr;
    FSRef ref;
    if (CFURLGetFSRef(inURL, &ref)) return LSCopyDisplayNameForRef(&ref, outDisplayName);
    *outDisplayName = CFURLCopyLastPathComponent(inURL);
    return *outDisplayName ? noErr : fnfErr;
}

OSStatus LSCopyItemInfoForRef(const FSRef* inItemRef, LSRequestedInfo inWhichInfo,
                              LSItemInfoRecord* outItemInfo) {
    if (!outItemInfo) return paramErr;
    std::memset(outItemInfo, 0, sizeof *outItemInfo);
    FSCatalogInfo info;
    HFSUniStr255 name;
    FSCatalogInfoBitmap which = kFSCatInfoNodeFlags | kFSCatInfoFinderInfo | kFSCatInfoNodeID;
    if (OSErr err = FSGetCatalogInfo(inItemRef, which, &info, &name, nullptr, nullptr)) return err;
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    std::string extension = ExtensionOf(name);
    bool folder = info.nodeFlags & kFSNodeIsDirectoryMask;
    LSItemInfoFlags flags = folder ? kLSItemInfoIsContainer : kLSItemInfoIsPlainFile;
    if (folder && ((finder.finderFlags & kHasBundle) || kPackageExtensions.count(extension)))
        flags |= kLSItemInfoIsPackage;
    if (folder && extension == "app") flags |= kLSItemInfoIsApplication;
    if (finder.finderFlags & kIsAlias)
        flags |= kLSItemInfoIsAliasFile |
                 (finder.fileType == kSymLinkFileType ? LSItemInfoFlags(kLSItemInfoIsSymlink) : 0u);
    if ((finder.finderFlags & kIsInvisible) || (name.length > 0 && name.unicode[0] == '.'))
        flags |= kLSItemInfoIsInvisible;
    if (info.nodeID == fsRtDirID) flags |= kLSItemInfoIsVolume;
    outItemInfo->flags = flags;
    if (!(inWhichInfo & kLSRequestBasicFlagsOnly) && (inWhichInfo & kLSRequestTypeCreator) && !folder) {
        outItemInfo->filetype = finder.fileType;
        outItemInfo->creator = finder.fileCreator;
    }
    if (!(inWhichInfo & kLSRequestBasicFlagsOnly) && (inWhichInfo & kLSRequestExtension) &&
        !extension.empty())
        outItemInfo->extension = CFStringCreateWithCString(nullptr, extension.c_str(), kCFStringEncodingUTF8);
    return noErr;
}
