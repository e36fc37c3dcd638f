// Folder listings: the items of one folder, in the order the file system
// keeps them, without the AppleDouble partners of items that are there.
#include "files/catalog/FSCatalog.h"
#include "files/catalog/FSCatalogInfoReader.h"
#include "files/catalog/FSFolderListing.h"
#include "files/catalog/FSTreeReadAhead.h"
#include "files/FSPosixStatus.h"
#include "files/Files.h"

struct OpaqueFSIterator {
    FSItem folder;
    FSFolderListing listing;
    std::vector<FSTreeReadAhead::Look> looks; // one an item when the folder was read ahead
    size_t next = 0;
};

OSErr FSOpenIterator(const FSRef* container, UInt32 iteratorFlags, FSIterator* iterator) {
    if (!iterator) return paramErr;
    *iterator = nullptr;
    if (iteratorFlags & kFSIterateSubtree) return errFSIteratorNotSupported;
    if (iteratorFlags != kFSIterateFlat) return errFSBadIteratorFlags;
    auto* it = new OpaqueFSIterator;
    OSErr err = FSCatalog::ResolveFolder(container, it->folder);
    FSTreeReadAhead* ahead = FSTreeReadAhead::Current();
    if (!err && !(ahead && ahead->Take(it->folder, it->listing, it->looks)))
        if (int readErr = it->listing.Read(it->folder.path)) err = FSStatusFromErrno(readErr);
    if (err) {
        delete it;
        return err;
    }
    *iterator = it;
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator) {
    if (!iterator) return errFSIteratorNotFound;
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specs, HFSUniStr255* names) {
    if (actualObjects) *actualObjects = 0;
    if (containerChanged) *containerChanged = false;
    if (!iterator) return errFSIteratorNotFound;
    if (maximumObjects == 0) return errFSBadItemCount;
    ItemCount count = 0;
    const std::vector<std::string>& listed = iterator->listing.Items();
    while (count < maximumObjects) {
        if (iterator->next >= listed.size()) {
            if (actualObjects) *actualObjects = count;
            return errFSNoMoreItems;
        }
        const size_t index = iterator->next++;
        const std::string& name = listed[index];
        const FSTreeReadAhead::Look* look = iterator->looks.empty() ? nullptr : &iterator->looks[index];
        FSItem item;
        OSErr err = look ? FSCatalog::LookedChild(iterator->folder, name, look->err, look->st, item)
                         : FSCatalog::ExactChild(iterator->folder, name, item);
        if (err == fnfErr) continue; // gone since the folder was read
        // The listing tells which items have an AppleDouble partner; a folder
        // read ahead has its count already.
        const bool counted = look && item.st.IsDirectory();
        if (!err && catalogInfos)
            err = FSCatalogInfoReader::Fill(item, counted ? whichInfo & ~kFSCatInfoValence : whichInfo,
                                            catalogInfos[count], iterator->listing.HasPartner(name));
        if (!err && catalogInfos && counted && (whichInfo & kFSCatInfoValence))
            catalogInfos[count].valence = look->valence;
        // An item that is there but cannot be read is no end of the folder:
        // the items before it stay counted, and the next call goes on after it.
        if (err) {
            if (actualObjects) *actualObjects = count;
            return err;
        }
        if (refs) FSCatalog::MakeRef(item, refs[count]);
        if (specs) FSCatalogInfoReader::Spec(item, specs[count]);
        if (names) FSCatalogInfoReader::Name(item, names[count]);
        ++count;
    }
    if (actualObjects) *actualObjects = count;
    return noErr;
}
