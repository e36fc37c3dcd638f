/*
 * Makes scratch files that stay locked while in use, and clears away those whose lock is gone. The
 * hold given to the caller is the open descriptor itself, and the lock lasts until
 * FSReleaseTemporaryFile closes it or the process ends. FSRemoveStaleTemporaryFiles tries for the
 * same lock on each file with the prefix and deletes the file when it gets it.
 */
#include "files/folders/FSTemporaryFiles.h"

#include "files/catalog/FSCatalog.h"
#include "files/folders/FSFolderLocator.h"
#include "files/catalog/FSNameCodec.h"
#include "files/FSPosixStatus.h"
#include "files/catalog/FSStat.h"
#include "files/folders/Folders.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// The name may have passed to another file since fd was opened; equal device and inode numbers
// show that it still leads to the locked one.
bool SameFile(int fd, const std::string& path) {
    FSStat opened, there;
    return FSStat::OfFd(fd, opened) == 0 && FSStat::Of(path, false, there) == 0 && there.IsRegular() &&
           opened.dev == there.dev && opened.ino == there.ino;
}

// The names are gathered before the caller deletes anything, since readdir need not give a steady
// picture of a folder that changes under it.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir))
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

} // namespace

OSErr FSMakeTemporaryFile(short vRefNum, const char* prefix, FSRef* folder, HFSUniStr255* name, SInt32* hold) {
    // Past this check hold is -1 until the file is complete, a value FSReleaseTemporaryFile
    // ignores.
    if (!prefix || !hold) return paramErr;
    *hold = -1;
    std::string path;
    if (OSErr err = FSFolderLocator::Locate(vRefNum, kTemporaryFolderType, true, path)) return err;
    std::string file = path + "/" + prefix + "XXXXXX";
    int fd = mkostemp(file.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return FSStatusFromErrno(errno);
    // Nobody else can have it yet: the lock is only refused by a broken
    // file system, and then the file would not be safe to keep.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // unlink and close may change errno, so it is kept first.
        int err = errno;
        unlink(file.c_str());
        close(fd);
        return FSStatusFromErrno(err);
    }
    FSItem item;
    if (OSErr err = FSCatalog::FromPath(path, true, item)) {
        unlink(file.c_str());
        close(fd);
        return err;
    }
    if (folder) FSCatalog::MakeRef(item, *folder);
    if (name) FSNameCodec::ToHFSUniStr255(file.substr(file.rfind('/') + 1), *name);
    *hold = fd;
    return noErr;
}

void FSReleaseTemporaryFile(SInt32 hold) {
    if (hold >= 0) close(int(hold));
}

long FSRemoveStaleTemporaryFiles(short vRefNum, const char* prefix) {
    std::string folder;
    // An empty prefix would match the names of all files in the folder, so it removes nothing.
    if (!prefix || !*prefix || FSFolderLocator::Locate(vRefNum, kTemporaryFolderType, false, folder)) return 0;
    long removed = 0;
    for (const std::string& name : NamesStartingWith(folder, prefix)) {
        std::string path = folder + "/" + name;
        // O_NONBLOCK keeps the open from waiting when the name is a pipe without a writer.
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // A file still locked belongs to a running copy.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path) && unlink(path.c_str()) == 0) ++removed;
        close(fd);
    }
    return removed;
}
