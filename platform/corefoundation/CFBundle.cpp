// CFBundle: a bundle is a folder holding Info.plist and Resources/. The main
// bundle is the program's own: <folder of the executable>/../share/kavor when
// that exists, else the build tree's bundle folder.
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFData.h"
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFPropertyList.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef KAVOR_BUILD_BUNDLE_DIR
#define KAVOR_BUILD_BUNDLE_DIR ""
#endif

struct __CFBundle : CFObject {
    std::string folder;          // absolute, no trailing "/"
    std::string executable;      // the program, for the main bundle
    CFDictionaryRef info = nullptr;
    __CFBundle();
};

namespace {

void FinalizeBundle(CFObject* object) {
    __CFBundle* bundle = static_cast<__CFBundle*>(object);
    CFRelease(bundle->info);
    delete bundle;
}

bool EqualBundles(const CFObject* a, const CFObject* b) {
    return static_cast<const __CFBundle*>(a)->folder == static_cast<const __CFBundle*>(b)->folder;
}

std::u16string DescribeBundle(const CFObject* object) {
    std::u16string folder;
    const std::string& path = static_cast<const __CFBundle*>(object)->folder;
    if (!UTF8ToUTF16(path.data(), path.size(), folder))
        return u"CFBundle <?>";
    return u"CFBundle <" + folder + u">";
}

constexpr CFRuntimeClass kBundleClass = {"CFBundle", FinalizeBundle, EqualBundles, nullptr, DescribeBundle};

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string RealPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    std::string out = resolved;
    free(resolved);
    return out;
}

std::string ProgramPath() {
    std::vector<char> buffer(4096);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer.data(), size_t(n));
}

CFDictionaryRef ReadInfo(const std::string& folder) {
    std::ifstream file(folder + "/Info.plist", std::ios::binary);
    CFDictionaryRef info = nullptr;
    if (file) {
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
        CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr,
                                                               nullptr);
        CFRelease(data);
        if (CFGetTypeID(plist) == CFDictionaryGetTypeID())
            info = static_cast<CFDictionaryRef>(plist);
        else if (plist)
            CFRelease(plist);
    }
    if (info == nullptr)
        info = CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                  &kCFTypeDictionaryValueCallBacks);
    return info;
}

__CFBundle* MakeBundle(const std::string& folder) {
    __CFBundle* bundle = new __CFBundle;
    bundle->folder = RealPath(folder);
    while (bundle->folder.size() > 1 && bundle->folder.back() == '/')
        bundle->folder.pop_back();
    bundle->info = ReadInfo(bundle->folder);
    return bundle;
}

CFURLRef FolderURL(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), true);
}

CFURLRef FileURL(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), IsFolder(path));
}

std::string InfoString(CFBundleRef bundle, CFStringRef key) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    if (CFGetTypeID(value) != CFStringGetTypeID())
        return std::string();
    return CFStringToUTF8(static_cast<CFStringRef>(value));
}

// A name inside a bundle may not climb out of it.
bool SafeName(const std::string& name) {
    if (name.empty() || name[0] == '/')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2)
            return false;
        start = slash + 1;
    }
    return true;
}

// Resources/, then the localized folders of the development region and English.
std::vector<std::string> ResourceFolders(CFBundleRef bundle, const std::string& subDir) {
    std::string resources = bundle->folder + "/Resources";
    std::vector<std::string> folders = {resources};
    std::string region = InfoString(bundle, kCFBundleDevelopmentRegionKey);
    for (const std::string& name : {region, std::string("Base"), std::string("English"), std::string("en")})
        if (!name.empty() && SafeName(name))
            folders.push_back(resources + "/" + name + ".lproj");
    if (!subDir.empty())
        for (std::string& folder : folders)
            folder += "/" + subDir;
    return folders;
}

}  // namespace

__CFBundle::__CFBundle() : CFObject(&kBundleClass, kCFInternalBundleTypeID) {}

const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleDevelopmentRegionKey = CFSTR("CFBundleDevelopmentRegion");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");
const CFStringRef kCFBundleLocalizationsKey = CFSTR("CFBundleLocalizations");

CFTypeID CFBundleGetTypeID() {
    return kCFInternalBundleTypeID;
}

CFBundleRef CFBundleGetMainBundle() {
    static CFBundleRef mainBundle = [] () -> CFBundleRef {
        std::string program = ProgramPath();
        std::string folder;
        if (!program.empty()) {
            std::string installed = program.substr(0, program.rfind('/')) + "/../share/kavor";
            if (IsFolder(installed))
                folder = installed;
        }
        if (folder.empty() && IsFolder(KAVOR_BUILD_BUNDLE_DIR))
            folder = KAVOR_BUILD_BUNDLE_DIR;
        if (folder.empty())
            return nullptr;
        __CFBundle* bundle = MakeBundle(folder);
        bundle->executable = program;
        bundle->immortal = true;
        return bundle;
    }();
    return mainBundle;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
    UInt8 path[4096];
    if (bundleURL == nullptr || !CFURLGetFileSystemRepresentation(bundleURL, true, path, sizeof path))
        return nullptr;
    std::string folder(reinterpret_cast<const char*>(path));
    if (!IsFolder(folder))
        return nullptr;
    return MakeBundle(folder);
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
    return bundle ? FolderURL(bundle->folder) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
    return bundle ? FolderURL(bundle->folder + "/Resources") : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
    if (bundle == nullptr)
        return nullptr;
    if (!bundle->executable.empty())
        return FileURL(bundle->executable);
    std::string name = InfoString(bundle, kCFBundleExecutableKey);
    if (!SafeName(name))
        return nullptr;
    std::string path = bundle->folder + "/" + name;
    return IsFile(path) ? FileURL(path) : nullptr;
}

CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle) {
    return bundle ? FolderURL(bundle->folder + "/PlugIns") : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName) {
    if (bundle == nullptr || resourceName == nullptr)
        return nullptr;
    std::string name = CFStringToUTF8(resourceName);
    std::string type = CFStringToUTF8(resourceType);
    std::string subDir = CFStringToUTF8(subDirName);
    if (!type.empty())
        name += (type[0] == '.' ? "" : ".") + type;
    if (!SafeName(name) || (!subDir.empty() && !SafeName(subDir)))
        return nullptr;
    for (const std::string& folder : ResourceFolders(bundle, subDir)) {
        std::string path = folder + "/" + name;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0)
            return FileURL(path);
    }
    return nullptr;
}

CFArrayRef CFBundleCopyResourceURLsOfType(CFBundleRef bundle, CFStringRef resourceType, CFStringRef subDirName) {
    CFMutableArrayRef urls = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    std::string subDir = CFStringToUTF8(subDirName);
    if (bundle != nullptr && (subDir.empty() || SafeName(subDir))) {
        std::string suffix = CFStringToUTF8(resourceType);
        if (!suffix.empty() && suffix[0] != '.')
            suffix = "." + suffix;
        for (const std::string& folder : ResourceFolders(bundle, subDir)) {
            DIR* dir = opendir(folder.c_str());
            if (dir == nullptr)
                continue;
            std::vector<std::string> names;
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name == "." || name == ".." || name.compare(0, 2, "._") == 0)
                    continue;
                if (suffix.empty() ||
                    (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0))
                    names.push_back(name);
            }
            closedir(dir);
            std::sort(names.begin(), names.end());
            for (const std::string& name : names) {
                CFURLRef url = FileURL(folder + "/" + name);
                if (url) {
                    CFArrayAppendValue(urls, url);
                    CFRelease(url);
                }
            }
        }
    }
    CFArrayRef result = CFArrayCreateCopy(nullptr, urls);
    CFRelease(urls);
    return result;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleIdentifierKey);
    return CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
    if (bundle == nullptr || key == nullptr)
        return nullptr;
    return CFDictionaryGetValue(bundle->info, key);
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
    return bundle ? bundle->info : nullptr;
}

UInt32 CFBundleGetVersionNumber(CFBundleRef bundle) {
    // major[.minor[.bugfix]][d|a|b|f build]: major is two BCD digits, minor
    // and bug fix one each, the stage 0x20/0x40/0x60/0x80, the build 0-255.
    std::string text = InfoString(bundle, kCFBundleVersionKey);
    size_t i = 0;
    auto digits = [&](size_t maxDigits, UInt32& value) {
        size_t start = i;
        value = 0;
        while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9')
            value = value * 10 + UInt32(text[i++] - '0');
        return i > start;
    };
    UInt32 major = 0, minor = 0, bugfix = 0, build = 0;
    UInt32 stage = 0x80;
    if (!digits(2, major))
        return 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits(1, minor))
            return 0;
        if (i < text.size() && text[i] == '.') {
            ++i;
            if (!digits(1, bugfix))
                return 0;
        }
    }
    if (i < text.size()) {
        switch (text[i]) {
        case 'd': stage = 0x20; break;
        case 'a': stage = 0x40; break;
        case 'b': stage = 0x60; break;
        case 'f': stage = 0x80; break;
        default: return 0;
        }
        ++i;
        if (!digits(3, build) || build > 255)
            return 0;
    }
    if (i != text.size())
        return 0;
    UInt32 majorBCD = ((major / 10) << 4) | (major % 10);
    return (majorBCD << 24) | (minor << 20) | (bugfix << 16) | (stage << 8) | build;
}

void CFBundleGetPackageInfo(CFBundleRef bundle, UInt32* packageType, UInt32* packageCreator) {
    auto code = [&](const char* key) -> UInt32 {
        CFStringRef keyString = CFStringCreateWithCString(nullptr, key, kCFStringEncodingASCII);
        std::string text = InfoString(bundle, keyString);
        CFRelease(keyString);
        if (text.size() != 4)
            return 0x3F3F3F3F;  // '????'
        return (UInt32(UInt8(text[0])) << 24) | (UInt32(UInt8(text[1])) << 16) | (UInt32(UInt8(text[2])) << 8) |
               UInt32(UInt8(text[3]));
    };
    if (packageType)
        *packageType = code("CFBundlePackageType");
    if (packageCreator)
        *packageCreator = code("CFBundleSignature");
}
