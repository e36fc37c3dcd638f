// CFURL: file URLs with their POSIX paths, and other URLs kept as text.
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFURL.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct __CFURL : CFObject {
    CFStringRef string = nullptr;   // the whole URL text
    bool isFile = false;            // a file URL, or a relative path made without a base
    bool isDirectory = false;
    std::string path;               // file URLs: the decoded path, no trailing "/" except for "/"
    std::string scheme;             // lower case; empty for a relative path
    __CFURL();
};

namespace {

void FinalizeURL(CFObject* object) {
    __CFURL* url = static_cast<__CFURL*>(object);
    CFRelease(url->string);
    delete url;
}

bool EqualURLs(const CFObject* a, const CFObject* b) {
    return CFEqual(static_cast<const __CFURL*>(a)->string, static_cast<const __CFURL*>(b)->string);
}

CFHashCode HashURL(const CFObject* object) {
    return CFHash(static_cast<const __CFURL*>(object)->string);
}

std::u16string DescribeURL(const CFObject* object) {
    return CFStringChars(static_cast<const __CFURL*>(object)->string);
}

constexpr CFRuntimeClass kURLClass = {"CFURL", FinalizeURL, EqualURLs, HashURL, DescribeURL};

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Characters a URL may hold as they are (RFC 3986 unreserved and reserved, and "%").
bool IsURLCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

// Bytes a file URL's path keeps unescaped.
bool IsPathCharacter(UInt8 c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr;
}

std::string EscapeBytes(const std::string& bytes, bool (*keep)(UInt8)) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        UInt8 c = UInt8(ch);
        if (keep(c)) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// %XX to bytes; false on a malformed escape.
bool DecodeEscapes(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(char(high * 16 + low));
        i += 2;
    }
    return true;
}

// Collapses "//", drops "." segments and resolves ".." (never above the root).
std::string CleanPath(const std::string& path, bool resolveDots) {
    bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> segments;
    size_t i = 0;
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string::npos)
            slash = path.size();
        std::string segment = path.substr(i, slash - i);
        i = slash + 1;
        if (segment.empty())
            continue;
        if (resolveDots && segment == ".")
            continue;
        if (resolveDots && segment == "..") {
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!absolute)
                segments.push_back(segment);
            continue;
        }
        segments.push_back(segment);
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < segments.size(); ++k) {
        if (k > 0)
            out.push_back('/');
        out += segments[k];
    }
    if (out.empty())
        out = absolute ? "/" : ".";
    return out;
}

std::string CurrentFolder() {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

CFStringRef MakeString(const std::string& utf8) {
    std::u16string chars;
    if (!UTF8ToUTF16(utf8.data(), utf8.size(), chars))
        return nullptr;
    return CFStringMakeOwned(std::move(chars));
}

// A file URL for a path (absolute, or relative when made without a base).
CFURLRef MakeFileURL(const std::string& rawPath, bool isDirectory) {
    if (rawPath.empty())
        return nullptr;
    __CFURL* url = new __CFURL;
    url->isFile = true;
    url->path = CleanPath(rawPath, false);
    url->isDirectory = isDirectory || url->path == "/";
    bool absolute = url->path[0] == '/';
    url->scheme = absolute ? "file" : "";
    std::string text = (absolute ? "file://" : "") + EscapeBytes(url->path, IsPathCharacter);
    if (url->isDirectory && url->path != "/")
        text.push_back('/');
    url->string = CFStringMakeOwned(ASCIIToUTF16(text.c_str()));
    return url;
}

std::string ParentFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
    if (path == "/")
        return path;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the extension's "." is in the last component of path, or npos.
size_t ExtensionDot(const std::string& path) {
    std::string last = LastComponent(path);
    size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size() || last == "/")
        return std::string::npos;
    return path.size() - last.size() + dot;
}

// scheme "://" authority path "?" query "#" fragment, for URLs other than files.
struct Parts {
    std::string scheme, authority, path;
    bool hasAuthority = false;
};

Parts Split(const std::string& text) {
    Parts parts;
    size_t colon = text.find(':');
    size_t rest = 0;
    if (colon != std::string::npos && colon > 0) {
        bool valid = std::isalpha(UInt8(text[0]));
        for (size_t k = 1; k < colon && valid; ++k)
            valid = std::isalnum(UInt8(text[k])) || text[k] == '+' || text[k] == '-' || text[k] == '.';
        if (valid) {
            parts.scheme = text.substr(0, colon);
            for (char& c : parts.scheme)
                c = char(std::tolower(UInt8(c)));
            rest = colon + 1;
        }
    }
    if (text.compare(rest, 2, "//") == 0) {
        parts.hasAuthority = true;
        size_t end = text.find_first_of("/?#", rest + 2);
        if (end == std::string::npos)
            end = text.size();
        parts.authority = text.substr(rest + 2, end - rest - 2);
        rest = end;
    }
    size_t end = text.find_first_of("?#", rest);
    parts.path = text.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
    return parts;
}

CFURLRef URLFromText(const std::string& text, CFURLRef baseURL) {
    for (char c : text)
        if (!IsURLCharacter(c))
            return nullptr;
    Parts parts = Split(text);
    std::string decoded;
    if (!DecodeEscapes(parts.path, decoded))
        return nullptr;
    if (parts.scheme == "file" || (parts.scheme.empty() && baseURL == nullptr) ||
        (parts.scheme.empty() && baseURL->isFile)) {
        // A file path never holds a NUL: "%00" would cut the path short at the system call.
        if (decoded.find('\0') != std::string::npos)
            return nullptr;
    }
    if (parts.scheme == "file") {
        bool isDirectory = !decoded.empty() && decoded.back() == '/';
        std::string path = decoded.empty() ? "/" : CleanPath(decoded, true);
        if (path[0] != '/')
            path = "/" + path;
        __CFURL* url = new __CFURL;
        url->isFile = true;
        url->scheme = "file";
        url->path = path;
        url->isDirectory = isDirectory || path == "/";
        url->string = CFStringMakeOwned(ASCIIToUTF16(text.c_str()));
        return url;
    }
    if (parts.scheme.empty()) {
        if (baseURL != nullptr && baseURL->isFile && baseURL->path[0] == '/') {
            if (decoded.empty())
                return static_cast<CFURLRef>(CFRetain(baseURL));
            std::string folder = baseURL->isDirectory ? baseURL->path : ParentFolder(baseURL->path);
            std::string joined = decoded[0] == '/' ? decoded : folder + "/" + decoded;
            bool isDirectory = decoded.back() == '/' || decoded == "." || decoded == "..";
            return MakeFileURL(CleanPath(joined, true), isDirectory);
        }
        if (baseURL != nullptr && !baseURL->isFile) {
            std::string base = CFStringToUTF8(baseURL->string);
            Parts baseParts = Split(base);
            std::string prefix = baseParts.scheme + ":" + (baseParts.hasAuthority ? "//" + baseParts.authority : "");
            std::string joined;
            if (!text.empty() && text[0] == '/')
                joined = prefix + text;
            else
                joined = prefix + baseParts.path.substr(0, baseParts.path.rfind('/') + 1) + text;
            return URLFromText(joined, nullptr);
        }
        // A relative path with nothing to resolve it against.
        if (decoded.empty())
            return nullptr;
        __CFURL* url = new __CFURL;
        url->isFile = true;
        url->path = CleanPath(decoded, false);
        url->isDirectory = decoded.back() == '/';
        url->string = CFStringMakeOwned(ASCIIToUTF16(text.c_str()));
        return url;
    }
    __CFURL* url = new __CFURL;
    url->scheme = parts.scheme;
    url->isDirectory = !parts.path.empty() && parts.path.back() == '/';
    url->string = CFStringMakeOwned(ASCIIToUTF16(text.c_str()));
    return url;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    return CurrentFolder() + "/" + path;
}

}  // namespace

__CFURL::__CFURL() : CFObject(&kURLClass, kCFInternalURLTypeID) {}

CFTypeID CFURLGetTypeID() {
    return kCFInternalURLTypeID;
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString, CFURLRef baseURL) {
    if (URLString == nullptr)
        return nullptr;
    for (char16_t c : URLString->chars)
        if (c >= 0x80)
            return nullptr;
    return URLFromText(CFStringToUTF8(URLString), baseURL);
}

CFURLRef CFURLCreateWithBytes(CFAllocatorRef alloc, const UInt8* URLBytes, CFIndex length, CFStringEncoding encoding,
                              CFURLRef baseURL) {
    CFStringRef text = CFStringCreateWithBytes(alloc, URLBytes, length, encoding, false);
    if (text == nullptr)
        return nullptr;
    CFURLRef url = CFURLCreateWithString(alloc, text, baseURL);
    CFRelease(text);
    return url;
}

CFURLRef CFURLCreateAbsoluteURLWithBytes(CFAllocatorRef alloc, const UInt8* relativeURLBytes, CFIndex length,
                                         CFStringEncoding encoding, CFURLRef baseURL, Boolean) {
    return CFURLCreateWithBytes(alloc, relativeURLBytes, length, encoding, baseURL);
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory) {
    if (filePath == nullptr || pathStyle != kCFURLPOSIXPathStyle || filePath->chars.empty())
        return nullptr;
    std::string path = CFStringToUTF8(filePath);
    return MakeFileURL(AbsolutePath(path), isDirectory || path.back() == '/');
}

CFURLRef CFURLCreateWithFileSystemPathRelativeToBase(CFAllocatorRef alloc, CFStringRef filePath,
                                                     CFURLPathStyle pathStyle, Boolean isDirectory,
                                                     CFURLRef baseURL) {
    if (filePath == nullptr || pathStyle != kCFURLPOSIXPathStyle || filePath->chars.empty())
        return nullptr;
    std::string path = CFStringToUTF8(filePath);
    if (path[0] == '/' || baseURL == nullptr || !baseURL->isFile)
        return CFURLCreateWithFileSystemPath(alloc, filePath, pathStyle, isDirectory);
    std::string folder = baseURL->isDirectory ? baseURL->path : ParentFolder(baseURL->path);
    return MakeFileURL(AbsolutePath(folder + "/" + path), isDirectory || path.back() == '/');
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory) {
    if (buffer == nullptr || bufLen <= 0)
        return nullptr;
    std::string path(reinterpret_cast<const char*>(buffer), size_t(bufLen));
    if (path.find('\0') != std::string::npos)
        path.resize(path.find('\0'));
    if (path.empty())
        return nullptr;
    return MakeFileURL(AbsolutePath(path), isDirectory || path.back() == '/');
}

CFURLRef CFURLCreateFromFileSystemRepresentationRelativeToBase(CFAllocatorRef alloc, const UInt8* buffer,
                                                               CFIndex bufLen, Boolean isDirectory,
                                                               CFURLRef baseURL) {
    if (buffer == nullptr || bufLen <= 0)
        return nullptr;
    std::string path(reinterpret_cast<const char*>(buffer), size_t(bufLen));
    if (path.find('\0') != std::string::npos)
        path.resize(path.find('\0'));
    if (path.empty())
        return nullptr;
    if (path[0] == '/' || baseURL == nullptr || !baseURL->isFile)
        return CFURLCreateFromFileSystemRepresentation(alloc, buffer, bufLen, isDirectory);
    std::string folder = baseURL->isDirectory ? baseURL->path : ParentFolder(baseURL->path);
    return MakeFileURL(AbsolutePath(folder + "/" + path), isDirectory || path.back() == '/');
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
    if (relativeURL == nullptr)
        return nullptr;
    if (relativeURL->isFile && relativeURL->path[0] != '/')
        return MakeFileURL(AbsolutePath(relativeURL->path), relativeURL->isDirectory);
    return static_cast<CFURLRef>(CFRetain(relativeURL));
}

CFStringRef CFURLGetString(CFURLRef anURL) {
    return anURL ? anURL->string : nullptr;
}

CFURLRef CFURLGetBaseURL(CFURLRef) {
    return nullptr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
    if (anURL == nullptr || !anURL->isFile || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    return MakeString(anURL->path);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen) {
    if (url == nullptr || !url->isFile || buffer == nullptr || maxBufLen <= 0)
        return false;
    std::string path = resolveAgainstBase ? AbsolutePath(url->path) : url->path;
    if (CFIndex(path.size()) >= maxBufLen)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

CFStringRef CFURLCopyScheme(CFURLRef anURL) {
    if (anURL == nullptr || anURL->scheme.empty())
        return nullptr;
    return MakeString(anURL->scheme);
}

CFStringRef CFURLCopyNetLocation(CFURLRef anURL) {
    if (anURL == nullptr)
        return nullptr;
    Parts parts = Split(CFStringToUTF8(anURL->string));
    if (!parts.hasAuthority || parts.authority.empty())
        return nullptr;
    return MakeString(parts.authority);
}

CFStringRef CFURLCopyHostName(CFURLRef anURL) {
    if (anURL == nullptr)
        return nullptr;
    Parts parts = Split(CFStringToUTF8(anURL->string));
    std::string host = parts.authority;
    size_t at = host.rfind('@');
    if (at != std::string::npos)
        host = host.substr(at + 1);
    size_t colon = host.rfind(':');
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos)
        host = host.substr(0, colon);
    std::string decoded;
    if (host.empty() || !DecodeEscapes(host, decoded))
        return nullptr;
    return MakeString(decoded);
}

CFStringRef CFURLCopyPath(CFURLRef anURL) {
    if (anURL == nullptr)
        return nullptr;
    if (anURL->isFile) {
        std::string text = EscapeBytes(anURL->path, IsPathCharacter);
        if (anURL->isDirectory && anURL->path != "/")
            text.push_back('/');
        return MakeString(text);
    }
    return MakeString(Split(CFStringToUTF8(anURL->string)).path);
}

CFStringRef CFURLCopyStrictPath(CFURLRef anURL, Boolean* isAbsolute) {
    CFStringRef path = CFURLCopyPath(anURL);
    if (path == nullptr)
        return nullptr;
    bool absolute = !path->chars.empty() && path->chars[0] == u'/';
    if (isAbsolute)
        *isAbsolute = absolute;
    if (!absolute)
        return path;
    CFStringRef strict = CFStringMakeOwned(path->chars.substr(1));
    CFRelease(path);
    return strict;
}

Boolean CFURLCanBeDecomposed(CFURLRef anURL) {
    if (anURL == nullptr)
        return false;
    if (anURL->isFile)
        return true;
    Parts parts = Split(CFStringToUTF8(anURL->string));
    return parts.hasAuthority || (!parts.path.empty() && parts.path[0] == '/');
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL) {
    return anURL != nullptr && anURL->isDirectory;
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
    if (url == nullptr)
        return nullptr;
    if (url->isFile)
        return MakeString(LastComponent(url->path));
    std::string path = Split(CFStringToUTF8(url->string)).path;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string decoded;
    if (!DecodeEscapes(LastComponent(path), decoded))
        return nullptr;
    return MakeString(decoded);
}

CFStringRef CFURLCopyPathExtension(CFURLRef url) {
    if (url == nullptr || !url->isFile)
        return nullptr;
    size_t dot = ExtensionDot(url->path);
    if (dot == std::string::npos)
        return nullptr;
    return MakeString(url->path.substr(dot + 1));
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory) {
    if (url == nullptr || !url->isFile || pathComponent == nullptr)
        return nullptr;
    std::string component = CFStringToUTF8(pathComponent);
    std::string path = url->path == "/" ? "/" + component : url->path + "/" + component;
    return MakeFileURL(path, isDirectory);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
    if (url == nullptr || !url->isFile)
        return nullptr;
    if (url->path == "/" || url->path == "." || url->path == "..")
        return MakeFileURL(url->path == "/" ? "/" : url->path + "/..", true);
    return MakeFileURL(ParentFolder(url->path), true);
}

CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url, CFStringRef extension) {
    if (url == nullptr || !url->isFile || extension == nullptr || url->path == "/")
        return nullptr;
    return MakeFileURL(url->path + "." + CFStringToUTF8(extension), url->isDirectory);
}

CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url) {
    if (url == nullptr || !url->isFile)
        return nullptr;
    size_t dot = ExtensionDot(url->path);
    if (dot == std::string::npos)
        return static_cast<CFURLRef>(CFRetain(url));
    return MakeFileURL(url->path.substr(0, dot), url->isDirectory);
}

CFStringRef CFURLCreateStringByReplacingPercentEscapesUsingEncoding(CFAllocatorRef, CFStringRef origString,
                                                                    CFStringRef charsToLeaveEscaped,
                                                                    CFStringEncoding encoding) {
    if (origString == nullptr)
        return nullptr;
    if (charsToLeaveEscaped == nullptr)
        return CFStringCreateCopy(nullptr, origString);
    const std::u16string& text = origString->chars;
    const std::u16string& keep = charsToLeaveEscaped->chars;
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'%') {
            out.push_back(text[i++]);
            continue;
        }
        // A run of escapes decodes as one byte sequence.
        size_t start = i;
        std::string bytes;
        while (i < text.size() && text[i] == u'%') {
            if (i + 2 >= text.size() || text[i + 1] >= 0x80 || text[i + 2] >= 0x80)
                return nullptr;
            int high = HexValue(char(text[i + 1])), low = HexValue(char(text[i + 2]));
            if (high < 0 || low < 0)
                return nullptr;
            bytes.push_back(char(high * 16 + low));
            i += 3;
        }
        std::u16string decoded;
        if (!CFDecodeBytes(reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()), encoding, false,
                           decoded))
            return nullptr;
        if (keep.empty()) {
            out += decoded;
            continue;
        }
        // Characters to leave escaped keep their original escapes: each
        // decoded character stands for as many escapes as its bytes.
        size_t escapeAt = start;
        for (size_t k = 0; k < decoded.size(); ++k) {
            std::u16string ch(1, decoded[k]);
            if (decoded[k] >= 0xD800 && decoded[k] <= 0xDBFF && k + 1 < decoded.size())
                ch.push_back(decoded[++k]);
            CFStringRef one = CFStringMakeOwned(ch);
            CFIndex length = 0;
            CFStringGetBytes(one, CFRangeMake(0, CFIndex(ch.size())), encoding, 0, false, nullptr, 0, &length);
            CFRelease(one);
            size_t escapes = length > 0 ? size_t(length) : 1;
            if (ch.size() == 1 && keep.find(ch[0]) != std::u16string::npos)
                out += text.substr(escapeAt, escapes * 3);
            else
                out += ch;
            escapeAt += escapes * 3;
        }
    }
    return CFStringMakeOwned(std::move(out));
}

CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef allocator, CFStringRef originalString,
                                                       CFStringRef charactersToLeaveEscaped) {
    return CFURLCreateStringByReplacingPercentEscapesUsingEncoding(allocator, originalString,
                                                                   charactersToLeaveEscaped, kCFStringEncodingUTF8);
}

CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef, CFStringRef originalString,
                                                   CFStringRef charactersToLeaveUnescaped,
                                                   CFStringRef legalURLCharactersToBeEscaped,
                                                   CFStringEncoding encoding) {
    if (originalString == nullptr)
        return nullptr;
    const std::u16string& leave = CFStringChars(charactersToLeaveUnescaped);
    const std::u16string& escape = CFStringChars(legalURLCharactersToBeEscaped);
    static const char digits[] = "0123456789ABCDEF";
    std::u16string out;
    const std::u16string& text = originalString->chars;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool legal = c < 0x80 && IsURLCharacter(char(c)) && c != u'[' && c != u']';
        bool escapeIt = (!legal || escape.find(c) != std::u16string::npos) && leave.find(c) == std::u16string::npos;
        if (!escapeIt) {
            out.push_back(c);
            continue;
        }
        std::u16string ch(1, c);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            ch.push_back(text[++i]);
        CFStringRef one = CFStringMakeOwned(ch);
        CFIndex length = 0;
        UInt8 bytes[16];
        CFIndex converted = CFStringGetBytes(one, CFRangeMake(0, CFIndex(ch.size())), encoding, 0, false, bytes,
                                             sizeof bytes, &length);
        CFRelease(one);
        if (converted != CFIndex(ch.size()))
            return nullptr;
        for (CFIndex k = 0; k < length; ++k) {
            out.push_back(u'%');
            out.push_back(char16_t(digits[bytes[k] >> 4]));
            out.push_back(char16_t(digits[bytes[k] & 15]));
        }
    }
    return CFStringMakeOwned(std::move(out));
}

Boolean CFURLResourceIsReachable(CFURLRef url, CFErrorRef* error) {
    if (error)
        *error = nullptr;
    if (url == nullptr || !url->isFile)
        return false;
    struct stat info {};
    return stat(AbsolutePath(url->path).c_str(), &info) == 0;
}
