/*
 * Turns a folder type and a volume number into a path, and makes the folder when asked. Locate
 * picks the rule by type: the temporary folder and the Trash depend on the volume, while the other
 * types come from the environment or the home folder and ignore it. All but Documents must pass
 * FSPrivateFolder::Ensure. The environment is read again at each call; what is remembered is the
 * replacement folder of a volume, shared between threads under a mutex.
 */
#include "files/folders/FSFolderLocator.h"

#include "files/catalog/FSCatalog.h"
#include "files/FSPosixStatus.h"
#include "files/folders/FSPrivateFolder.h"
#include "files/folders/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folders made in place of one whose name somebody else holds, per volume.
std::mutex sReplacementsMutex;
// The key is the volume number Temporary has settled on, so a call with 0 and one with the number
// of $TMPDIR's volume share an entry.
std::map<short, std::string> sReplacements;

std::string Uid() {
    return std::to_string(geteuid());
}

} // namespace

bool FSFolderLocator::IsDomain(short vRefNum) {
    // The domain constants run without a gap from -32768 to -32763; they and 0 name no particular
    // volume.
    return vRefNum == 0 || (vRefNum >= kOnSystemDisk && vRefNum <= kUserDomain);
}

std::string FSFolderLocator::Home() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd* pw = getpwuid(geteuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

std::string FSFolderLocator::XDG(const char* variable, const char* fallback) {
    const char* value = getenv(variable);
    if (value && value[0] == '/') return value;
    return Home() + "/" + fallback;
}

short FSFolderLocator::VolumeOfPath(const std::string& path) {
    FSItem item;
    // A path that cannot be resolved gives 0, so a cache folder not made yet does not match a
    // volume of another number, and Temporary goes on to the volume's root.
    return FSCatalog::FromPath(path, true, item) == noErr ? item.volume.vRefNum : 0;
}

OSErr FSFolderLocator::Private(const std::string& path, bool create) {
    int err = FSPrivateFolder::Ensure(path, create);
    return err == ENOENT && !create ? fnfErr : FSStatusFromErrno(err);
}

OSErr FSFolderLocator::Temporary(short vRefNum, bool create, std::string& path) {
    const char* tmpdir = getenv("TMPDIR");
    std::string tmp = tmpdir && tmpdir[0] == '/' ? tmpdir : "/tmp";
    short volume = IsDomain(vRefNum) ? VolumeOfPath(tmp) : vRefNum;
    FSItem root;
    if (OSErr err = FSCatalog::VolumeRoot(volume, root)) return err;
    std::string cache = XDG("XDG_CACHE_HOME", ".cache");
    std::string parent;
    // The order decides when several places are on the volume: $TMPDIR wins over the cache folder.
    // parent is kept for a replacement made beside the usual folder.
    if (VolumeOfPath(tmp) == volume) {
        parent = tmp, path = tmp + "/Kavor-" + Uid();
    } else if (VolumeOfPath(cache) == volume) {
        parent = cache + "/Kavor", path = parent + "/Temporary Items";
    } else {
        // A root of "/" becomes empty so that the path does not start with two slashes; a volume
        // at /mnt/disk gives "/mnt/disk/.Kavor-Temporary-1000" for user 1000.
        parent = root.path, path = (root.path == "/" ? "" : root.path) + "/.Kavor-Temporary-" + Uid();
    }
    int err = FSPrivateFolder::Ensure(path, create);
    // EEXIST alone leads on to a replacement; success and other errors are answered here.
    if (err != EEXIST) return err == ENOENT && !create ? fnfErr : FSStatusFromErrno(err);
    std::lock_guard lock(sReplacementsMutex);
    std::string& replacement = sReplacements[volume];
    // The remembered folder may have been deleted since, so it is checked at each use. replacement
    // refers into the map, which makes the assignment below last for later calls.
    if (replacement.empty() || FSPrivateFolder::Ensure(replacement, false) != 0) {
        if (!create) return fnfErr;
        replacement = FSPrivateFolder::MakeUnique(parent, "Kavor-" + Uid());
        if (replacement.empty()) return FSStatusFromErrno(errno);
    }
    path = replacement;
    return noErr;
}

OSErr FSFolderLocator::Trash(short vRefNum, bool create, std::string& path) {
    std::string homeTrash = XDG("XDG_DATA_HOME", ".local/share") + "/Trash";
    std::string trash = homeTrash;
    if (!IsDomain(vRefNum) && vRefNum != VolumeOfPath(Home())) {
        FSItem root;
        if (OSErr err = FSCatalog::VolumeRoot(vRefNum, root)) return err;
        trash = (root.path == "/" ? "" : root.path) + "/.Trash-" + Uid();
    }
    path = trash + "/files";
    // Ensure checks just the last folder of a path, so the trash folder is checked by itself
    // before the folders inside it.
    if (OSErr err = Private(trash, create)) return err;
    if (create) Private(trash + "/info", true);
    return Private(path, create);
}

OSErr FSFolderLocator::Locate(short vRefNum, OSType folderType, bool create, std::string& path) {
    switch (folderType) {
    case kTemporaryFolderType:
        return Temporary(vRefNum, create, path);
    case kTrashFolderType:
        return Trash(vRefNum, create, path);
    case kPreferencesFolderType:
        path = XDG("XDG_CONFIG_HOME", ".config");
        return Private(path, create);
    case kApplicationSupportFolderType:
        path = XDG("XDG_DATA_HOME", ".local/share");
        return Private(path, create);
    case kDocumentsFolderType:
        // The user's own folder, shared as the user set it: made when
        // missing, its mode never changed.
        path = Home() + "/Documents";
        if (create && mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return FSStatusFromErrno(errno);
        {
            // stat follows links, so a Documents that is a link to a folder is accepted, unlike
            // the private folders.
            struct stat info {};
            if (stat(path.c_str(), &info) != 0) return fnfErr;
            return S_ISDIR(info.st_mode) ? noErr : fnfErr;
        }
    default:
        return fnfErr;
    }
}
