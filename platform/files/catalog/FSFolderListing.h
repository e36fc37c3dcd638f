// The names in one folder, read with one pass over the directory: the items
// as listings show them (not ".", "..", nor the AppleDouble partner of an
// item that is there) and which of them have a partner, so that nobody has
// to probe the disk for "._name" item by item.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

class FSFolderListing {
public:
    // 0, or the errno of the failed open or read.
    int Read(const std::string& folderPath);

    const std::vector<std::string>& Items() const { return fItems; }
    // Whether "._name" was in the folder when it was read.
    bool HasPartner(const std::string& name) const;

private:
    std::vector<std::string> fItems;
    std::unordered_set<std::string> fPartnerNames; // without the "._"
};
