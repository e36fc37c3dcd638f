#include "files/catalog/FSClassicLookup.h"

#include "files/catalog/FSCatalog.h"
#include "files/catalog/FSCatalogInfoReader.h"
#include "files/catalog/FSNameCodec.h"
#include "files/catalog/FSTreePass.h"

#include <cerrno>
#include <cstring>

OSErr FSClassicLookup::Folder(SInt16 vRefNum, long dirID, FSItem& folder) {
    SInt16 volume = FSCatalog::VolumeOrDefault(vRefNum);
    UInt32 id = dirID == 0 ? 2 : UInt32(dirID);
    OSErr err = FSCatalog::ResolveID(volume, id, folder);
    if (err == nsvErr) return nsvErr;
    if (err || !folder.st.IsDirectory()) return dirNFErr;
    return noErr;
}

OSErr FSClassicLookup::Item(SInt16 vRefNum, long dirID, const unsigned char* name, FSItem& folder,
                            FSItem& item) {
    if (dirID == long(fsRtParID)) return Root(vRefNum, name, folder, item);
    if (name && name[0] != 0 && ShortForm(vRefNum, dirID, name, folder, item)) return noErr;
    if (OSErr err = Folder(vRefNum, dirID, folder)) return err;
    if (!name || name[0] == 0) {
        item = folder;
        return noErr;
    }
    OSErr err = FSCatalog::LookupChild(folder, FSNameCodec::FromMacRoman(name), item);
    if (err != fnfErr && err != bdNamErr) return err;
    UInt32 shortID = FSNameCodec::ShortNameNodeID(name);
    if (shortID != 0 && FSCatalog::ResolveID(folder.volume.vRefNum, shortID, item) == noErr &&
        item.parentID == folder.nodeID && !item.IsRoot())
        return noErr;
    return fnfErr;
}

// A short form found through its node id: the item, verified on disk, shows
// that its folder is there, so only the name as spelled needs a look, and
// only to make sure that no item really has that name (which would win).
// False sends the caller the long way: an id that is not in that folder, a
// volume that ignores case, or a real item of that name.
bool FSClassicLookup::ShortForm(SInt16 vRefNum, long dirID, const unsigned char* name, FSItem& folder,
                                FSItem& item) {
    UInt32 shortID = FSNameCodec::ShortNameNodeID(name);
    if (shortID == 0) return false;
    UInt32 folderID = dirID == 0 ? 2 : UInt32(dirID);
    FSItem found;
    if (FSCatalog::ResolveID(FSCatalog::VolumeOrDefault(vRefNum), shortID, found) != noErr) return false;
    if (found.parentID != folderID || found.IsRoot() || found.volume.caseInsensitive) return false;
    std::string literal = FSNameCodec::FromMacRoman(name);
    if (FSNameCodec::CheckNewName(literal) == noErr) {
        std::string folderPath = found.path.substr(0, found.path.size() - found.name.size());
        FSStat st;
        if (!FSTreePass::Lacks(folderPath, literal) && FSStat::Of(folderPath + literal, false, st) != ENOENT)
            return false;
    }
    folder = FSItem();
    folder.volume = found.volume;
    folder.nodeID = folderID;
    item = found;
    return true;
}

// The root folder is the item of the parent of roots named by the volume's
// name (as its FSSpec spells it).
OSErr FSClassicLookup::Root(SInt16 vRefNum, const unsigned char* name, FSItem& folder, FSItem& item) {
    if (OSErr err = FSCatalog::VolumeRoot(FSCatalog::VolumeOrDefault(vRefNum), folder)) return err;
    FSSpec rootSpec;
    FSCatalogInfoReader::Spec(folder, rootSpec);
    bool named = !name || name[0] == 0 ||
                 std::memcmp(name, rootSpec.name, size_t(rootSpec.name[0]) + 1) == 0 ||
                 FSNameCodec::FromMacRoman(name) == folder.volume.name;
    if (!named) return nsvErr;
    item = folder;
    return noErr;
}
