#include "files/catalog/FSFolderListing.h"

#include "files/forks/FSAppleDouble.h"

#include <cerrno>
#include <dirent.h>

int FSFolderListing::Read(const std::string& folderPath) {
    fItems.clear();
    fPartnerNames.clear();
    DIR* dir = opendir(folderPath.c_str());
    if (!dir) return errno;
    std::vector<std::string> names;
    std::unordered_set<std::string> present;
    int err = 0;
    for (;;) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            err = errno;
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        present.insert(name);
        names.push_back(std::move(name));
    }
    closedir(dir);
    if (err) return err;
    // A partner is known only once the whole folder was read: it may come
    // before or after its item.
    fItems.reserve(names.size());
    for (std::string& name : names) {
        if (FSAppleDouble::IsPartnerName(name) && present.count(name.substr(2))) {
            fPartnerNames.insert(name.substr(2));
            continue;
        }
        fItems.push_back(std::move(name));
    }
    return 0;
}

bool FSFolderListing::HasPartner(const std::string& name) const {
    return fPartnerNames.count(name) != 0;
}
