// Finding items: from an FSRef, from a folder and a name, or from a path.
// Every answer is checked against the disk, so a reference to an item that
// was deleted or replaced behind the File Manager's back gives fnfErr rather
// than another item.
#pragma once

#include "files/catalog/FSItem.h"
#include "files/Files.h"

#include <string>

class FSCatalog {
public:
    static void MakeRef(SInt16 vRefNum, UInt32 nodeID, FSRef& ref);
    static void MakeRef(const FSItem& item, FSRef& ref) { MakeRef(item.volume.vRefNum, item.nodeID, ref); }
    // errFSBadFSRef for a null or malformed reference, nsvErr when its volume
    // is gone, fnfErr when its item is. A folder mounted over, or a volume
    // mounted again at its place, leads to the item now at the same path.
    static OSErr Resolve(const FSRef* ref, FSItem& item);
    static OSErr ResolveID(SInt16 vRefNum, UInt32 nodeID, FSItem& item);
    // Where a reference's item was last seen, without a look at the disk:
    // item.st holds only its device and inode. For callers that open the item
    // and then check with IsItem that they opened that one.
    static bool Locate(const FSRef* ref, FSItem& item, UInt64& birth);
    static bool IsItem(const FSItem& located, UInt64 birth, const FSStat& st);
    // As Resolve, errFSNotAFolder (or dirNFErr for classic callers) when the
    // item is not a folder.
    static OSErr ResolveFolder(const FSRef* ref, FSItem& folder);
    static OSErr VolumeRoot(SInt16 vRefNum, FSItem& root);

    // The item called name in the folder; on a case-insensitive volume any
    // spelling finds it, and item.name is the name as stored. fnfErr when
    // there is none.
    static OSErr LookupChild(const FSItem& folder, const std::string& name, FSItem& item);
    // The item whose name in the folder is exactly name (as a listing gives it).
    static OSErr ExactChild(const FSItem& folder, const std::string& name, FSItem& item) {
        return Child(folder, name, folder.ChildPath(name), item);
    }
    // As ExactChild, from a look at the item made earlier: statErr is the
    // errno of that look, st what it saw.
    static OSErr LookedChild(const FSItem& folder, const std::string& name, int statErr, const FSStat& st,
                             FSItem& item);
    // The item at an absolute or relative path.
    static OSErr FromPath(const std::string& path, bool followLeaf, FSItem& item);

    // vRefNum 0 stands for the system volume.
    static SInt16 VolumeOrDefault(SInt16 vRefNum);

private:
    static OSErr Remounted(SInt16 vRefNum, UInt32 nodeID, FSItem& item);
    static OSErr Child(const FSItem& folder, const std::string& name, const std::string& path, FSItem& item);
    // As Child, with the item's statx already made.
    static OSErr StatedChild(const FSItem& folder, const std::string& name, const std::string& path,
                             const FSStat& st, FSItem& item);
    static OSErr StoredName(const FSItem& folder, const std::string& name, const FSStat& st,
                            std::string& stored, bool& found);
};
