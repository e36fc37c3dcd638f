// The Folder Manager's calls.
#include "files/catalog/FSCatalog.h"
#include "files/folders/FSFolderLocator.h"
#include "files/catalog/FSNameCodec.h"
#include "files/FSPosixStatus.h"
#include "files/catalog/FSStat.h"
#include "files/folders/Folders.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

OSErr FSFindFolder(short vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
    std::string path;
    // Locate may have made the folder by the time a later step fails, and it is not removed again
    // then.
    if (OSErr err = FSFolderLocator::Locate(vRefNum, folderType, createFolder, path)) return err;
    FSItem item;
    if (OSErr err = FSCatalog::FromPath(path, true, item)) return err;
    if (foundRef) FSCatalog::MakeRef(item, *foundRef);
    return noErr;
}

OSErr FindFolder(short vRefNum, OSType folderType, Boolean createFolder, short* foundVRefNum,
                 long* foundDirID) {
    FSRef ref;
    if (OSErr err = FSFindFolder(vRefNum, folderType, createFolder, &ref)) return err;
    FSItem item;
    // The ref goes back through Resolve to get the two numbers this call answers with. They come
    // from the folder found, so a domain constant passed as vRefNum does not come back as the
    // volume.
    if (OSErr err = FSCatalog::Resolve(&ref, item)) return err;
    if (foundVRefNum) *foundVRefNum = item.volume.vRefNum;
    if (foundDirID) *foundDirID = long(item.nodeID);
    return noErr;
}

OSErr FindFreeTemporaryName(short vRefNum, FSRef* folder, HFSUniStr255* name) {
    std::string path;
    if (OSErr err = FSFolderLocator::Locate(vRefNum, kTemporaryFolderType, true, path)) return err;
    std::string file = path + "/kavor-XXXXXX";
    int fd = mkostemp(file.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return FSStatusFromErrno(errno);
    // Inode numbers are unique only within one device, so both numbers must match.
    FSStat made, there;
    bool same = FSStat::OfFd(fd, made) == 0 && FSStat::Of(file, false, there) == 0 && made.dev == there.dev &&
                made.ino == there.ino;
    // The descriptor stays open until after the unlink: while it is open the inode number cannot
    // pass to another file, which keeps the comparison true.
    if (same) unlink(file.c_str());
    close(fd);
    if (!same) return ioErr;
    FSItem item;
    if (OSErr err = FSCatalog::FromPath(path, true, item)) return err;
    if (folder) FSCatalog::MakeRef(item, *folder);
    // mkostemp has put its own letters in place of the X's in file, so the part after the last
    // slash is the final name.
    if (name) FSNameCodec::ToHFSUniStr255(file.substr(file.rfind('/') + 1), *name);
    return noErr;
}
