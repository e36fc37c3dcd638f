// Exchanging the contents of two files and replacing a fork at once: the
// File Manager's safe-save calls.
#include "files/forks/FSAppleDouble.h"
#include "files/catalog/FSCatalog.h"
#include "files/forks/FSForkNames.h"
#include "files/forks/FSForkTable.h"
#include "files/catalog/FSNodeRegistry.h"
#include "files/forks/FSPathExchange.h"
#include "files/FSPosixStatus.h"
#include "files/volumes/FSVolumeTable.h"
#include "files/FSWriteLoop.h"
#include "files/Files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs after the data forks have traded places and makes the partners follow. Two partners are
// exchanged in one step; a single one simply moves across, which leaves its old item without a
// partner, just as the other item was before.
OSErr ExchangePartners(const FSItem& a, const FSItem& b) {
    bool hasA = FSAppleDouble::Exists(a.path), hasB = FSAppleDouble::Exists(b.path);
    if (hasA && hasB) {
        int err =
            FSPathExchange::Exchange(FSAppleDouble::PartnerPath(a.path), FSAppleDouble::PartnerPath(b.path));
        return FSStatusFromErrno(err);
    }
    if (hasA) return FSAppleDouble::Move(a.path, b.path);
    if (hasB) return FSAppleDouble::Move(b.path, a.path);
    return noErr;
}

// A new file beside the item holding data, with the item's permissions.
OSErr WriteReplacement(const FSItem& item, const void* data, ByteCount size, std::string& temp) {
    // The temporary file goes into the item's own folder so that the later rename stays within one
    // file system and takes the name over in a single step. For "/x/y/file" the prefix is "/x/y/";
    // mkostemp then fills in the X's in place, which is how the caller learns the name.
    temp = item.path.substr(0, item.path.rfind('/') + 1) + ".kavor-replace-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return FSStatusFromErrno(errno);
    size_t written = 0;
    OSErr err = FSWriteFully(fd, data, size, written);
    // mkostemp creates the file readable and writable by its owner only, so the item's mode has to
    // be copied. The mask drops the file type bits: 0100644 becomes 0644.
    if (!err && fchmod(fd, mode_t(item.st.mode & 07777)) != 0) err = FSStatusFromErrno(errno);
    // The data must reach the disk before the caller renames the file, or a crash could leave the
    // item's name on a file whose contents were never written.
    if (!err && fdatasync(fd) != 0) err = FSStatusFromErrno(errno);
    close(fd);
    if (err) unlink(temp.c_str());
    return err;
}

OSErr ReplaceDataFork(const FSItem& item, const void* data, ByteCount size) {
    std::string temp;
    if (OSErr err = WriteReplacement(item, data, size, temp)) return err;
    FSStat st;
    // The stat can be taken before the rename because a rename keeps device and inode.
    if (FSStat::Of(temp, false, st) != 0 || rename(temp.c_str(), item.path.c_str()) != 0) {
        int err = errno;
        unlink(temp.c_str());
        return FSStatusFromErrno(err);
    }
    // The item now has another inode under the same path. Recording it against the old node ID
    // keeps existing references to the item valid.
    FSNodeRegistry::Shared().SetIdentity(item.volume.vRefNum, item.nodeID, st.dev, st.ino, st.Birth());
    return noErr;
}

} // namespace

OSErr FSExchangeObjects(const FSRef* ref, const FSRef* destRef) {
    FSItem a, b;
    if (OSErr err = FSCatalog::Resolve(ref, a)) return err;
    if (OSErr err = FSCatalog::Resolve(destRef, b)) return err;
    if (a.volume.vRefNum != b.volume.vRefNum) return diffVolErr;
    if (!a.st.IsRegular() || !b.st.IsRegular()) return notAFileErr;
    if (a.nodeID == b.nodeID) return noErr;
    // Both directions are checked before anything moves, since nothing below puts the data forks
    // back when a later step fails.
    if (OSErr err = FSAppleDouble::CanMove(a.path, b.path)) return err;
    if (OSErr err = FSAppleDouble::CanMove(b.path, a.path)) return err;
    if (int err = FSPathExchange::Exchange(a.path, b.path)) return FSStatusFromErrno(err);
    // Each path now holds the other file's inode. The registry has to match that, and the fork
    // table too, because an open descriptor stays with its inode and not with the path.
    FSNodeRegistry::Shared().SwapIdentities(a.volume.vRefNum, a.nodeID, b.nodeID);
    FSForkTable::Shared().SwapNodes(a.volume.vRefNum, a.nodeID, b.nodeID);
    FSVolumeTable::Shared().NoteWrite(a.volume.vRefNum);
    return ExchangePartners(a, b);
}

OSErr FSReplaceForkContents(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                            const void* data, ByteCount size) {
    FSItem item;
    if (OSErr err = FSCatalog::Resolve(ref, item)) return err;
    if (!item.st.IsRegular()) return notAFileErr;
    if (size > 0 && !data) return paramErr;
    FSForkNames::Fork fork = FSForkNames::Which(forkNameLength, forkName);
    if (fork == FSForkNames::kUnknown) return errFSForkNotFound;
    UInt16 open = FSForkTable::Shared().OpenFlags(item.volume.vRefNum, item.nodeID);
    // Only the fork being replaced counts: an open resource fork does not stop a new data fork. An
    // open data fork must, as its descriptor would stay on the old inode after the rename.
    if (open & (fork == FSForkNames::kData ? kFSNodeDataOpenMask : kFSNodeResOpenMask)) return fBsyErr;
    FSVolumeTable::Shared().NoteWrite(item.volume.vRefNum);
    if (fork == FSForkNames::kResource) return FSAppleDouble::ReplaceResourceFork(item.path, data, size);
    return ReplaceDataFork(item, data, size);
}
