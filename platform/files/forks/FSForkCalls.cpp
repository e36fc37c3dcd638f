// The File Manager's calls on forks: opening, reading and writing at 64-bit
// offsets, sizes and allocation. Data forks are file descriptors; resource
// forks are reached through the item's AppleDouble partner at each call, so
// they follow the item when it is renamed or moved.
#include "files/forks/FSAppleDouble.h"
#include "files/catalog/FSCatalog.h"
#include "files/catalog/FSCatalogInfoReader.h"
#include "files/catalog/FSClassicLookup.h"
#include "files/catalog/FSNameCodec.h"
#include "files/catalog/FSNodeRegistry.h"
#include "files/catalog/FSTreePass.h"
#include "files/forks/FSDataForkOpening.h"
#include "files/forks/FSForkNames.h"
#include "files/forks/FSForkTable.h"
#include "files/FSPosixStatus.h"
#include "files/volumes/FSVolumeTable.h"
#include "files/FSWriteLoop.h"
#include "files/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using ForkPtr = std::shared_ptr<FSForkControlBlock>;

// 1,048,576 bytes; a data fork at least this long that is open for reading only gets the
// sequential hint.
constexpr UInt64 kSequentialReadSize = 1 << 20;

ForkPtr FindFork(FSIORefNum refNum) {
    return refNum > 0 ? FSForkTable::Shared().Find(refNum) : nullptr;
}

// Only the low three bits hold the access wanted. fsCurPerm is not counted here, as it means
// whatever access can be had; the callers add it themselves.
bool WantsWrite(SInt8 permission) {
    SInt8 access = permission & 0x07;
    return access == fsWrPerm || access == fsRdWrPerm || access == fsRdWrShPerm;
}

// Opens the item's data fork and leaves the open file's own stat in st. On success the descriptor
// belongs to the fork block; on failure nothing stays open.
OSErr OpenDataFork(const FSItem& item, SInt8 permission, FSForkControlBlock& fork, FSStat& st) {
    SInt8 mode = permission & 0x07;
    bool write = WantsWrite(permission) || mode == fsCurPerm;
    for (;;) {
        int fd = open(item.path.c_str(), (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        // fsCurPerm tries for writing first and settles for reading when that is denied. With
        // write now false this branch cannot be taken again, so the loop runs twice at most.
        if (fd < 0 && mode == fsCurPerm && write && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            write = false;
            continue;
        }
        if (fd < 0) return errno == EACCES && write ? permErr : FSStatusFromErrno(errno);
        // The path may lead to another file by now. Comparing device and inode of the open file
        // with those of the item catches a replacement that a check before the open would miss.
        if (FSStat::OfFd(fd, st) != 0 || !st.IsRegular() || st.ino != item.st.ino || st.dev != item.st.dev) {
            close(fd);
            return notAFileErr;
        }
        // O_NONBLOCK kept the open from waiting on a FIFO; on a regular file
        // reads and writes never look at it, so it is not cleared.
        // Big files are mostly read from start to end: ask for a wider read-ahead.
        if (!write && st.size >= kSequentialReadSize) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        fork.fd = fd;
        fork.canWrite = write;
        return noErr;
    }
}

// A resource fork is written by replacing files in the item's folder.
OSErr CheckResourceForkAccess(const FSItem& item, SInt8 permission, FSForkControlBlock& fork) {
    SInt8 mode = permission & 0x07;
    bool write = WantsWrite(permission) || mode == fsCurPerm;
    std::string folder = item.MetadataPath().substr(0, item.MetadataPath().rfind('/') + 1);
    // No descriptor is opened for a resource fork, so the permission is settled here by asking
    // whether the folder can be written to. fsCurPerm falls back to reading; an explicit wish to
    // write fails.
    if (write && access(folder.c_str(), W_OK) != 0) {
        if (mode != fsCurPerm) return errno == EROFS ? wPrErr : permErr;
        write = false;
    }
    fork.canWrite = write;
    return noErr;
}

// The item whose resource fork an open fork is.
OSErr ItemOf(const FSForkControlBlock& fork, FSItem& item) {
    // Looked up by node ID at each call instead of keeping a path, which would go stale when the
    // item is renamed while its fork is open.
    return FSCatalog::ResolveID(fork.vRefNum, fork.nodeID, item);
}

OSErr ForkSize(const FSForkControlBlock& fork, SInt64& size) {
    if (!fork.resource) {
        FSStat st;
        if (int err = FSStat::OfFd(fork.fd, st)) return FSStatusFromErrno(err);
        size = SInt64(st.size);
        return noErr;
    }
    FSItem item;
    if (OSErr err = ItemOf(fork, item)) return err;
    UInt64 length;
    OSErr err = FSAppleDouble::ResourceForkSize(item.MetadataPath(), length);
    size = SInt64(length);
    return err;
}

// The offset a position mode and offset stand for.
OSErr Position(const FSForkControlBlock& fork, UInt16 positionMode, SInt64 offset, SInt64& position) {
    // The low two bits choose the base; the others, such as noCacheMask, are left to the caller.
    // The default case is the end of the fork, and only there is the size looked up: size 1000
    // with offset -100 gives 900. fsAtMark ignores the offset.
    switch (positionMode & 0x03) {
    case fsAtMark:
        position = fork.mark;
        break;
    case fsFromStart:
        position = offset;
        break;
    case fsFromMark:
        position = fork.mark + offset;
        break;
    default: {
        SInt64 size;
        if (OSErr err = ForkSize(fork, size)) return err;
        position = size + offset;
    }
    }
    // A position beyond the end is allowed here, since writing, resizing and allocating may go
    // past it. Calls that need a limit check it themselves.
    return position < 0 ? posErr : noErr;
}

// A count of zero must be kept out, because posix_fadvise takes a length of 0 to mean everything
// up to the end of the file. Resource forks have no descriptor and are passed over.
void DropFromCache(const FSForkControlBlock& fork, UInt16 positionMode, SInt64 position, ByteCount count) {
    if ((positionMode & noCacheMask) && fork.fd >= 0 && count > 0)
        posix_fadvise(fork.fd, off_t(position), off_t(count), POSIX_FADV_DONTNEED);
}

// The caller passes actual as 0. pread leaves the descriptor's own offset alone, as the position
// is kept in the fork's mark. A short read is continued until the count is met or the file ends,
// and on an error actual still tells how much arrived.
OSErr ReadData(const FSForkControlBlock& fork, SInt64 position, ByteCount count, void* buffer,
               ByteCount& actual) {
    auto* out = static_cast<UInt8*>(buffer);
    while (actual < count) {
        ssize_t n = pread(fork.fd, out + actual, count - actual, off_t(position + SInt64(actual)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FSStatusFromErrno(errno);
        if (n == 0) return eofErr;
        actual += ByteCount(n);
    }
    return noErr;
}

// The count written is passed on even when an error follows, so the caller can move the mark past
// the part that was stored.
OSErr WriteData(const FSForkControlBlock& fork, SInt64 position, ByteCount count, const void* buffer,
                ByteCount& actual) {
    size_t written = 0;
    OSErr err = FSWriteFullyAt(fork.fd, buffer, count, UInt64(position), written);
    actual = ByteCount(written);
    return err;
}

OSErr ReadResource(const FSForkControlBlock& fork, SInt64 position, ByteCount count, void* buffer,
                   ByteCount& actual) {
    FSItem item;
    if (OSErr err = ItemOf(fork, item)) return err;
    size_t done = 0;
    if (OSErr err =
            FSAppleDouble::ReadResourceFork(item.MetadataPath(), UInt64(position), count, buffer, done))
        return err;
    actual = done;
    // The partner read reports a short count without an error, so the end of the fork is turned
    // into eofErr here, as for data forks.
    return actual < count ? eofErr : noErr;
}

// Unlike a data fork write this reports all or nothing: on an error actual keeps the caller's 0.
OSErr WriteResource(const FSForkControlBlock& fork, SInt64 position, ByteCount count, const void* buffer,
                    ByteCount& actual) {
    FSItem item;
    if (OSErr err = ItemOf(fork, item)) return err;
    if (OSErr err = FSAppleDouble::WriteResourceFork(item.MetadataPath(), UInt64(position), count, buffer))
        return err;
    actual = count;
    return noErr;
}

} // namespace

OSErr FSGetDataForkName(HFSUniStr255* dataForkName) {
    if (!dataForkName) return paramErr;
    FSForkNames::Data(*dataForkName);
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName) {
    if (!resourceForkName) return paramErr;
    FSForkNames::Resource(*resourceForkName);
    return noErr;
}

namespace {

// Fills in what is known before the fork is opened. The descriptor and, where it applies, canWrite
// are set by the opening code, and the reference number is valid only once the block is in the
// table.
ForkPtr NewFork(const FSItem& item, SInt8 permissions, bool resource) {
    auto fork = std::make_shared<FSForkControlBlock>();
    fork->vRefNum = item.volume.vRefNum;
    fork->nodeID = item.nodeID;
    fork->resource = resource;
    fork->permission = permissions;
    fork->sharedWrite = (permissions & 0x07) == fsRdWrShPerm;
    return fork;
}

OSErr AddFork(const ForkPtr& fork, FSIORefNum* forkRefNum) {
    if (OSErr added = FSForkTable::Shared().Add(fork)) return added;
    if (forkRefNum) *forkRefNum = fork->refNum;
    return noErr;
}

// A data fork opened where its item was last seen, and checked on the open
// file rather than looked at first: one look at the disk instead of two. Any
// doubt sends the caller the long way, which finds the item again and gives
// the error that fits.
bool OpenDataForkInPlace(const FSRef* ref, SInt8 permissions, FSIORefNum* forkRefNum) {
    FSItem item;
    UInt64 birth = 0;
    if (!FSCatalog::Locate(ref, item, birth)) return false;
    ForkPtr fork = NewFork(item, permissions, false);
    FSStat opened;
    // The inode alone is not enough, since a file system may give a deleted file's inode to a new
    // file; the birth time is handed over for the check as well.
    if (OpenDataFork(item, permissions, *fork, opened) != noErr || !FSCatalog::IsItem(item, birth, opened))
        return false;
    return AddFork(fork, forkRefNum) == noErr;
}

} // namespace

// Tries the short way for data forks and otherwise resolves the reference first. A bad reference
// is therefore reported before an unknown fork name, and an unknown fork name before an item that
// is not a file.
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum) {
    if (forkRefNum) *forkRefNum = 0;
    FSForkNames::Fork which = FSForkNames::Which(forkNameLength, forkName);
    if (which == FSForkNames::kData && OpenDataForkInPlace(ref, permissions, forkRefNum)) return noErr;
    FSItem item;
    if (OSErr err = FSCatalog::Resolve(ref, item)) return err;
    if (which == FSForkNames::kUnknown) return errFSForkNotFound;
    if (!item.st.IsRegular()) return notAFileErr;
    ForkPtr fork = NewFork(item, permissions, which == FSForkNames::kResource);
    FSStat opened;
    OSErr err = fork->resource ? CheckResourceForkAccess(item, permissions, *fork)
                               : OpenDataFork(item, permissions, *fork, opened);
    if (err) return err;
    return AddFork(fork, forkRefNum);
}

namespace {

// Where the file a classic name stands for was last seen, without a look at
// the disk: through the node id of a short form, or in its folder.
bool LastSeenPath(const FSSpec& spec, std::string& path) {
    SInt16 volume = FSCatalog::VolumeOrDefault(spec.vRefNum);
    FSRef ref;
    FSItem seen;
    UInt64 birth = 0;
    // A short form carries the node ID in the name itself, so the folder is not needed. When that
    // ID cannot be located, the name is tried as an ordinary one in its folder.
    if (UInt32 shortID = FSNameCodec::ShortNameNodeID(spec.name)) {
        FSCatalog::MakeRef(volume, shortID, ref);
        if (FSCatalog::Locate(&ref, seen, birth)) {
            path = seen.path;
            return true;
        }
    }
    // An empty name stands for no child of the folder, and fsRtParID is the parent of the root,
    // which has no folder to look in. Both are left to the normal lookup.
    if (spec.name[0] == 0 || spec.parID == long(fsRtParID)) return false;
    FSCatalog::MakeRef(volume, spec.parID == 0 ? FSNodeRegistry::kRootID : UInt32(spec.parID), ref);
    if (!FSCatalog::Locate(&ref, seen, birth)) return false;
    path = seen.ChildPath(FSNameCodec::FromMacRoman(spec.name));
    return true;
}

// The file opened where it was last seen, then looked up as usual with the
// open file's stat standing for the look at that path: the lookup's checks
// all hold, and nothing can replace the file between its look and its open.
// Any doubt sends the caller the long way.
bool OpenForReadingFirst(const FSSpec& spec, FSIORefNum* forkRefNum) {
    std::string path;
    if (!LastSeenPath(spec, path)) return false;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    FSStat opened;
    FSItem folder, item;
    bool found = false;
    if (FSStat::OfFd(fd, opened) == 0 && opened.IsRegular()) {
        // This pass lasts only for the lookup and ends with the block, which is why the stat is
        // remembered a second time once the fork has been added.
        FSTreePass look(FSTreePass::kItemsOnly);
        FSTreePass::Remember(path, opened);
        // The lookup may arrive at a different item than the guessed path did. Path, device and
        // inode must all match before the open descriptor is accepted as that item's fork.
        found = FSClassicLookup::Item(spec.vRefNum, spec.parID, spec.name, folder, item) == noErr &&
                item.path == path && item.st.dev == opened.dev && item.st.ino == opened.ino;
    }
    if (!found) {
        close(fd);
        return false;
    }
    ForkPtr fork = NewFork(item, fsRdPerm, false);
    // From here on the fork block holds the descriptor, so the later failure return does not close
    // it.
    fork->fd = fd;
    if (opened.size >= kSequentialReadSize) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (AddFork(fork, forkRefNum) != noErr) return false;
    // The caller's own pass may answer a catalog read of the item from it.
    FSTreePass::Remember(path, opened);
    return true;
}

} // namespace

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, FSIORefNum* refNum) {
    if (!spec || !refNum) return paramErr;
    *refNum = 0;
    // Only plain reading takes this way, because it opens the file read-only; fsCurPerm might
    // still get write access through FSOpenFork.
    if ((permission & 0x07) == fsRdPerm && OpenForReadingFirst(*spec, refNum)) return noErr;
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(spec, &ref)) return err;
    HFSUniStr255 name;
    FSForkNames::Data(name);
    return FSOpenFork(&ref, name.length, name.unicode, permission, refNum);
}

// The fork leaves the table first, so the number is no longer valid whatever follows. A resource
// fork that was written may have ended up empty, and only then is its partner looked at for
// removal; a failed lookup does not fail the close.
OSErr FSCloseFork(FSIORefNum forkRefNum) {
    ForkPtr fork = forkRefNum > 0 ? FSForkTable::Shared().Remove(forkRefNum) : nullptr;
    if (!fork) return rfNumErr;
    FSItem item;
    if (fork->resource && fork->written && ItemOf(*fork, item) == noErr)
        FSAppleDouble::RemoveIfEmpty(item.MetadataPath());
    return noErr;
}

// The mark moves by what was really read, even on an error. Asking for 8 bytes at offset 5 of a
// 10-byte fork gives 5 bytes, leaves the mark at 10 and returns eofErr.
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount) {
    if (actualCount) *actualCount = 0;
    ForkPtr fork = FindFork(forkRefNum);
    if (!fork) return rfNumErr;
    if (requestCount > 0 && !buffer) return paramErr;
    SInt64 position;
    if (OSErr err = Position(*fork, positionMode, positionOffset, position)) return err;
    ByteCount actual = 0;
    OSErr err = fork->resource ? ReadResource(*fork, position, requestCount, buffer, actual)
                               : ReadData(*fork, position, requestCount, buffer, actual);
    DropFromCache(*fork, positionMode, position, actual);
    fork->mark = position + SInt64(actual);
    if (actualCount) *actualCount = actual;
    return err;
}

// Shares the position rules of FSReadFork, but needs canWrite, which was settled when the fork was
// opened.
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount) {
    if (actualCount) *actualCount = 0;
    ForkPtr fork = FindFork(forkRefNum);
    if (!fork) return rfNumErr;
    if (!fork->canWrite) return wrPermErr;
    if (requestCount > 0 && !buffer) return paramErr;
    SInt64 position;
    if (OSErr err = Position(*fork, positionMode, positionOffset, position)) return err;
    ByteCount actual = 0;
    OSErr err = fork->resource ? WriteResource(*fork, position, requestCount, buffer, actual)
                               : WriteData(*fork, position, requestCount, buffer, actual);
    DropFromCache(*fork, positionMode, position, actual);
    fork->mark = position + SInt64(actual);
    // Set even when the write failed, because part of the data may have been stored; closing and
    // the volume's bookkeeping must then still take notice.
    fork->written = true;
    FSVolumeTable::Shared().NoteWrite(fork->vRefNum, fork->resource);
    if (actualCount) *actualCount = actual;
    return err;
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position) {
    ForkPtr fork = FindFork(forkRefNum);
    if (!fork) return rfNumErr;
    if (position) *position = fork->mark;
    return noErr;
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
    ForkPtr fork = FindFork(forkRefNum);
    if (!fork) return rfNumErr;
    SInt64 position;
    if (OSErr err = Position(*fork, positionMode, positionOffset, position)) return err;
    SInt64 size;
    if (OSErr err = ForkSize(*fork, size)) return err;
    // The mark may stand at the end but not beyond it, and a refused call leaves it where it was.
    // With size 100, position 100 is accepted and 101 gives eofErr.
    if (position > size) return eofErr;
    fork->mark = position;
    return noErr;
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize) {
    ForkPtr fork = FindFork(forkRefNum);
    if (!fork) return rfNumErr;
    SInt64 size;
    OSErr err = ForkSize(*fork, size);
    if (forkSize) *forkSize = err ? 0 : size;
    return err;
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
    ForkPtr fork = FindFork(forkRefNum);
    if (!fork) return rfNumErr;
    if (!fork->canWrite) return wrPermErr;
    SInt64 size;
    // Position works out the new size here: fsAtMark cuts the fork at the mark, and an offset of
    // -100 from the end takes off the last 100 bytes.
    if (OSErr err = Position(*fork, positionMode, positionOffset, size)) return err;
    if (fork->resource) {
        FSItem item;
        if (OSErr err = ItemOf(*fork, item)) return err;
        if (OSErr err = FSAppleDouble::SetResourceForkSize(item.MetadataPath(), UInt64(size))) return err;
    } else if (ftruncate(fork->fd, off_t(size)) != 0) {
        return FSStatusFromErrno(errno);
    }
    // A mark beyond the new end is pulled back to it: mark 500 and new size 200 give mark 200.
    // Growing the fork leaves the mark alone.
    if (fork->mark > size) fork->mark = size;
    fork->written = true;
    FSVolumeTable::Shared().NoteWrite(fork->vRefNum, fork->resource);
    return noErr;
}

OSErr FSAllocateFork(FSIORefNum forkRefNum, UInt16 flags, UInt16 positionMode, SInt64 positionOffset,
                     UInt64 requestCount, UInt64* actualCount) {
    if (actualCount) *actualCount = 0;
    ForkPtr fork = FindFork(forkRefNum);
    if (!fork) return rfNumErr;
    if (!fork->canWrite) return wrPermErr;
    if (flags & ~UInt16(kFSAllocAllOrNothingMask | kFSAllocContiguousMask | kFSAllocNoRoundUpMask))
        return errFSBadAllocFlags;
    SInt64 start;
    if (OSErr err = Position(*fork, positionMode, positionOffset, start)) return err;
    // start is never negative after Position, so the subtraction cannot overflow, while adding the
    // two numbers first could. It also keeps the casts to off_t below in range.
    if (requestCount > UInt64(INT64_MAX - start)) return fileBoundsErr;
    // The resource fork lives in a small file that is rewritten whole; only
    // the data fork has room worth reserving.
    if (!fork->resource && requestCount > 0) {
        // FALLOC_FL_KEEP_SIZE reserves the blocks without changing the fork's size, so a later
        // FSGetForkSize does not show the reserved room.
        if (fallocate(fork->fd, FALLOC_FL_KEEP_SIZE, off_t(start), off_t(requestCount)) != 0) {
            if (errno != EOPNOTSUPP && errno != ENOSYS) return FSStatusFromErrno(errno);
            // The file system reserves nothing ahead; it must at least have
            // the room now.
            struct statvfs vfs;
            // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 are 4,096,000 bytes,
            // so a request for 5,000,000 gives dskFulErr. Nothing is reserved in this case, and if
            // fstatvfs itself fails the request is let through.
            if (fstatvfs(fork->fd, &vfs) == 0 && UInt64(vfs.f_bavail) * vfs.f_frsize < requestCount)
                return dskFulErr;
        }
    }
    if (actualCount) *actualCount = requestCount;
    return noErr;
}

OSErr FSFlushFork(FSIORefNum forkRefNum) {
    ForkPtr fork = FindFork(forkRefNum);
    if (!fork) return rfNumErr;
    // Resource forks hold no descriptor and so return noErr without any work here.
    if (fork->fd >= 0 && fdatasync(fork->fd) != 0) return FSStatusFromErrno(errno);
    return noErr;
}

// Reports on one fork by its number, or steps through the open forks when the number is 0. Each
// output pointer may be null and is then skipped.
OSErr FSGetForkCBInfo(FSIORefNum desiredRefNum, FSVolumeRefNum volume, short* iterator,
                      FSIORefNum* actualRefNum, FSForkInfo* forkInfo, FSRef* ref, HFSUniStr255* outForkName) {
    ForkPtr fork;
    if (desiredRefNum != 0) {
        fork = FindFork(desiredRefNum);
        if (!fork) return rfNumErr;
    } else {
        if (!iterator) return paramErr;
        // The iterator holds how many forks were already returned: starting from 0, the first call
        // asks for number 1. It is raised only after a fork was found, so reaching the end leaves
        // it unchanged.
        fork = FSForkTable::Shared().Nth(volume, *iterator + 1);
        if (!fork) return errFSNoMoreItems;
        ++*iterator;
    }
    if (actualRefNum) *actualRefNum = fork->refNum;
    if (ref) FSCatalog::MakeRef(fork->vRefNum, fork->nodeID, *ref);
    if (outForkName) fork->resource ? FSForkNames::Resource(*outForkName) : FSForkNames::Data(*outForkName);
    if (forkInfo) {
        *forkInfo = FSForkInfo{};
        SInt64 size = 0;
        ForkSize(*fork, size);
        forkInfo->permissions = fork->permission;
        forkInfo->volume = fork->vRefNum;
        forkInfo->nodeID = fork->nodeID;
        forkInfo->forkID = fork->resource ? 0xFF : 0;
        forkInfo->currentPosition = UInt64(fork->mark);
        forkInfo->logicalEOF = UInt64(size);
        forkInfo->physicalEOF = UInt64(size);
    }
    return noErr;
}
