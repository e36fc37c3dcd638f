/*
 * Turns an icon name and a pixel size into the path of a PNG file, from the desktop's icon themes
 * or from the application bundle. A theme lookup goes through FindThemeIcon, which loads each
 * theme's index on first need, asks the themes in turn and remembers the answer, misses included.
 * One shared state behind a mutex holds the data folder override, the loaded themes and the
 * answers; the helpers that take it expect the caller to hold the lock. Changing the data folders
 * clears both caches, since their contents came from the old folders. Bundle lookups use none of
 * this state and list the folder anew on each call.
 */
#include "carbon/icons/IconTheme.h"

#include "carbon/icons/IconServicesTesting.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFURL.h"

#include <glib.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace carbon_internal::icons {

namespace {

// In order of preference. A theme that has the name at a poor size still wins over a later one
// with an exact fit, because Lookup falls back to the closest size before the next theme is asked.
const char* const kThemes[] = {"Adwaita", "hicolor"};

// One subfolder listed in a theme's index, with the rule for the sizes it serves. The limits used
// depend on the type: size alone for fixed, the minimum and maximum for scalable, size and
// threshold otherwise.
struct ThemeFolder {
    std::string subfolder;
    int size = 0;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
    enum { kFixed, kScalable, kThreshold } type = kThreshold;

    // With size 32 and threshold 2, a threshold folder serves sides 30 to 34, while a fixed folder
    // serves 32 alone.
    bool Matches(int side) const {
        switch (type) {
        case kFixed: return side == size;
        case kScalable: return side >= minSize && side <= maxSize;
        default: return side >= size - threshold && side <= size + threshold;
        }
    }
    // Pixels between the side and the nearest size served, 0 inside the range. A threshold folder
    // of size 48 and threshold 2 is 64 - 48 - 2 = 14 away from side 64.
    int Distance(int side) const {
        switch (type) {
        case kFixed: return std::abs(size - side);
        case kScalable: return side < minSize ? minSize - side : side > maxSize ? side - maxSize : 0;
        default:
            return side < size - threshold ? size - threshold - side
                   : side > size + threshold ? side - size - threshold
                                             : 0;
        }
    }
};

struct Theme {
    std::vector<std::string> roots; // every data folder's copy of the theme
    std::vector<ThemeFolder> folders;
};

// A themes entry without a value records a theme that could not be loaded, and an empty path in
// found records a name no theme has, so neither is searched for again.
struct State {
    std::mutex mutex;
    std::optional<std::vector<std::string>> dataFolders; // set by tests
    std::map<std::string, std::optional<Theme>> themes;
    std::map<std::pair<std::string, int>, std::string> found;
};

State& Shared() {
    // Allocated once and never freed, so it stays usable while other static objects are being
    // destroyed.
    static State* state = new State;
    return *state;
}

// The user's folder comes before the system ones, which lets a user's copy of an icon win within
// the same theme subfolder. An override replaces the whole list, even when it is empty.
std::vector<std::string> DataFolders(const State& state) {
    if (state.dataFolders) return *state.dataFolders;
    std::vector<std::string> folders{g_get_user_data_dir()};
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir) folders.emplace_back(*dir);
    return folders;
}

int Integer(GKeyFile* index, const std::string& group, const char* key, int fallback) {
    GError* error = nullptr;
    int value = g_key_file_get_integer(index, group.c_str(), key, &error);
    // The error tells a missing or malformed key from a stored 0, as both return 0.
    if (error) {
        g_error_free(error);
        return fallback;
    }
    return value;
}

ThemeFolder ReadFolder(GKeyFile* index, const std::string& group) {
    ThemeFolder folder;
    folder.subfolder = group;
    // Size is read first because it is the default for both limits: a scalable folder with Size=48
    // and no limits serves 48 only.
    folder.size = Integer(index, group, "Size", 0);
    folder.minSize = Integer(index, group, "MinSize", folder.size);
    folder.maxSize = Integer(index, group, "MaxSize", folder.size);
    folder.threshold = Integer(index, group, "Threshold", 2);
    // A missing or unknown type leaves the threshold rule in force.
    if (gchar* type = g_key_file_get_string(index, group.c_str(), "Type", nullptr)) {
        std::string kind = type;
        g_free(type);
        if (kind == "Fixed") folder.type = ThemeFolder::kFixed;
        if (kind == "Scalable") folder.type = ThemeFolder::kScalable;
    }
    return folder;
}

// Gathers the theme's folder from each data folder that has one, but takes the subfolder list from
// the first index.theme that loads. A copy without an index still adds its images; with no
// readable index at all, the theme counts as absent.
std::optional<Theme> LoadTheme(const std::vector<std::string>& dataFolders, const std::string& name) {
    Theme theme;
    GKeyFile* index = nullptr;
    for (const std::string& data : dataFolders) {
        std::string root = data + "/icons/" + name;
        if (!std::filesystem::is_directory(root)) continue;
        theme.roots.push_back(root);
        if (index) continue;
        index = g_key_file_new();
        if (!g_key_file_load_from_file(index, (root + "/index.theme").c_str(), G_KEY_FILE_NONE, nullptr)) {
            g_key_file_free(index);
            index = nullptr;
        }
    }
    if (!index) return std::nullopt;
    // Key files split lists at ';' by default, while theme indexes use commas.
    g_key_file_set_list_separator(index, ',');
    gsize count = 0;
    if (gchar** folders = g_key_file_get_string_list(index, "Icon Theme", "Directories", &count, nullptr)) {
        for (gsize i = 0; i < count; ++i)
            if (*folders[i]) theme.folders.push_back(ReadFolder(index, folders[i]));
        g_strfreev(folders);
    }
    g_key_file_free(index);
    return theme;
}

// Two passes: first the folders whose rule covers the side, in index order, then the file with the
// smallest distance. In both, the subfolder order is the outer loop, so it outranks the order of
// the data folders.
std::string Lookup(const Theme& theme, const std::string& name, int side) {
    auto file = [&](const std::string& root, const ThemeFolder& folder) {
        std::string path = root + "/" + folder.subfolder + "/" + name + ".png";
        std::error_code error;
        return std::filesystem::is_regular_file(path, error) ? path : std::string();
    };
    for (const ThemeFolder& folder : theme.folders)
        if (folder.Matches(side))
            for (const std::string& root : theme.roots)
                if (std::string path = file(root, folder); !path.empty()) return path;
    std::string closest;
    // The strict comparison below keeps the earlier file on a tie: for side 40, fixed folders of
    // 32 and 48 are both 8 away and the one listed first wins.
    int distance = INT_MAX;
    for (const ThemeFolder& folder : theme.folders)
        for (const std::string& root : theme.roots)
            if (std::string path = file(root, folder); !path.empty() && folder.Distance(side) < distance) {
                distance = folder.Distance(side);
                closest = path;
            }
    return closest;
}

std::string BundleIconFolder() {
    CFURLRef resources = CFBundleCopyResourcesDirectoryURL(CFBundleGetMainBundle());
    if (!resources) return {};
    UInt8 folder[4096];
    Boolean ok = CFURLGetFileSystemRepresentation(resources, true, folder, sizeof folder);
    // The Copy call gave us a reference, so it is released on success and failure alike once the
    // path is out.
    CFRelease(resources);
    return ok ? std::string(reinterpret_cast<const char*>(folder)) + "/icons" : std::string();
}

} // namespace

std::string FindThemeIcon(const std::string& name, int side) {
    State& state = Shared();
    // Held through the disk reads as well, so two threads cannot load the same theme or fill the
    // maps at once.
    std::lock_guard<std::mutex> lock(state.mutex);
    auto key = std::make_pair(name, side);
    if (auto it = state.found.find(key); it != state.found.end()) return it->second;
    std::string path;
    for (const char* themeName : kThemes) {
        auto it = state.themes.find(themeName);
        // Each theme is read once and then served from the map until the data folders are changed.
        if (it == state.themes.end()) it = state.themes.emplace(themeName, LoadTheme(DataFolders(state), themeName)).first;
        if (it->second) path = Lookup(*it->second, name, side);
        if (!path.empty()) break;
    }
    state.found[key] = path;
    return path;
}

std::vector<std::string> FindBundleIcons(const std::string& name) {
    // The folder is worked out on the first call and kept. If it is empty or unreadable, the error
    // code form of the iterator yields no entries instead of throwing.
    static const std::string folder = BundleIconFolder();
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string file = entry.path().filename().string();
        // The 5 stands for the dash and ".png", so at least one digit must remain. For
        // "7001-16.png" the length 11 exceeds 4 + 5, and the first non-digit after the dash is at
        // 7 = 11 - 4. "7001-16x.png" fails, its first non-digit being at 7 and not 8.
        if (file.size() > name.size() + 5 && file.compare(0, name.size() + 1, name + "-") == 0 &&
            file.ends_with(".png") && file.find_first_not_of("0123456789", name.size() + 1) == file.size() - 4)
            paths.push_back(entry.path().string());
    }
    return paths;
}

} // namespace carbon_internal::icons

using namespace carbon_internal::icons;

void IconServicesTestingSetDataFolders(const std::vector<std::string>& folders) {
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    // An empty list still counts as an override, so no theme is found and the XDG folders are not
    // consulted.
    state.dataFolders = folders;
    state.themes.clear();
    state.found.clear();
}

void IconServicesTestingUseXDGDataFolders() {
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Without an override, DataFolders asks GLib again at the next theme load.
    state.dataFolders.reset();
    state.themes.clear();
    state.found.clear();
}
