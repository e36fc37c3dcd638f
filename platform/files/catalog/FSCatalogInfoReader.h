// Fills the catalog information of an item from the disk: what statx says,
// the Finder information and resource fork of its AppleDouble partner, and
// the open forks of the process.
#pragma once

#include "files/catalog/FSItem.h"
#include "files/Files.h"

class FSCatalogInfoReader {
public:
    // hasPartner false: the caller knows the item has no AppleDouble partner
    // (from a listing of its folder), so none is looked for.
    static OSErr Fill(const FSItem& item, FSCatalogInfoBitmap whichInfo, FSCatalogInfo& info,
                      bool hasPartner = true);
    static void Name(const FSItem& item, HFSUniStr255& name);
    static void Spec(const FSItem& item, FSSpec& spec);
    static UTCDateTime DateOf(const FSStat::Time& time);
    static FSStat::Time TimeOf(const UTCDateTime& date);

private:
    static OSErr FillFinderInfo(const FSItem& item, FSCatalogInfo& info, bool hasPartner);
    static UInt32 Valence(const FSItem& folder);
};
