// File references among themselves: a 'furl' is the UTF-8 text of an
// absolute file URL, taken by its size (it carries no terminator); 'fsrf' and
// 'fss ' hold this process's FSRef and FSSpec records, meaningful only here;
// 'alis' holds an alias record. Every road goes through an FSRef, so the item
// must exist.
#include "appleevents/AEInternal.h"
#include "base/MacMemory.h"
#include "corefoundation/CFString.h"
#include "files/CFURLFileRefs.h"
#include "files/aliases/Aliases.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A file URL must name its scheme and be absolute; text that is not one is
// the wrong kind of data, not a missing file.
OSErr URLToFSRef(const UInt8* data, Size size, FSRef* ref) {
    if (size <= 0 || std::find(data, data + size, 0) != data + size) return errAETypeError;
    CFURLRef url = CFURLCreateWithBytes(nullptr, data, CFIndex(size), kCFStringEncodingUTF8, nullptr);
    if (!url) return errAETypeError;
    bool isFile = false;
    if (CFStringRef scheme = CFURLCopyScheme(url)) {
        char text[8] = {};
        isFile = CFStringGetCString(scheme, text, sizeof text, kCFStringEncodingUTF8) && std::strcmp(text, "file") == 0;
        CFRelease(scheme);
    }
    OSErr err = !isFile ? errAETypeError : CFURLGetFSRef(url, ref) ? noErr : OSErr(fnfErr);
    CFRelease(url);
    return err;
}

OSErr FSRefToURL(const FSRef& ref, AEDesc* result) {
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
    if (!url) return fnfErr;
    CFStringRef text = CFURLGetString(url);
    CFIndex length = CFStringGetLength(text);
    std::vector<UInt8> bytes(size_t(length) * 4 + 1);
    CFIndex used = 0;
    CFStringGetBytes(text, CFRange{0, length}, kCFStringEncodingUTF8, 0, false, bytes.data(), CFIndex(bytes.size()),
                     &used);
    OSErr err = AECreateDesc(typeFileURL, bytes.data(), Size(used), result);
    CFRelease(url);
    return err;
}

OSErr ToFSRef(DescType fromType, const UInt8* data, Size size, FSRef* ref) {
    switch (fromType) {
    case typeFileURL:
        return URLToFSRef(data, size, ref);
    case typeFSRef:
        if (size != Size(sizeof(FSRef))) return errAECorruptData;
        std::memcpy(ref, data, sizeof(FSRef));
        return noErr;
    case typeFSS: {
        if (size != Size(sizeof(FSSpec))) return errAECorruptData;
        FSSpec spec;
        std::memcpy(&spec, data, sizeof spec);
        return FSpMakeFSRef(&spec, ref);
    }
    default: { // typeAlias
        if (size < Size(sizeof(AliasRecord))) return errAECorruptData;
        Handle alias = nullptr;
        if (OSErr err = PtrToHand(data, &alias, size); err != noErr) return err;
        Boolean changed = false;
        OSErr err = FSResolveAlias(nullptr, reinterpret_cast<AliasHandle>(alias), ref, &changed);
        DisposeHandle(alias);
        return err;
    }
    }
}

OSErr FromFSRef(const FSRef& ref, DescType toType, AEDesc* result) {
    switch (toType) {
    case typeFileURL:
        return FSRefToURL(ref, result);
    case typeFSRef:
        return AECreateDesc(typeFSRef, &ref, sizeof ref, result);
    case typeFSS: {
        FSSpec spec;
        OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
        return err != noErr ? err : AECreateDesc(typeFSS, &spec, sizeof spec, result);
    }
    default: { // typeAlias
        AliasHandle alias = nullptr;
        OSErr err = FSNewAliasMinimal(&ref, &alias);
        if (err != noErr) return err;
        err = AECreateDesc(typeAlias, *alias, GetAliasSize(alias), result);
        DisposeHandle(reinterpret_cast<Handle>(alias));
        return err;
    }
    }
}

} // namespace

namespace ae_internal {

bool IsFileType(DescType type) {
    return type == typeFileURL || type == typeFSRef || type == typeFSS || type == typeAlias;
}

OSErr CoerceFile(DescType fromType, const UInt8* data, Size size, DescType toType, AEDesc* result) {
    FSRef ref;
    OSErr err = ToFSRef(fromType, data, size, &ref);
    return err != noErr ? err : FromFSRef(ref, toType, result);
}

} // namespace ae_internal
