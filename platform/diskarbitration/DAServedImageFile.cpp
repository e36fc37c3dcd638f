/*
 * Runs a small FUSE file system holding one file whose bytes come from a DAImageSource. Start
 * makes the folder, mounts it and starts a thread in fuse_loop; that loop runs the callbacks one
 * at a time, and they reach the object through FUSE's private data. Read and Write clip requests
 * to the length taken in Start, so the source is asked only for bytes inside it. Stop ends the
 * loop and cleans up, and the destructor calls it; the object must stay at one address while it
 * serves.
 */
#include "diskarbitration/DAServedImageFile.h"

#include "appleevents/SocketFolder.h"
#include "base/MacErrors.h"

#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kImagesFolder[] = "images";

DAServedImageFile& Served() {
    // The context is valid only while FUSE runs a callback, so this must not be called from
    // elsewhere; private_data is the this given to fuse_new.
    return *static_cast<DAServedImageFile*>(fuse_get_context()->private_data);
}

bool IsServedFile(const char* path) {
    return path[0] == '/' && Served().Name() == path + 1;
}

int GetAttr(const char* path, struct stat* st, struct fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    st->st_uid = getuid();
    st->st_gid = getgid();
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0500;
        st->st_nlink = 2;
        return 0;
    }
    if (!IsServedFile(path)) return -ENOENT;
    st->st_mode = S_IFREG | (Served().Source().Writable() ? 0600 : 0400);
    st->st_nlink = 1;
    st->st_size = off_t(Served().Length());
    st->st_blksize = 2048;
    st->st_blocks = st->st_size / 512;
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, struct fuse_file_info*,
            enum fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0) return -ENOENT;
    // An offset of 0 for each entry tells FUSE to collect the whole listing in this one call.
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, Served().Name().c_str(), nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

int Open(const char* path, struct fuse_file_info* info) {
    if (!IsServedFile(path)) return -ENOENT;
    if ((info->flags & O_ACCMODE) != O_RDONLY && !Served().Source().Writable()) return -EROFS;
    // Every change comes through this file, so the page cache stays true.
    info->keep_cache = 1;
    return 0;
}

int Write(const char* path, const char* buffer, size_t size, off_t offset, struct fuse_file_info*) {
    if (!IsServedFile(path)) return -ENOENT;
    DAServedImageFile& served = Served();
    if (offset < 0) return -EINVAL;
    // The file keeps the image's length: a device never grows.
    if (UInt64(offset) >= served.Length()) return size ? -ENOSPC : 0;
    // With a length of 10000, a write of 4096 bytes at 8192 stores 1808 and reports that short
    // count.
    size_t count = size_t(std::min<UInt64>(size, served.Length() - UInt64(offset)));
    if (!served.Source().Write(UInt64(offset), count, buffer)) return -EIO;
    return int(count);
}

int Sync(const char* path, int, struct fuse_file_info*) {
    if (!IsServedFile(path)) return -ENOENT;
    return Served().Source().Flush() ? 0 : -EIO;
}

int Flush(const char* path, struct fuse_file_info*) {
    // FUSE calls this at each close of a descriptor, so a flush that fails shows up there as EIO.
    return Sync(path, 0, nullptr);
}

int Read(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info*) {
    if (!IsServedFile(path)) return -ENOENT;
    DAServedImageFile& served = Served();
    if (offset < 0) return -EINVAL;
    if (UInt64(offset) >= served.Length()) return 0;
    size_t count = size_t(std::min<UInt64>(size, served.Length() - UInt64(offset)));
    if (!served.Source().Read(UInt64(offset), count, buffer)) return -EIO;
    return int(count);
}

std::string ImagesFolder() {
    return SocketFolder::DefaultPath() + "/" + kImagesFolder;
}

} // namespace

DAServedImageFile::DAServedImageFile(std::unique_ptr<DAImageSource> source, std::string name)
    : fSource(std::move(source)), fName(std::move(name)) {
    // A name the file system cannot hold becomes a plain one.
    if (fName.empty() || fName.size() > 255 || fName.find('/') != std::string::npos || fName == "." ||
        fName == "..")
        fName = "image";
}

DAServedImageFile::~DAServedImageFile() {
    Stop();
}

bool DAServedImageFile::IsServedPath(const std::string& path) {
    // The closing slash keeps a sibling such as "images2" from matching. Only the text is
    // compared; the file need not exist.
    const std::string folder = ImagesFolder() + "/";
    return path.compare(0, folder.size(), folder) == 0;
}

OSStatus DAServedImageFile::Start() {
    if (fFuse) return noErr;
    // The length is fixed before the thread starts, so the callbacks can read it without a lock.
    fLength = fSource->Length();
    SocketFolder runtime;
    if (OSStatus status = runtime.OpenDefault(true); status != noErr)
        return Refuse(status, runtime.ErrorText());
    // Served files share this folder, each in a subfolder of its own, so finding it already there
    // is no error.
    if (mkdirat(runtime.Descriptor(), kImagesFolder, 0700) != 0 && errno != EEXIST)
        return Refuse(permErr, "cannot make the folder " + ImagesFolder() + ": " + std::strerror(errno));
    std::string folder = ImagesFolder() + "/XXXXXX";
    // mkdtemp replaces the X's in the string itself, so folder then holds the real path.
    if (!mkdtemp(folder.data())) return Refuse(permErr, "cannot make a folder in " + ImagesFolder());
    fMountPoint = folder;

    const struct fuse_operations operations = [] {
        struct fuse_operations ops {};
        ops.getattr = GetAttr;
        ops.readdir = ReadDir;
        ops.open = Open;
        ops.read = Read;
        ops.write = Write;
        ops.fsync = Sync;
        ops.flush = Flush;
        return ops;
    }();
    char program[] = "kavor";
    char option[] = "-o";
    char readOnlyValues[] = "ro,fsname=kavor,subtype=kavor-image";
    char writableValues[] = "fsname=kavor,subtype=kavor-image";
    // With "ro" the kernel itself turns writers away, ahead of the check in Open.
    char* values = fSource->Writable() ? writableValues : readOnlyValues;
    char* argv[] = {program, option, values, nullptr};
    struct fuse_args args = FUSE_ARGS_INIT(3, argv);
    fFuse = fuse_new(&args, &operations, sizeof operations, this);
    // The library copies the arguments it adds to.
    fuse_opt_free_args(&args);
    if (!fFuse) return Refuse(ioErr, "FUSE is not available here");
    if (fuse_mount(fFuse, fMountPoint.c_str()) != 0) {
        fuse_destroy(fFuse);
        // Cleared so that Stop does nothing and Start can be tried again.
        fFuse = nullptr;
        return Refuse(ioErr, "cannot mount a FUSE file system on " + fMountPoint + " (is /dev/fuse there?)");
    }
    fFilePath = fMountPoint + "/" + fName;
    struct fuse* fs = fFuse;
    fThread = std::thread([fs] { fuse_loop(fs); });
    return noErr;
}

void DAServedImageFile::Stop() {
    if (!fFuse) return;
    // Unmounting ends the loop's wait for the kernel's next request.
    fuse_exit(fFuse);
    fuse_unmount(fFuse);
    // The join comes before fuse_destroy because the thread still uses the handle, and the
    // source's Flush comes after it, when no more writes can arrive.
    if (fThread.joinable()) fThread.join();
    fuse_destroy(fFuse);
    fSource->Flush();
    fFuse = nullptr;
    rmdir(fMountPoint.c_str());
    fFilePath.clear();
}

OSStatus DAServedImageFile::Refuse(OSStatus code, std::string text) {
    // Takes back the folder from mkdtemp when Start got that far.
    if (!fMountPoint.empty()) rmdir(fMountPoint.c_str());
    fMountPoint.clear();
    fErrorText = std::move(text);
    return code;
}
