#include "files/DefaultHandlers.h"

#include "base/MacErrors.h"
#include "files/FSPosixStatus.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kGroup = "[Default Applications]";
constexpr const char* kListName = "mimeapps.list";
constexpr mode_t kNewFileMode = 0644;

std::string UTF8Of(CFStringRef text) {
    if (!text) return {};
    std::vector<char> buffer(size_t(CFStringGetLength(text)) * 4 + 1);
    if (!CFStringGetCString(text, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8)) return {};
    return buffer.data();
}

bool HasAnyOf(const std::string& text, const char* characters) {
    return text.find_first_of(characters) != std::string::npos;
}

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/.config";
}

// A list kept elsewhere through a symbolic link is changed where it lies.
std::string ListPath(const std::string& folder) {
    std::string path = folder + "/" + kListName;
    char real[PATH_MAX];
    if (realpath(path.c_str(), real)) return real;
    return path;
}

// A list that is there but cannot be read is not replaced by one that
// holds only the new entry.
OSStatus ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path);
    if (!in) return errno == ENOENT ? OSStatus(noErr) : OSStatus(FSStatusFromErrno(errno ? errno : EIO));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return in.bad() ? OSStatus(ioErr) : OSStatus(noErr);
}

bool IsGroupHeader(const std::string& line) {
    return !line.empty() && line[0] == '[';
}

// The entry replaces the type's line in the group, else ends the group,
// else comes in a new group at the end.
void SetEntry(std::vector<std::string>& lines, const std::string& type, const std::string& handler) {
    std::string entry = type + "=" + handler;
    std::string prefix = type + "=";
    size_t group = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == kGroup) group = i;
    if (group == lines.size()) {
        if (!lines.empty() && !lines.back().empty()) lines.push_back("");
        lines.push_back(kGroup);
        lines.push_back(entry);
        return;
    }
    size_t end = group + 1;
    while (end < lines.size() && !IsGroupHeader(lines[end]))
        ++end;
    for (size_t i = group + 1; i < end; ++i)
        if (lines[i].compare(0, prefix.size(), prefix) == 0) {
            lines[i] = entry;
            return;
        }
    size_t at = end;
    while (at > group + 1 && lines[at - 1].empty())
        --at;
    lines.insert(lines.begin() + long(at), entry);
}

OSStatus WriteWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return FSStatusFromErrno(errno);
        done += size_t(wrote);
    }
    return fsync(fd) == 0 ? OSStatus(noErr) : OSStatus(FSStatusFromErrno(errno));
}

// Written next to the list and renamed over it; the old list's mode stays.
OSStatus ReplaceList(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    struct stat old {};
    mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : kNewFileMode;
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return FSStatusFromErrno(errno);
    OSStatus status = fchmod(fd, mode) == 0 ? WriteWhole(fd, text) : OSStatus(FSStatusFromErrno(errno));
    if (close(fd) != 0 && status == noErr) status = FSStatusFromErrno(errno);
    if (status == noErr && rename(temp.c_str(), path.c_str()) != 0) status = FSStatusFromErrno(errno);
    if (status != noErr) unlink(temp.c_str());
    return status;
}

OSStatus MakeFolder(const std::string& folder) {
    std::string made;
    std::stringstream parts(folder);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty()) continue;
        made += "/" + part;
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return FSStatusFromErrno(errno);
    }
    return noErr;
}

bool ValidType(const std::string& type) {
    return !type.empty() && !HasAnyOf(type, "\r\n=[]");
}

} // namespace

OSStatus LSSetDefaultRoleHandlerForContentType(CFStringRef inContentType, LSRolesMask /*inRole*/,
                                               CFStringRef inHandlerBundleID) {
    std::string type = UTF8Of(inContentType);
    std::string handler = UTF8Of(inHandlerBundleID);
    if (!ValidType(type) || handler.empty() || HasAnyOf(handler, "\r\n=[];/")) return paramErr;
    std::string folder = ConfigFolder();
    if (folder.empty()) return fnfErr;
    if (OSStatus status = MakeFolder(folder)) return status;
    std::string path = ListPath(folder);
    std::vector<std::string> lines;
    if (OSStatus status = ReadLines(path, lines)) return status;
    SetEntry(lines, type, handler);
    return ReplaceList(path, lines);
}
