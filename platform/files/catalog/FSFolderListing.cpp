/*
 * Reads a directory in one pass, then sorts its names into items and the AppleDouble partners that
 * belong to one of them. Read replaces both members, and HasPartner answers from the set the last
 * Read left.
 */
#include "files/catalog/FSFolderListing.h"

#include "files/forks/FSAppleDouble.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string_view>

int FSFolderListing::Read(const std::string& folderPath) {
    fItems.clear();
    fPartnerNames.clear();
    DIR* dir = opendir(folderPath.c_str());
    if (!dir) return errno;
    std::vector<std::string> names;
    bool partnerNames = false;
    int err = 0;
    for (;;) {
        // readdir returns null both at the end and on failure; errno, cleared before each call,
        // tells the two apart.
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            err = errno;
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        partnerNames = partnerNames || FSAppleDouble::IsPartnerName(name);
        names.push_back(std::move(name));
    }
    closedir(dir);
    if (err) return err;
    if (!partnerNames) {
        fItems = std::move(names);
        return 0;
    }
    // A partner is known only once the whole folder was read: it may come
    // before or after its item.
    std::vector<std::string_view> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<bool> partner(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        if (!FSAppleDouble::IsPartnerName(names[i])) continue;
        std::string_view item = std::string_view(names[i]).substr(2);
        // With "a" and "._a" in the folder, "._a" is dropped from the items and "a" goes into the
        // set. A "._b" without "b" stays an item. The sorted views point into names, so no name
        // may be moved out before this loop is done.
        partner[i] = std::binary_search(sorted.begin(), sorted.end(), item);
        if (partner[i]) fPartnerNames.insert(std::string(item));
    }
    fItems.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        if (!partner[i]) fItems.push_back(std::move(names[i]));
    return 0;
}

bool FSFolderListing::HasPartner(const std::string& name) const {
    return !fPartnerNames.empty() && fPartnerNames.count(name) != 0;
}
