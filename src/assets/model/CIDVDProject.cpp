/*
 * Finds the property list inside a project bundle, parses it once in the constructor and answers
 * asset queries from the dictionary kept until destruction. A bundle that fails any check leaves
 * that dictionary null, and the lookups pass null along, so such a project simply reports no
 * assets. GetProjectDictionary and ImportXMLFile hand their caller a reference to release, whereas
 * the nested lookups return borrowed values that live only as long as the project dictionary.
 */
#include "src/assets/model/CIDVDProject.h"

#include "corefoundation/CFData.h"
#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFString.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Null in gives null out, so calls can be nested without a check at each level. A value of another
// type also counts as absent, which keeps the cast valid. The result is borrowed and must not be
// released.
CFDictionaryRef DictionaryUnder(CFDictionaryRef in, const char* key) {
    if (!in) return nullptr;
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    const void* value = CFDictionaryGetValue(in, name);
    CFRelease(name);
    return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : nullptr;
}

CFStringRef StringUnder(CFDictionaryRef in, const char* key) {
    if (!in) return nullptr;
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    const void* value = CFDictionaryGetValue(in, name);
    CFRelease(name);
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

bool IsFolderNamed(const TFSSpec& parent, const char* name, TFSSpec& item) {
    // The item is overwritten even when the answer is false.
    item = TFSSpec((parent.GetPosixPath() + "/" + name).c_str());
    return item.Exists() && item.IsFolder();
}

// Projects write file URLs unescaped as often as escaped; both become
// the path they name.
std::string PathOf(const std::string& text) {
    const std::string scheme = "file://";
    // Text without the scheme is taken as a plain path and returned unchanged, percent signs
    // included.
    if (text.compare(0, scheme.size(), scheme) != 0) return text;
    std::string path;
    std::string rest = text.substr(scheme.size());
    if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path += char(std::strtol(rest.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

} // namespace

CIDVDProject::CIDVDProject(const TFSSpec& bundle) : fBundle(bundle), fProject(GetProjectDictionary(bundle)) {}

CIDVDProject::~CIDVDProject() {
    if (fProject) CFRelease(fProject);
}

bool CIDVDProject::IsValidIDVDProject(const TFSSpec& bundle) {
    // The dictionary is fetched only to see whether it parses, and being owned here it has to be
    // released again.
    CFDictionaryRef project = GetProjectDictionary(bundle);
    if (!project) return false;
    CFRelease(project);
    return true;
}

bool CIDVDProject::GetProjectResourceSpec(const TFSSpec& bundle, const TCFString& name, TFSSpec& item, bool folder) {
    TFSSpec contents, resources;
    if (!bundle.Exists() || !bundle.IsFolder()) return false;
    if (!IsFolderNamed(bundle, "Contents", contents) || !IsFolderNamed(contents, "Resources", resources)) return false;
    // UTF-8 takes at most four bytes a character, and one more holds the terminating zero.
    std::vector<char> text(size_t(name.Length()) * 4 + 1);
    name.UTF8(long(text.size()), text.data());
    TFSSpec found((resources.GetPosixPath() + "/" + text.data()).c_str());
    if (!found.Exists() || found.IsFolder() != folder) return false;
    // Assigned only once the item exists and is of the wanted kind, so a failed call leaves the
    // caller's item untouched.
    item = found;
    return true;
}

CFDictionaryRef CIDVDProject::GetProjectDictionary(const TFSSpec& bundle) {
    TFSSpec item;
    if (!GetProjectResourceSpec(bundle, TCFString("ProjectData"), item, false)) return nullptr;
    return ImportXMLFile(item);
}

// Files outside the sizes a project description has are not read at all.
CFDictionaryRef CIDVDProject::ImportXMLFile(const TFSSpec& file) {
    const SInt64 length = UFSSpec::GetLength(file, false).Value();
    // Checked before the buffer is allocated; both limits themselves are accepted.
    if (length < kShortestData || length > kLongestData) return nullptr;
    std::vector<UInt8> bytes(size_t(length), 0);
    std::ifstream in(file.GetPosixPath(), std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(length))) return nullptr;
    CFDataRef data = CFDataCreate(nullptr, bytes.data(), CFIndex(length));
    if (!data) return nullptr;
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    // Ownership of the parsed list passes to the caller here; a root of another type is released
    // below instead.
    if (list && CFGetTypeID(list) == CFDictionaryGetTypeID()) return static_cast<CFDictionaryRef>(list);
    if (list) CFRelease(list);
    return nullptr;
}

CFDictionaryRef CIDVDProject::GetAssetFolderBaseChildren() const {
    return DictionaryUnder(DictionaryUnder(DictionaryUnder(fProject, "Asset folder"), "Base info"), "Children");
}

long CIDVDProject::GetChildCount(CFDictionaryRef children) {
    // The count is stored as a string, not a number. A missing, overlong or non-numeric one gives
    // 0.
    CFStringRef count = StringUnder(children, "Count");
    char text[257] = {};
    if (!count || !CFStringGetCString(count, text, sizeof text, kCFStringEncodingASCII)) return 0;
    int n = 0;
    return std::sscanf(text, "%d", &n) == 1 ? n : 0;
}

CFDictionaryRef CIDVDProject::GetIndChild(CFDictionaryRef children, long n) {
    char key[24];
    // Children are filed under their decimal number, so child 12 has the key "12".
    std::snprintf(key, sizeof key, "%ld", n);
    return DictionaryUnder(children, key);
}

long CIDVDProject::NumAssets() const { return GetChildCount(GetAssetFolderBaseChildren()); }

bool CIDVDProject::GetNthAssetPath(long n, std::string& path) const {
    CFDictionaryRef children = GetAssetFolderBaseChildren();
    // Assets count from 1, and the upper bound is the count the project itself states.
    if (!children || n < 1 || n > GetChildCount(children)) return false;
    CFStringRef name = StringUnder(GetIndChild(children, n), "Asset filename");
    char text[1024];
    // A name that does not fit the buffer with its terminator fails rather than being cut short.
    if (!name || !CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8)) return false;
    path = PathOf(text);
    return true;
}

// A location whose folders do not exist cannot be named as an item.
bool CIDVDProject::GetNthAssetLocation(long n, TFSSpec& location) const {
    std::string path;
    if (!GetNthAssetPath(n, path)) return false;
    try {
        location = TFSSpec(path.c_str());
    } catch (const LException&) {
        return false;
    }
    return true;
}
