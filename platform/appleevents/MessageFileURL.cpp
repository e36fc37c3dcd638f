/*
 * Builds a file URL from a path: the path is made absolute and normalised as text, then copied
 * byte by byte with escapes where needed.
 */
#include "appleevents/MessageFileURL.h"

#include <cctype>
#include <filesystem>

namespace {

bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

} // namespace

std::string MessageFileURL::FromPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If no absolute path can be formed, the path is used as given.
    std::string text = error ? path : absolute.lexically_normal().string();
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : text) {
        if (Unreserved(c)) {
            url += char(c);
        } else {
            url += '%';
            // High half first: a space, 0x20, becomes %20.
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}
