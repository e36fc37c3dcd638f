/*
 * Turns the bytes of a dropped URI list into local paths. FilePaths cuts the bytes into lines and
 * hands each one that is neither blank nor a comment to FilePath, which checks scheme, characters
 * and host before it decodes the path. An empty string stands for a refused URI, and FilePaths
 * leaves it out.
 */
#include "carbon/gtk/UriList.h"

#include <cctype>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace {

// The prefix must be given in lower case, since only the text's characters are lowered.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decodes the whole text; nothing when an escape is cut short, has a
// character that is not hex, or stands for a zero byte.
std::optional<std::string> Decode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: in "%4" alone, i + 2 equals the size and the
        // escape is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        char decoded = char(high * 16 + low);
        if (decoded == '\0') return std::nullopt;
        out += decoded;
        i += 2;
    }
    return out;
}

bool IsThisHost(const std::string& host) {
    if (host.empty() || host == "localhost") return true;
    // Zeroed and one byte longer than gethostname is told, so the name stays terminated even when
    // it is cut short.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return false;
    return host == name;
}

} // namespace

std::string UriList::FilePath(const std::string& uri) {
    if (!StartsWithNoCase(uri, "file:")) return {};
    // Tested before decoding, so an escaped %3F or %23 passes and becomes part of the file name.
    if (uri.find('\0') != std::string::npos || uri.find_first_of("?#") != std::string::npos) return {};
    std::string rest = uri.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        size_t slash = rest.find('/', 2);
        if (slash == std::string::npos) return {};
        std::optional<std::string> host = Decode(rest.substr(2, slash - 2));
        if (!host || !IsThisHost(*host)) return {};
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/') return {};
    std::optional<std::string> path = Decode(rest);
    return path ? *path : std::string();
}

std::vector<std::string> UriList::FilePaths(const char* bytes, size_t length) {
    std::vector<std::string> paths;
    if (!bytes) return paths;
    size_t start = 0;
    while (start < length) {
        const char* end = static_cast<const char*>(std::memchr(bytes + start, '\n', length - start));
        size_t stop = end ? size_t(end - bytes) : length;
        std::string line(bytes + start, stop - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = stop + 1;
        if (line.empty() || line[0] == '#') continue;
        std::string path = FilePath(line);
        if (!path.empty()) paths.push_back(path);
    }
    return paths;
}
