// Finding items the classic way: a volume, a folder id and a Mac Roman name
// of at most 31 bytes, or the short form "prefix#ID.ext" the File Manager
// gives to items whose names do not fit.
#pragma once

#include "files/catalog/FSItem.h"

class FSClassicLookup {
public:
    // The folder (vRefNum, dirID); vRefNum 0 is the system volume, dirID 0 its
    // root. dirNFErr when there is no such folder, nsvErr without the volume.
    static OSErr Folder(SInt16 vRefNum, long dirID, FSItem& folder);
    // The item called name in that folder; an empty or null name is the
    // folder itself. fnfErr when only the folder exists. In the parent of
    // roots (1) the volume's name names its root folder. An item found by
    // its short form leaves only the volume and id of folder filled in.
    static OSErr Item(SInt16 vRefNum, long dirID, const unsigned char* name, FSItem& folder, FSItem& item);

private:
    static bool ShortForm(SInt16 vRefNum, long dirID, const unsigned char* name, FSItem& folder,
                          FSItem& item);
    static OSErr Root(SInt16 vRefNum, const unsigned char* name, FSItem& folder, FSItem& item);
};
