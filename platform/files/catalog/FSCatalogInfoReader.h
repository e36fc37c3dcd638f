// Fills the catalog information of an item from the disk: what statx says,
// the Finder information and resource fork of its AppleDouble partner, and
// the open forks of the process.
#pragma once

#include "files/catalog/FSItem.h"
#include "files/Files.h"

class FSCatalogInfoReader {
public:
    static OSErr Fill(const FSItem& item, FSCatalogInfoBitmap whichInfo, FSCatalogInfo& info);
    static void Name(const FSItem& item, HFSUniStr255& name);
    static void Spec(const FSItem& item, FSSpec& spec);
    static UTCDateTime DateOf(const FSStat::Time& time);
    static FSStat::Time TimeOf(const UTCDateTime& date);
    // The items of a folder as listings show them: not ".", "..", nor the
    // AppleDouble partner of an item that is there.
    static bool IsListed(int folderFd, const char* name);

private:
    static OSErr FillFinderInfo(const FSItem& item, FSCatalogInfo& info);
    static UInt32 Valence(const FSItem& folder);
};
