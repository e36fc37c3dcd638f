// Putting items into the Trash as the freedesktop.org trash specification
// asks: the note is made first, exclusively, so that two programs trashing
// items of one name never share a note; then the item moves in beside it.
#include "files/catalog/FSCatalog.h"
#include "files/folders/FSFolderLocator.h"
#include "files/FSPosixStatus.h"
#include "files/folders/Folders.h"
#include "files/folders/Trash.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The path as a URL path: bytes other than unreserved ones and '/' escaped.
std::string EscapedPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

std::string NoteText(const std::string& originalPath) {
    char date[32] = {};
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + EscapedPath(originalPath) + "\nDeletionDate=" + date + "\n";
}

// EEXIST when a note of that name is there already.
int WriteNote(const std::string& notePath, const std::string& text) {
    int fd = open(notePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            close(fd);
            unlink(notePath.c_str());
            return err;
        }
        written += size_t(n);
    }
    return close(fd) == 0 ? 0 : errno;
}

} // namespace

OSErr FSMoveObjectToTrash(const FSRef* ref, FSRef* newRef) {
    FSItem item;
    if (OSErr err = FSCatalog::Resolve(ref, item)) return err;
    if (item.IsRoot()) return badMovErr;
    std::string files;
    if (OSErr err = FSFolderLocator::Locate(item.volume.vRefNum, kTrashFolderType, true, files)) return err;
    std::string notePath = files.substr(0, files.rfind('/')) + "/info/" + item.name + ".trashinfo";
    if (int err = WriteNote(notePath, NoteText(item.path))) return err == EEXIST ? dupFNErr : FSStatusFromErrno(err);
    FSItem trash;
    OSErr err = FSCatalog::FromPath(files, true, trash);
    FSRef trashRef;
    if (err == noErr) {
        FSCatalog::MakeRef(trash, trashRef);
        err = FSMoveObject(ref, &trashRef, newRef);
    }
    if (err != noErr) unlink(notePath.c_str());
    return err;
}
