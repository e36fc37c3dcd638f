// The File Manager's calls on items: finding, describing, making, renaming,
// moving and deleting files and folders.
#include "files/forks/FSAppleDouble.h"
#include "files/catalog/FSCaseFolding.h"
#include "files/catalog/FSCatalog.h"
#include "files/catalog/FSCatalogInfoReader.h"
#include "files/forks/FSFinderInfo.h"
#include "files/forks/FSForkTable.h"
#include "files/catalog/FSNameCodec.h"
#include "files/catalog/FSNodeRegistry.h"
#include "files/catalog/FSTreePass.h"
#include "files/FSPosixStatus.h"
#include "files/volumes/FSVolumeTable.h"
#include "files/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the item may have an AppleDouble partner; inside a tree pass the
// folder's names answer it instead of a look for "._name". A volume that
// ignores case may hold the partner under another spelling.
bool MayHavePartner(const FSItem& item, FSCatalogInfoBitmap whichInfo) {
    // True is the cautious answer and promises nothing. False is returned solely when the tree
    // pass reports that the folder lacks the partner's name.
    if (!(whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo | kFSCatInfoRsrcSizes))) return true;
    if (item.IsRoot() || item.volume.caseInsensitive || !FSTreePass::Current()) return true;
    size_t slash = item.path.rfind('/');
    if (slash == std::string::npos) return true;
    // The slash stays with the folder: "/a/b.txt" is asked as folder "/a/" and name "._b.txt".
    return !FSTreePass::Lacks(item.path.substr(0, slash + 1), "._" + item.path.substr(slash + 1));
}

// Turns the caller's UTF-16 units into a POSIX name fit for a new item. Over 255 units, or null
// units with a length above 0, give paramErr; units that cannot be encoded give bdNamErr.
// CheckNewName works on the encoded bytes, so it has to come last.
OSErr NameOf(UniCharCount length, const UniChar* units, std::string& name) {
    if (length > 255 || (length > 0 && !units)) return paramErr;
    if (!FSNameCodec::Encode(units, length, name)) return bdNamErr;
    return FSNameCodec::CheckNewName(name);
}

// The folder and name of an item to be made; dupFNErr when something answers
// to that name already (in any case on a case-insensitive volume).
OSErr PlaceOfNewItem(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, FSItem& folder,
                     std::string& posixName) {
    if (OSErr err = FSCatalog::ResolveFolder(parentRef, folder)) return err;
    if (OSErr err = NameOf(nameLength, name, posixName)) return err;
    FSItem existing;
    // Not finding the name is the success here. Other lookup errors go back to the caller, so that
    // an unreadable folder is not taken for a free name.
    OSErr err = FSCatalog::LookupChild(folder, posixName, existing);
    if (err == noErr) return dupFNErr;
    return err == fnfErr ? noErr : err;
}

// Shared last step of making a file or folder. The item is looked up again after its creation,
// which gives it the node id and volume the outputs are built from. The outputs are written last,
// so an error leaves them untouched. A ref is made even if the caller wants none, because
// FSSetCatalogInfo needs it.
OSErr FinishNewItem(const FSItem& folder, const std::string& name, FSCatalogInfoBitmap whichInfo,
                    const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec, UInt32* newID) {
    FSItem item;
    if (OSErr err = FSCatalog::LookupChild(folder, name, item)) return err;
    FSVolumeTable::Shared().NoteWrite(item.volume.vRefNum);
    FSRef ref;
    FSCatalog::MakeRef(item, ref);
    if (catalogInfo && (whichInfo & kFSCatInfoSettableInfo))
        if (OSErr err = FSSetCatalogInfo(&ref, whichInfo, catalogInfo)) return err;
    if (newRef) *newRef = ref;
    if (newSpec) FSCatalogInfoReader::Spec(item, *newSpec);
    if (newID) *newID = item.nodeID;
    return noErr;
}

// rename without replacing; where the file system cannot promise that, the
// check comes just before a plain rename.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These three errors can mean that the flag is not supported. EINVAL also reports a folder
    // moved into itself; the plain rename below then fails with EINVAL again, which FSMoveObject
    // relies on.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as an item in the
    // way.
    if (lstat(to.c_str(), &st) == 0) return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

OSErr SetTimes(const FSItem& item, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo& info) {
    // Entry 0 is the access time and entry 1 the modification time. UTIME_OMIT leaves a time as it
    // is on disk, so a date whose bit is not set does not change.
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (whichInfo & kFSCatInfoAccessDate) {
        FSStat::Time t = FSCatalogInfoReader::TimeOf(info.accessDate);
        times[0] = {time_t(t.seconds), long(t.nanoseconds)};
    }
    if (whichInfo & kFSCatInfoContentMod) {
        FSStat::Time t = FSCatalogInfoReader::TimeOf(info.contentModDate);
        times[1] = {time_t(t.seconds), long(t.nanoseconds)};
    }
    // For a link, the times of the link itself are set, not those of its target.
    if (utimensat(AT_FDCWD, item.path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return FSStatusFromErrno(errno);
    return noErr;
}

// Reads, changes and writes back the whole 32 bytes, because the two 16-byte halves are stored
// together: a caller who sets just one of them keeps the other. A failed read ends the call before
// anything is written.
OSErr SetFinderInfo(const FSItem& item, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo& info) {
    bool folder = item.st.IsDirectory();
    UInt8 disk[32], finderInfo[16], extFinderInfo[16];
    if (OSErr err = FSAppleDouble::ReadFinderInfo(item.MetadataPath(), disk)) return err;
    FSFinderInfo::ToHost(folder, disk, finderInfo, extFinderInfo);
    if (whichInfo & kFSCatInfoFinderInfo) std::memcpy(finderInfo, info.finderInfo, 16);
    if (whichInfo & kFSCatInfoFinderXInfo) std::memcpy(extFinderInfo, info.extFinderInfo, 16);
    FSFinderInfo::ToDisk(folder, finderInfo, extFinderInfo, disk);
    return FSAppleDouble::WriteFinderInfo(item.MetadataPath(), disk);
}

} // namespace

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, TextEncoding,
                         FSRef* newRef) {
    FSItem folder, item;
    if (OSErr err = FSCatalog::ResolveFolder(parentRef, folder)) return err;
    std::string posixName;
    // No CheckNewName here, unlike in NameOf, as nothing is made: the name is merely looked up. A
    // name over 255 units is a bdNamErr in this call, not a paramErr.
    if (nameLength > 255 || !FSNameCodec::Encode(name, nameLength, posixName)) return bdNamErr;
    if (OSErr err = FSCatalog::LookupChild(folder, posixName, item)) return err;
    if (newRef) FSCatalog::MakeRef(item, *newRef);
    return noErr;
}

OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2) {
    FSItem a, b;
    if (OSErr err = FSCatalog::Resolve(ref1, a)) return err;
    if (OSErr err = FSCatalog::Resolve(ref2, b)) return err;
    // Node ids are kept per volume, so equal ids mean the same item just when the volumes agree.
    // That is why the volumes are compared first.
    if (a.volume.vRefNum != b.volume.vRefNum) return diffVolErr;
    return a.nodeID == b.nodeID ? noErr : errFSRefsDifferent;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
    FSItem item;
    if (OSErr err = FSCatalog::Resolve(ref, item)) return err;
    if (catalogInfo)
        if (OSErr err = FSCatalogInfoReader::Fill(item, whichInfo, *catalogInfo, MayHavePartner(item, whichInfo)))
            return err;
    if (outName) FSCatalogInfoReader::Name(item, *outName);
    if (fsSpec) FSCatalogInfoReader::Spec(item, *fsSpec);
    if (parentRef) {
        // The root has no parent folder to refer to, so its parent ref is all zeros. For other
        // items the ref is made from the ids alone, without resolving the parent.
        if (item.IsRoot())
            std::memset(parentRef, 0, sizeof *parentRef);
        else
            FSCatalog::MakeRef(item.volume.vRefNum, item.parentID, *parentRef);
    }
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo) {
    if (!catalogInfo) return paramErr;
    FSItem item;
    if (OSErr err = FSCatalog::Resolve(ref, item)) return err;
    if (whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo))
        if (OSErr err = SetFinderInfo(item, whichInfo, *catalogInfo)) return err;
    // chmod follows links and would change the target's mode, so a link is passed over without an
    // error.
    if ((whichInfo & kFSCatInfoPermissions) && !item.st.IsSymlink()) {
        FSPermissionInfo permissions;
        std::memcpy(&permissions, catalogInfo->permissions, sizeof permissions);
        // The mask keeps the permission, set-id and sticky bits and drops the file type: 0100644
        // becomes 0644.
        if (chmod(item.path.c_str(), permissions.mode & 07777) != 0) return FSStatusFromErrno(errno);
    }
    // Times come last because the root's partner lies inside the root: writing Finder information
    // there can change the folder's own modification time, which would undo a date set earlier.
    if (whichInfo & (kFSCatInfoContentMod | kFSCatInfoAccessDate))
        if (OSErr err = SetTimes(item, whichInfo, *catalogInfo)) return err;
    FSVolumeTable::Shared().NoteWrite(item.volume.vRefNum);
    return noErr;
}

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec) {
    FSItem folder;
    std::string posixName;
    if (OSErr err = PlaceOfNewItem(parentRef, nameLength, name, folder, posixName)) return err;
    std::string path = folder.ChildPath(posixName);
    // O_EXCL closes the gap after the lookup in PlaceOfNewItem: if an item of that name has
    // appeared since, open fails with EEXIST instead of opening it.
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return FSStatusFromErrno(errno);
    close(fd);
    // A partner left behind by an earlier item of this name would lend the new file its Finder
    // information and resource fork. This must precede FinishNewItem, which may write a partner of
    // its own.
    FSAppleDouble::Remove(path);
    return FinishNewItem(folder, posixName, whichInfo, catalogInfo, newRef, newSpec, nullptr);
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID) {
    FSItem folder;
    std::string posixName;
    if (OSErr err = PlaceOfNewItem(parentRef, nameLength, name, folder, posixName)) return err;
    std::string path = folder.ChildPath(posixName);
    // mkdir fails if the name is taken by now, so no exclusive flag is needed. The process umask
    // trims the mode 0777.
    if (mkdir(path.c_str(), 0777) != 0) return FSStatusFromErrno(errno);
    FSAppleDouble::Remove(path);
    return FinishNewItem(folder, posixName, whichInfo, catalogInfo, newRef, newSpec, newDirID);
}

OSErr FSDeleteObject(const FSRef* ref) {
    FSItem item;
    if (OSErr err = FSCatalog::Resolve(ref, item)) return err;
    // The root and items with open forks are refused before the disk is touched.
    if (item.IsRoot() || FSForkTable::Shared().OpenFlags(item.volume.vRefNum, item.nodeID)) return fBsyErr;
    int result = item.st.IsDirectory() ? rmdir(item.path.c_str()) : unlink(item.path.c_str());
    // POSIX lets rmdir report a folder that is not empty as EEXIST, which is given here as
    // fBsyErr. The partner and the registry entry go after the item itself, so a failed delete
    // leaves both in place.
    if (result != 0) return errno == EEXIST ? fBsyErr : FSStatusFromErrno(errno);
    FSAppleDouble::Remove(item.path);
    FSNodeRegistry::Shared().Forget(item.volume.vRefNum, item.nodeID);
    FSVolumeTable::Shared().NoteWrite(item.volume.vRefNum);
    return noErr;
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding,
                      FSRef* newRef) {
    FSItem item, folder;
    if (OSErr err = FSCatalog::Resolve(ref, item)) return err;
    if (item.IsRoot()) return paramErr;
    std::string posixName;
    if (OSErr err = NameOf(nameLength, name, posixName)) return err;
    if (OSErr err = FSCatalog::ResolveID(item.volume.vRefNum, item.parentID, folder)) return err;
    std::string target = folder.ChildPath(posixName);
    FSItem other;
    // Where case is ignored, renaming "Readme" to "README" finds the item itself. The same node id
    // means that nothing else holds the name.
    if (posixName != item.name && FSCatalog::LookupChild(folder, posixName, other) == noErr &&
        other.nodeID != item.nodeID)
        return dupFNErr;
    if (posixName != item.name) {
        // Asked before the rename, so that a refusal leaves both the item and its partner where
        // they were.
        if (OSErr err = FSAppleDouble::CanMove(item.MetadataPath(), target)) return err;
        // For a mere change of case the target name already answers to the item, and
        // RenameNoReplace would report EEXIST. The lookup above has ruled out another item, so a
        // plain rename will do.
        bool caseChange = item.volume.caseInsensitive && FSCaseFolding::SameName(posixName, item.name);
        int err = caseChange ? (rename(item.path.c_str(), target.c_str()) == 0 ? 0 : errno)
                             : RenameNoReplace(item.path, target);
        if (err) return FSStatusFromErrno(err);
        FSAppleDouble::Move(item.MetadataPath(), target);
        // The node id stays and is filed under the new name, so the item can still be found by its
        // id.
        FSNodeRegistry::Shared().Move(item.volume.vRefNum, item.nodeID, item.parentID, posixName);
        FSVolumeTable::Shared().NoteWrite(item.volume.vRefNum);
    }
    if (newRef) FSCatalog::MakeRef(item, *newRef);
    return noErr;
}

OSErr FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef) {
    FSItem item, destination;
    if (OSErr err = FSCatalog::Resolve(ref, item)) return err;
    if (OSErr err = FSCatalog::ResolveFolder(destDirectory, destination)) return err;
    if (item.IsRoot()) return badMovErr;
    if (item.volume.vRefNum != destination.volume.vRefNum) return diffVolErr;
    // A move to the folder the item is already in succeeds without touching the disk. Otherwise
    // the item would stand in its own way and the rename would fail with EEXIST.
    if (destination.nodeID != item.parentID) {
        std::string target = destination.ChildPath(item.name);
        if (OSErr err = FSAppleDouble::CanMove(item.path, target)) return err;
        // There is no lookup beforehand: a name taken in the destination shows up as EEXIST.
        // EINVAL means a folder moved into its own subtree, such as "/a" to "/a/b/a", and becomes
        // badMovErr.
        if (int err = RenameNoReplace(item.path, target))
            return err == EINVAL ? badMovErr : FSStatusFromErrno(err);
        FSAppleDouble::Move(item.path, target);
        FSNodeRegistry::Shared().Move(item.volume.vRefNum, item.nodeID, destination.nodeID, item.name);
        FSVolumeTable::Shared().NoteWrite(item.volume.vRefNum);
    }
    if (newRef) FSCatalog::MakeRef(item, *newRef);
    return noErr;
}

OSStatus FSPathMakeRefWithOptions(const UInt8* path, UInt32 options, FSRef* ref, Boolean* isDirectory) {
    if (!path || !ref) return paramErr;
    FSItem item;
    bool follow = !(options & kFSPathMakeRefDoNotFollowLeafSymlink);
    if (OSErr err = FSCatalog::FromPath(reinterpret_cast<const char*>(path), follow, item)) return err;
    FSCatalog::MakeRef(item, *ref);
    // Describes the item the ref stands for: when a leaf link is not followed, a link to a folder
    // gives false.
    if (isDirectory) *isDirectory = item.st.IsDirectory();
    return noErr;
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    return FSPathMakeRefWithOptions(path, kFSPathMakeRefDefaultOptions, ref, isDirectory);
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
    if (!path || maxPathSize == 0) return paramErr;
    FSItem item;
    if (OSErr err = FSCatalog::Resolve(ref, item)) return err;
    // The terminating zero needs room too: "/tmp" takes a maxPathSize of at least 5. A buffer that
    // is too small gets paramErr and stays unwritten, never a shortened path.
    if (item.path.size() + 1 > maxPathSize) return paramErr;
    std::memcpy(path, item.path.c_str(), item.path.size() + 1);
    return noErr;
}
