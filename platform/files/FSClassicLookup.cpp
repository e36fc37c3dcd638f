#include "files/FSClassicLookup.h"

#include "files/FSCatalog.h"
#include "files/FSNameCodec.h"

OSErr FSClassicLookup::Folder(SInt16 vRefNum, long dirID, FSItem& folder) {
    SInt16 volume = FSCatalog::VolumeOrDefault(vRefNum);
    UInt32 id = dirID == 0 ? 2 : UInt32(dirID);
    OSErr err = FSCatalog::ResolveID(volume, id, folder);
    if (err == nsvErr)
        return nsvErr;
    if (err || !folder.st.IsDirectory())
        return dirNFErr;
    return noErr;
}

OSErr FSClassicLookup::Item(SInt16 vRefNum, long dirID, const unsigned char* name, FSItem& folder, FSItem& item) {
    if (OSErr err = Folder(vRefNum, dirID, folder))
        return err;
    if (!name || name[0] == 0) {
        item = folder;
        return noErr;
    }
    OSErr err = FSCatalog::LookupChild(folder, FSNameCodec::FromMacRoman(name), item);
    if (err != fnfErr && err != bdNamErr)
        return err;
    UInt32 shortID = FSNameCodec::ShortNameNodeID(name);
    if (shortID != 0 && FSCatalog::ResolveID(folder.volume.vRefNum, shortID, item) == noErr &&
        item.parentID == folder.nodeID && !item.IsRoot())
        return noErr;
    return fnfErr;
}
