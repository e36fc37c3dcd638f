/*
 * Turns references, folder and name pairs, and paths into items. A reference holds a volume number
 * and a node ID; the registry supplies the names leading to that ID and the device, inode and
 * birth time last seen, and the volume table supplies the mount point. ResolveID joins these into
 * a path and compares what lies there with the record. Lookups from a folder end in StatedChild,
 * which registers what it found and so gives it the ID later references carry; FromPath repeats
 * that step for each name below a volume's root.
 */
#include "files/catalog/FSCatalog.h"

#include "base/Endian.h"
#include "files/catalog/FSCaseFolding.h"
#include "files/catalog/FSNameCodec.h"
#include "files/catalog/FSNodeRegistry.h"
#include "files/FSPosixStatus.h"
#include "files/volumes/FSVolumeTable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr UInt32 kRefMagic = 'KvFR';
constexpr int kMaxDepth = 2048;

OSErr MissingItem(int err) {
    // A parent that turned into a file (ENOTDIR) or a loop of links (ELOOP) leaves no item at the
    // path, just as ENOENT does.
    return err == ENOENT || err == ENOTDIR || err == ELOOP ? fnfErr : FSStatusFromErrno(err);
}

// Whether an item lies on the volume's mount rather than on one above or
// below it.
bool OnVolume(const FSVolume& volume, const FSStat& st) {
    // Mount IDs tell two mounts of one device apart, as with bind mounts; the device number serves
    // where no mount ID is known.
    return st.hasMountID ? st.mountID == volume.mountID : st.dev == volume.dev;
}

bool CrossesMount(const FSItem& folder, const FSStat& st) {
    if (!st.IsDirectory()) return false;
    return st.hasMountID ? st.mountID != folder.volume.mountID : st.dev != folder.volume.dev;
}

std::string RealPath(const std::string& path, int& err) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer)) {
        err = errno;
        return std::string();
    }
    err = 0;
    return buffer;
}

std::string AbsolutePath(const std::string& path) {
    if (path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    return std::string(cwd) + "/" + path;
}

// The path with its symbolic links resolved, the last one only when asked.
OSErr CanonicalPath(const std::string& path, bool followLeaf, std::string& canonical) {
    std::string absolute = AbsolutePath(path);
    if (absolute.empty()) return ioErr;
    // A trailing slash asks for the folder behind a link, so the last link is then followed even
    // without followLeaf. This must be noted before the loop strips the slashes.
    bool trailingSlash = absolute.size() > 1 && absolute.back() == '/';
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    size_t slash = absolute.rfind('/');
    std::string base = absolute.substr(slash + 1);
    int err = 0;
    // The root, "." and ".." have no leaf name to keep, so the whole path has to be resolved.
    if (followLeaf || trailingSlash || base.empty() || base == "." || base == "..") {
        canonical = RealPath(absolute, err);
    } else {
        // For /a/b/link the folder /a/b is resolved and link is appended as it stands. Whether the
        // leaf exists is not checked here; FromPath finds out with its own stat.
        std::string folder = RealPath(slash == 0 ? std::string("/") : absolute.substr(0, slash), err);
        canonical = folder == "/" ? "/" + base : folder + "/" + base;
    }
    return err ? MissingItem(err) : noErr;
}

} // namespace

void FSCatalog::MakeRef(SInt16 vRefNum, UInt32 nodeID, FSRef& ref) {
    // The unused bytes are zeroed, so two references with the same volume and node ID are equal
    // byte for byte.
    std::memset(&ref, 0, sizeof ref);
    WriteBE32(ref.hidden, kRefMagic);
    WriteBE16(ref.hidden + 4, UInt16(vRefNum));
    WriteBE32(ref.hidden + 6, nodeID);
}

OSErr FSCatalog::Resolve(const FSRef* ref, FSItem& item) {
    if (!ref || ReadBE32(ref->hidden) != kRefMagic) return errFSBadFSRef;
    UInt32 nodeID = ReadBE32(ref->hidden + 6);
    if (nodeID < FSNodeRegistry::kRootID) return errFSBadFSRef;
    return ResolveID(SInt16(ReadBE16(ref->hidden + 4)), nodeID, item);
}

OSErr FSCatalog::VolumeRoot(SInt16 vRefNum, FSItem& root) {
    if (!FSVolumeTable::Shared().ByRefNum(vRefNum, root.volume)) return nsvErr;
    if (FSStat::Of(root.volume.mountPoint, true, root.st) != 0) return nsvErr;
    // Unmounted since the table was read: the mount point now shows what lies beneath.
    bool sameMount =
        root.st.hasMountID ? root.st.mountID == root.volume.mountID : root.st.dev == root.volume.dev;
    if (!sameMount) {
        FSVolumeTable::Shared().Refresh();
        return nsvErr;
    }
    // The kernel gives a gone mount's id to a later one: another root there
    // may be another volume.
    FSNodeRegistry::Node known;
    // On the first visit no root is known and the one found is accepted; SetRoot below records it
    // for later visits to be compared with.
    if (FSNodeRegistry::Shared().Find(vRefNum, FSNodeRegistry::kRootID, known) &&
        (known.dev != root.st.dev || known.ino != root.st.ino)) {
        FSVolumeTable::Shared().Refresh();
        if (!FSVolumeTable::Shared().ByRefNum(vRefNum, root.volume)) return nsvErr;
    }
    FSNodeRegistry::Shared().SetRoot(vRefNum, root.st.dev, root.st.ino);
    root.nodeID = FSNodeRegistry::kRootID;
    root.parentID = FSNodeRegistry::kRootParentID;
    root.name.clear();
    root.path = root.volume.mountPoint;
    return noErr;
}

OSErr FSCatalog::ResolveID(SInt16 vRefNum, UInt32 nodeID, FSItem& item) {
    if (nodeID == FSNodeRegistry::kRootID) {
        OSErr err = VolumeRoot(vRefNum, item);
        return err == nsvErr ? Remounted(vRefNum, nodeID, item) : err;
    }
    FSVolume volume;
    if (!FSVolumeTable::Shared().ByRefNum(vRefNum, volume)) return Remounted(vRefNum, nodeID, item);
    FSNodeRegistry::Node node;
    std::string below;
    if (!FSNodeRegistry::Shared().FindWithPath(vRefNum, nodeID, kMaxDepth + 1, node, below)) return fnfErr;
    item.volume = volume;
    item.nodeID = nodeID;
    item.parentID = node.parentID;
    item.name = node.name;
    item.path = volume.mountPoint == "/" ? "/" + below : volume.mountPoint + "/" + below;
    // Links are not followed, because a symbolic link is an item of its own with its own inode.
    int err = FSStat::Of(item.path, false, item.st);
    // File systems reuse inode numbers. The birth time, where one was recorded, tells a new file
    // with the old number from the file the reference was made for.
    bool same = !err && item.st.dev == node.dev && item.st.ino == node.ino &&
                (!node.birth || item.st.Birth() == node.birth);
    // The item itself, found on the volume's own mount, shows that the volume
    // is still there; only a miss needs the root asked, to tell a volume that
    // went away from an item that did.
    if (same && OnVolume(volume, item.st)) return noErr;
    FSItem root;
    if (OSErr rootErr = VolumeRoot(vRefNum, root))
        return rootErr == nsvErr ? Remounted(vRefNum, nodeID, item) : rootErr;
    if (err) return MissingItem(err);
    // Something was mounted over a folder on the item's way: the item is now
    // the one seen at its place, on that mount.
    if (!OnVolume(volume, item.st)) return FromPath(item.path, false, item);
    // The volume is there and something else lies at the path, so the reference must not lead to
    // it.
    return fnfErr;
}

// A volume that went away may be back: the same file system mounted again at
// the same place. Its items are then the ones at their old places there.
OSErr FSCatalog::Remounted(SInt16 vRefNum, UInt32 nodeID, FSItem& item) {
    FSVolume former;
    if (!FSVolumeTable::Shared().Former(vRefNum, former)) return nsvErr;
    std::string below;
    FSNodeRegistry::Node node;
    if (nodeID != FSNodeRegistry::kRootID &&
        !FSNodeRegistry::Shared().FindWithPath(vRefNum, nodeID, kMaxDepth + 1, node, below))
        return nsvErr;
    // For the root, below stays empty and the mount point itself is the path. Otherwise a volume
    // once at /mnt/a and an item at b/c give /mnt/a/b/c.
    std::string path = below.empty() ? former.mountPoint
                                     : (former.mountPoint == "/" ? "/" : former.mountPoint + "/") + below;
    FSItem found;
    if (FromPath(path, false, found) != noErr) return nsvErr;
    // Finding an item at the old path is not enough, since another file system may be mounted
    // there. The caller's item is replaced once the table has matched the two volumes.
    if (!FSVolumeTable::Shared().MountedAgain(vRefNum, found.volume.vRefNum)) return nsvErr;
    item = found;
    return noErr;
}

bool FSCatalog::Locate(const FSRef* ref, FSItem& item, UInt64& birth) {
    if (!ref || ReadBE32(ref->hidden) != kRefMagic) return false;
    UInt32 nodeID = ReadBE32(ref->hidden + 6);
    SInt16 vRefNum = SInt16(ReadBE16(ref->hidden + 4));
    // Unlike Resolve, this refuses the root along with the IDs below it.
    if (nodeID <= FSNodeRegistry::kRootID || !FSVolumeTable::Shared().ByRefNum(vRefNum, item.volume)) return false;
    FSNodeRegistry::Node node;
    std::string below;
    if (!FSNodeRegistry::Shared().FindWithPath(vRefNum, nodeID, kMaxDepth + 1, node, below)) return false;
    item.nodeID = nodeID;
    item.parentID = node.parentID;
    item.name = node.name;
    item.path = item.volume.mountPoint == "/" ? "/" + below : item.volume.mountPoint + "/" + below;
    // The stat is cleared first so that nothing from an earlier use of the item passes for
    // something seen on disk.
    item.st = FSStat();
    item.st.dev = node.dev;
    item.st.ino = node.ino;
    birth = node.birth;
    return true;
}

bool FSCatalog::IsItem(const FSItem& located, UInt64 birth, const FSStat& st) {
    // A birth of zero means none was recorded, and device and inode then decide. The volume test
    // turns away the same file reached through another mount.
    return st.dev == located.st.dev && st.ino == located.st.ino && (!birth || st.Birth() == birth) &&
           OnVolume(located.volume, st);
}

OSErr FSCatalog::ResolveFolder(const FSRef* ref, FSItem& folder) {
    if (OSErr err = Resolve(ref, folder)) return err;
    return folder.st.IsDirectory() ? noErr : errFSNotAFolder;
}

OSErr FSCatalog::Child(const FSItem& folder, const std::string& name, const std::string& path, FSItem& item) {
    FSStat st;
    if (int err = FSStat::Of(path, false, st)) return MissingItem(err);
    return StatedChild(folder, name, path, st, item);
}

OSErr FSCatalog::LookedChild(const FSItem& folder, const std::string& name, int statErr, const FSStat& st,
                             FSItem& item) {
    if (statErr) return MissingItem(statErr);
    return StatedChild(folder, name, folder.ChildPath(name), st, item);
}

OSErr FSCatalog::StatedChild(const FSItem& folder, const std::string& name, const std::string& path,
                             const FSStat& st, FSItem& item) {
    // A folder on another mount is the root of that volume, so the answer carries that volume's
    // number and the root ID. When the table has no volume mounted at exactly this path, the
    // folder is registered as a plain child instead.
    if (CrossesMount(folder, st)) {
        FSVolume other;
        if (FSVolumeTable::Shared().ForItem(path, st, other) && other.mountPoint == path)
            return VolumeRoot(other.vRefNum, item);
    }
    item.volume = folder.volume;
    item.nodeID = FSNodeRegistry::Shared().Register(folder.volume.vRefNum, folder.nodeID, name, st.dev,
                                                    st.ino, st.Birth());
    item.parentID = folder.nodeID;
    item.name = name;
    item.path = path;
    item.st = st;
    return noErr;
}

OSErr FSCatalog::StoredName(const FSItem& folder, const std::string& name, const FSStat& st,
                            std::string& stored, bool& found) {
    found = false;
    DIR* dir = opendir(folder.path.c_str());
    if (!dir) return noErr; // a folder that may be searched but not listed
    int err = 0;
    for (;;) {
        // readdir returns null both at the end and on an error; errno tells them apart only if it
        // was cleared before the call.
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            err = errno;
            break;
        }
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        // An inode of zero is how LookupChild asks for any item with a matching name. Otherwise
        // the inode keeps out another item whose name differs just in case.
        bool sameItem = st.ino == 0 || entry->d_ino == st.ino;
        if (sameItem && FSCaseFolding::SameName(candidate, name)) {
            stored = candidate;
            found = true;
            // An exact spelling ends the search. A match by case alone goes on, since the exact
            // name may still follow; without one, the last match stands.
            if (candidate == name) break;
        }
    }
    closedir(dir);
    // A folder that could not be read to its end may hold the name further on.
    return err ? FSStatusFromErrno(err) : noErr;
}

OSErr FSCatalog::LookupChild(const FSItem& folder, const std::string& name, FSItem& item) {
    if (FSNameCodec::CheckNewName(name) != noErr) return name.empty() ? errFSMissingName : bdNamErr;
    if (!folder.st.IsDirectory()) return dirNFErr;
    FSStat st;
    int err = FSStat::Of(folder.ChildPath(name), false, st);
    if (!folder.volume.caseInsensitive) {
        if (err) return MissingItem(err);
        return StatedChild(folder, name, folder.ChildPath(name), st, item);
    }
    // Here ENOENT is not final: a lookup of readme may miss while the listing holds README. Other
    // errors are returned at once.
    if (err && err != ENOENT) return MissingItem(err);
    if (err) st = FSStat(); // any item whose name matches
    std::string stored;
    bool found = false;
    if (OSErr readErr = StoredName(folder, name, st, stored, found)) return readErr;
    if (!found) {
        if (err) return fnfErr;
        // The item exists but no entry matched, as when the folder cannot be listed, or for a
        // mount point, whose entry can show the inode beneath the mount. The caller's spelling
        // then has to do.
        stored = name;
    }
    return Child(folder, stored, folder.ChildPath(stored), item);
}

OSErr FSCatalog::FromPath(const std::string& path, bool followLeaf, FSItem& item) {
    if (path.empty()) return paramErr;
    std::string canonical;
    if (OSErr err = CanonicalPath(path, followLeaf, canonical)) return err;
    FSStat st;
    if (int err = FSStat::Of(canonical, false, st)) return MissingItem(err);
    FSVolume volume;
    if (!FSVolumeTable::Shared().ForItem(canonical, st, volume)) return nsvErr;
    if (OSErr err = VolumeRoot(volume.vRefNum, item)) return err;
    // Skips the mount point and its slash: with the volume at /mnt/a and the path /mnt/a/b/c,
    // start is 7 and the names are b and c. If the path is the mount point itself, the loop does
    // not run and the root is the answer.
    size_t start = volume.mountPoint == "/" ? 1 : volume.mountPoint.size() + 1;
    while (start < canonical.size()) {
        size_t end = canonical.find('/', start);
        if (end == std::string::npos) end = canonical.size();
        std::string name = canonical.substr(start, end - start);
        // Needs its own object: StatedChild writes the new node ID before it reads the folder's,
        // so an item passed as both would become its own parent.
        FSItem child;
        if (OSErr err = Child(item, name, item.ChildPath(name), child)) return err;
        item = child;
        start = end + 1;
    }
    return noErr;
}

SInt16 FSCatalog::VolumeOrDefault(SInt16 vRefNum) {
    return vRefNum != 0 ? vRefNum : FSVolumeTable::Shared().SystemVolume();
}
