// What every directory of a tree offers the HFS catalog builder: the names,
// kinds, catalog IDs and details of its entries by index (0: itself).
#pragma once

#include "base/MacTypes.h"
#include "src/builders/hfs/tDirItemInfo.h"

struct HFSUniStr255;
class TCFString;

class CDir {
public:
    virtual ~CDir() = default;

    virtual OSErr GetMacName(HFSUniStr255& name, long index, unsigned long* encoding) = 0;
    virtual OSErr GetMacName(TCFString& name, long index) = 0;
    // The text encoding the name was read in, as the first form gives it.
    virtual OSErr GetNameEncoding(long index, unsigned long& encoding);
    virtual bool IsDirectory(long index) = 0;
    virtual UInt32 GetParentCatalogID(long index) = 0;
    virtual UInt32 GetCatalogID(long index) = 0;
    virtual OSErr GetDirItemInfo(long index, tDirItemInfo& info) = 0;
};
