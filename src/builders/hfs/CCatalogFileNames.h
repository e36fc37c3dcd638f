// The names the items of a catalog being built are stored under. The tree's
// Mac names come from other file systems: two may differ only in case (one
// catalog key for two items), hold ':' (the Mac path separator), characters
// with no Mac Roman byte, or units that are no characters at all. Each item
// gets a name of its own here, once, unique in its folder under the
// catalog's own comparison; records, their order and the placement of forks
// all look it up by catalog node ID, so they agree on which item is which.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"

#include <string>
#include <unordered_map>

class CLeafNodeList;

class CCatalogFileNames {
public:
    // Names the item of every record of the list, folder by folder; earlier
    // items keep their names, later ones that clash get a number.
    CCatalogFileNames(const CLeafNodeList& list, bool hfsPlus);

    // The stored name of an item: HFS Plus units or HFS Mac Roman bytes
    // (length-prefixed, at most 31). An ID that was not named fails.
    void GetHFSPlusName(UInt32 id, HFSUniStr255& out) const;
    // The same, in place: for comparing without a copy.
    const std::u16string& HFSPlusName(UInt32 id) const { return Find(id).units; }
    void GetHFSName(UInt32 id, unsigned char* out) const;
    unsigned long GetEncoding(UInt32 id) const;

private:
    struct Name {
        std::u16string units; // HFS Plus
        std::string bytes;    // HFS
        unsigned long encoding;
    };
    const Name& Find(UInt32 id) const;

    std::unordered_map<UInt32, Name> fNames;
};
