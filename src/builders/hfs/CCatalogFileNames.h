// The names the items of a catalog being built are stored under. The tree's
// Mac names come from other file systems: two may differ only in case (one
// catalog key for two items), hold ':' (the Mac path separator), characters
// with no Mac Roman byte, or units that are no characters at all. Each item
// gets a name of its own here, once, unique in its folder under the
// catalog's own comparison; records, their order and the placement of forks
// all look it up by catalog node ID, so they agree on which item is which.
#pragma once

#include "base/MacTypes.h"
#include "corefoundation/CFString.h"
#include "src/foundation/text/TCFString.h"
#include "files/Files.h"

#include <string>
#include <string_view>
#include <vector>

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
    std::u16string_view HFSPlusName(UInt32 id) const { return Units(Find(id)); }
    void GetHFSName(UInt32 id, unsigned char* out) const;
    unsigned long GetEncoding(UInt32 id) const;

private:
    // A tree of many small files holds a name an item: the names lie packed
    // in blocks that never move, found through a table sorted by ID, rather
    // than a string and a map node each. HFS bytes are kept one to a unit.
    // An HFS Plus name stored as the item's own Mac name is that string,
    // held in fShared, and takes no units.
    struct Entry {
        UInt32 id;
        UInt32 block;
        UInt16 start;
        UInt16 length;
        UInt32 encoding;
        CFStringRef shared;
    };
    static constexpr size_t kBlockUnits = 32768;
    static_assert(kBlockUnits <= 0x10000, "a name's start in its block is kept in 16 bits");

    // An item to be named: the folder it lies in and its place in the list.
    struct Listed {
        UInt32 parent;
        UInt32 id;
        long index;
    };

    static std::vector<Listed> ListByFolder(const CLeafNodeList& list);
    void NameFolder(const CLeafNodeList& list, const Listed* items, size_t count, bool hfsPlus);
    template <typename Text> void Keep(UInt32 id, const Text& name, unsigned long encoding);
    void Share(UInt32 id, const TCFString& macName, size_t length, unsigned long encoding);
    const Entry& Find(UInt32 id) const;
    std::u16string_view Units(const Entry& entry) const;

    std::vector<Entry> fEntries;
    std::vector<std::u16string> fBlocks;
    std::vector<TCFString> fShared;
};
