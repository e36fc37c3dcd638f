/*
 * Fills an FSStat from statx, by path or by open descriptor. Lookups by path that do not follow a
 * final link ask the thread's FSTreePass first, and a result from the disk is handed to it for
 * later calls.
 */
#include "files/catalog/FSStat.h"

#include "files/catalog/FSTreePass.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

FSStat::Time TimeOf(const struct statx_timestamp& t) {
    FSStat::Time out;
    out.seconds = t.tv_sec;
    out.nanoseconds = t.tv_nsec;
    return out;
}

void Fill(const struct statx& sx, FSStat& out) {
    out.mode = sx.stx_mode;
    out.nlink = sx.stx_nlink;
    out.uid = sx.stx_uid;
    out.gid = sx.stx_gid;
    out.size = sx.stx_size;
    out.blocks = sx.stx_blocks;
    out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.ino = sx.stx_ino;
    out.hasMountID = (sx.stx_mask & STATX_MNT_ID) != 0;
    out.mountID = out.hasMountID ? sx.stx_mnt_id : 0;
    out.accessTime = TimeOf(sx.stx_atime);
    out.hasBirthTime = (sx.stx_mask & STATX_BTIME) != 0;
    // The modification time stands in as the date when the creation time is unknown; hasBirthTime
    // stays false, so Birth() does not take it for part of the identity.
    out.birthTime = out.hasBirthTime ? TimeOf(sx.stx_btime) : TimeOf(sx.stx_mtime);
    out.changeTime = TimeOf(sx.stx_ctime);
    out.modifyTime = TimeOf(sx.stx_mtime);
}

int StatX(int dirfd, const char* path, int flags, FSStat& out) {
    struct statx sx {};
    // On failure out is left as it was.
    if (statx(dirfd, path, flags, STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID, &sx) != 0) return errno;
    Fill(sx, out);
    return 0;
}

} // namespace

UInt64 FSStat::Birth() const {
    return hasBirthTime ? UInt64(birthTime.seconds) * 1000000000ULL + birthTime.nanoseconds : 0;
}

bool FSStat::IsDirectory() const {
    return S_ISDIR(mode);
}
bool FSStat::IsRegular() const {
    return S_ISREG(mode);
}
bool FSStat::IsSymlink() const {
    return S_ISLNK(mode);
}
bool FSStat::IsSpecial() const {
    return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode);
}

int FSStat::Of(const std::string& path, bool follow, FSStat& out) {
    // This neither asks nor feeds the pass, which keeps the stats of links themselves under the
    // same paths.
    if (follow) return StatX(AT_FDCWD, path.c_str(), 0, out);
    if (FSTreePass::Recall(path, out)) return 0;
    int err = StatX(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, out);
    // Failures are not kept, so a missing item is looked up again each time.
    if (!err) FSTreePass::Remember(path, out);
    return err;
}

int FSStat::OfFd(int fd, FSStat& out) {
    return StatX(fd, "", AT_EMPTY_PATH, out);
}
