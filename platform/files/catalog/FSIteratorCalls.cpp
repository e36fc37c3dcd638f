// Folder listings: the items of one folder, in the order the file system
// keeps them, without the AppleDouble partners of items that are there.
#include "files/catalog/FSCatalog.h"
#include "files/catalog/FSCatalogInfoReader.h"
#include "files/FSPosixStatus.h"
#include "files/Files.h"

#include <cerrno>
#include <dirent.h>

struct OpaqueFSIterator {
    FSItem folder;
    DIR* dir = nullptr;
};

OSErr FSOpenIterator(const FSRef* container, UInt32 iteratorFlags, FSIterator* iterator) {
    if (!iterator) return paramErr;
    *iterator = nullptr;
    if (iteratorFlags & kFSIterateSubtree) return errFSIteratorNotSupported;
    if (iteratorFlags != kFSIterateFlat) return errFSBadIteratorFlags;
    auto* it = new OpaqueFSIterator;
    OSErr err = FSCatalog::ResolveFolder(container, it->folder);
    if (!err) {
        it->dir = opendir(it->folder.path.c_str());
        if (!it->dir) err = FSStatusFromErrno(errno);
    }
    if (err) {
        delete it;
        return err;
    }
    *iterator = it;
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator) {
    if (!iterator) return errFSIteratorNotFound;
    closedir(iterator->dir);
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
    while (count < maximumObjects) {
        errno = 0;
        dirent* entry = readdir(iterator->dir);
        if (!entry) {
            if (actualObjects) *actualObjects = count;
            return errno ? FSStatusFromErrno(errno) : errFSNoMoreItems;
        }
        if (!FSCatalogInfoReader::IsListed(dirfd(iterator->dir), entry->d_name)) continue;
        FSItem item;
        std::string name = entry->d_name;
        OSErr err = FSCatalog::ExactChild(iterator->folder, name, item);
        if (err == fnfErr) continue; // gone since the folder was read
        if (!err && catalogInfos) err = FSCatalogInfoReader::Fill(item, whichInfo, catalogInfos[count]);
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
