// CFPreferences over one XML property list per domain. The domains' values
// and their pending changes live in memory, under one mutex, keyed by the
// file they belong to, so a change of $XDG_CONFIG_HOME starts afresh.
#include "corefoundation/CFPreferences.h"
#include "corefoundation/CFBundle.h"
#include "base/UserFolders.h"
#include "corefoundation/CFData.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFPropertyList.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the program's domain is called when its bundle names none.
constexpr char kFallbackApplicationID[] = "com.kavor.Kavor";

struct Domain {
    CFMutableDictionaryRef values = nullptr;
    // Keys changed since the last synchronisation; kCFNull marks a removal.
    CFMutableDictionaryRef pending = nullptr;
};

std::mutex sMutex;
// Never destroyed: the values stay reachable until the process ends.
std::map<std::string, Domain>& sDomains = *new std::map<std::string, Domain>;

CFMutableDictionaryRef NewDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

std::string FolderPath() {
    return KavorConfigFolder();
}

// A folder of the user alone: made 0700 when missing, refused when it is a
// link, not a folder, or somebody else's; its mode is brought back to 0700.
bool EnsurePrivateFolder(const std::string& path, bool create) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT || !create)
            return false;
        size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0) {
            std::string parent = path.substr(0, slash);
            struct stat parentInfo {};
            if (stat(parent.c_str(), &parentInfo) != 0 && !EnsurePrivateFolder(parent, true))
                return false;
        }
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (lstat(path.c_str(), &info) != 0)
            return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    return (info.st_mode & 07777) == 0700 || chmod(path.c_str(), 0700) == 0;
}

// The file of a domain; empty for a name that could leave the folder.
std::string DomainPath(CFStringRef applicationID) {
    std::string name;
    if (applicationID == nullptr || CFEqual(applicationID, kCFPreferencesCurrentApplication)) {
        CFBundleRef bundle = CFBundleGetMainBundle();
        CFStringRef identifier = bundle ? CFBundleGetIdentifier(bundle) : nullptr;
        name = identifier ? CFStringToUTF8(identifier) : std::string();
        if (name.empty())
            name = kFallbackApplicationID;
    } else {
        name = CFStringToUTF8(applicationID);
    }
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return std::string();
    return FolderPath() + "/" + name + ".plist";
}

// The dictionary the file holds; an empty one when there is no file or it is
// not a property list of a dictionary.
CFMutableDictionaryRef ReadFile(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(n));
        close(fd);
    }
    CFMutableDictionaryRef values = nullptr;
    if (!text.empty()) {
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
        CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr,
                                                               nullptr);
        CFRelease(data);
        if (CFGetTypeID(plist) == CFDictionaryGetTypeID())
            values = CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(plist));
        if (plist)
            CFRelease(plist);
    }
    return values ? values : NewDictionary();
}

bool WriteAll(int fd, const UInt8* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= size_t(n);
    }
    return true;
}

// Replaces the file so that a reader sees the old or the new values, never
// a part: the new text goes to a temporary file beside it, reaches the disk,
// and is renamed over the old one.
bool WriteFile(const std::string& path, CFDictionaryRef values) {
    std::string folder = path.substr(0, path.rfind('/'));
    if (!EnsurePrivateFolder(folder, true))
        return false;
    CFDataRef data = CFPropertyListCreateData(nullptr, values, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (data == nullptr)
        return false;
    std::string temporary = path + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    bool written = fd >= 0 && WriteAll(fd, CFDataGetBytePtr(data), size_t(CFDataGetLength(data))) && fsync(fd) == 0;
    CFRelease(data);
    if (fd >= 0 && close(fd) != 0)
        written = false;
    if (written && rename(temporary.c_str(), path.c_str()) == 0) {
        int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
        return true;
    }
    if (fd >= 0)
        unlink(temporary.c_str());
    return false;
}

Domain& LoadedDomain(const std::string& path) {
    Domain& domain = sDomains[path];
    if (domain.values == nullptr) {
        domain.values = ReadFile(path);
        domain.pending = NewDictionary();
    }
    return domain;
}

void ApplyChange(const void* key, const void* value, void* context) {
    auto values = static_cast<CFMutableDictionaryRef>(context);
    if (value == kCFNull)
        CFDictionaryRemoveValue(values, key);
    else
        CFDictionarySetValue(values, key, value);
}

} // namespace

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
    std::string path = DomainPath(applicationID);
    if (key == nullptr || path.empty())
        return nullptr;
    std::lock_guard lock(sMutex);
    CFTypeRef value = CFDictionaryGetValue(LoadedDomain(path).values, key);
    return value ? CFRetain(value) : nullptr;
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID) {
    std::string path = DomainPath(applicationID);
    if (key == nullptr || path.empty())
        return;
    CFPropertyListRef copy = value ? CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListImmutable) : nullptr;
    if (value && copy == nullptr)
        return;
    std::lock_guard lock(sMutex);
    Domain& domain = LoadedDomain(path);
    ApplyChange(key, copy ? copy : kCFNull, domain.values);
    CFDictionarySetValue(domain.pending, key, copy ? copy : kCFNull);
    if (copy)
        CFRelease(copy);
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
    std::string path = DomainPath(applicationID);
    if (path.empty())
        return false;
    std::lock_guard lock(sMutex);
    Domain& domain = LoadedDomain(path);
    CFMutableDictionaryRef merged = ReadFile(path);
    CFDictionaryApplyFunction(domain.pending, ApplyChange, merged);
    if (CFDictionaryGetCount(domain.pending) > 0 && !WriteFile(path, merged)) {
        CFRelease(merged);
        return false;
    }
    CFRelease(domain.values);
    domain.values = merged;
    CFDictionaryRemoveAllValues(domain.pending);
    return true;
}

CFURLRef CFPreferencesCopyFolderURL(Boolean create) {
    std::string folder = FolderPath();
    if (!EnsurePrivateFolder(folder, create))
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(folder.data()),
                                                   CFIndex(folder.size()), true);
}
