/*
 * Keeps the table of mounted volumes and answers which volume a number, an index or an item's path
 * stands for. RefreshLocked matches the kernel's mount list against the known entries, marks those
 * that are gone as unmounted and appends new ones; entries are never removed, so numbers are not
 * reused for another mount. Public methods take fMutex and copy results out, while the methods
 * ending in Locked expect it to be held. The table is loaded on first use and read again only by
 * Refresh, by ByIndex at the start of a listing, or when an item's volume is not found.
 */
#include "files/volumes/FSVolumeTable.h"

#include "files/volumes/FSMountInfo.h"
#include "files/catalog/FSStat.h"
#include "files/catalog/FSTreePass.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// File systems that hold no user files: the kernel's own views, control file
// systems, and memory file systems.
const std::set<std::string> kPseudoTypes = {
    "autofs",      "bdev",       "binder",    "binfmt_misc",
    "bpf",         "cgroup",     "cgroup2",   "configfs",
    "cpuset",      "debugfs",    "devfs",     "devpts",
    "devtmpfs",    "efivarfs",   "fusectl",   "fuse.gvfsd-fuse",
    "fuse.portal", "hugetlbfs",  "mqueue",    "nfsd",
    "none",        "nsfs",       "pipefs",    "proc",
    "pstore",      "ramfs",      "resctrl",   "rootfs",
    "rpc_pipefs",  "securityfs", "selinuxfs", "smackfs",
    "sockfs",      "sysfs",      "tmpfs",     "tracefs",
};

// These types set the remote flag, for which FSOpenVolumeDevice refuses to open a device.
const std::set<std::string> kRemoteTypes = {
    "9p",          "afs",        "ceph",      "cifs",   "coda",  "davfs", "fuse.davfs2", "fuse.glusterfs",
    "fuse.rclone", "fuse.sshfs", "glusterfs", "lustre", "ncpfs", "nfs",   "nfs4",        "smb3",
    "smbfs",
};

// The default for a volume's case rule, which SetCaseInsensitive can override.
const std::set<std::string> kCaseInsensitiveTypes = {
    "exfat", "hfs", "hfsplus", "msdos", "ntfs", "ntfs3", "vfat",
};

std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// "\x20" escapes of the udev link names.
std::string UnescapeUdev(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned value;
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::sscanf(name.substr(i + 2, 2).c_str(), "%2x", &value) == 1) {
            out += char(value);
            // Together with the loop's own step this passes the four characters of the escape: in
            // "My\x20Disk" the backslash is at 2, a space is added and reading goes on at 6.
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// The name of the link in a /dev/disk/by-* folder that points at the device.
std::string UdevLinkTo(const char* folder, const std::string& device) {
    // RealPath gives an empty string for a link that leads nowhere, so an empty device would match
    // such a link.
    if (device.empty()) return std::string();
    DIR* dir = opendir(folder);
    if (!dir) return std::string();
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        if (RealPath(std::string(folder) + "/" + entry->d_name) == device) {
            found = UnescapeUdev(entry->d_name);
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string VolumeName(const FSMountEntry& mount, const std::string& device) {
    // The disk's label comes first; without one the name is the last part of the mount point, so
    // /media/usb gives "usb". The root has no last part and gets a fixed name.
    std::string label = UdevLinkTo("/dev/disk/by-label", device);
    if (!label.empty()) return label;
    if (mount.mountPoint == "/") return "File System";
    return mount.mountPoint.substr(mount.mountPoint.rfind('/') + 1);
}

std::string VolumeUUID(const FSMountEntry& mount, const std::string& device) {
    std::string uuid = UdevLinkTo("/dev/disk/by-uuid", device);
    if (!uuid.empty()) return uuid;
    // Without a UUID link the file system's own id stands in, marked "fsid-" so that it cannot be
    // taken for a UUID. If statvfs fails the result is empty, which MountedAgain does not accept
    // as a match.
    struct statvfs vfs {};
    if (statvfs(mount.mountPoint.c_str(), &vfs) != 0) return std::string();
    char text[40];
    std::snprintf(text, sizeof text, "fsid-%016llx", (unsigned long long)vfs.f_fsid);
    return text;
}

bool IsFolder(const std::string& path) {
    FSStat st;
    return FSStat::Of(path, true, st) == 0 && st.IsDirectory();
}

// Runs only when a mount is first met, so name, uuid and deviceName keep their first values;
// RefreshLocked updates what may change later.
void Describe(const FSMountEntry& mount, FSVolume& volume) {
    volume.mountID = mount.mountID;
    volume.dev = mount.dev;
    volume.mountPoint = mount.mountPoint;
    volume.fsType = mount.fsType;
    volume.source = mount.source;
    volume.readOnly = mount.HasOption("ro");
    volume.remote = kRemoteTypes.count(mount.fsType) != 0;
    volume.caseInsensitive = kCaseInsensitiveTypes.count(mount.fsType) != 0;
    // Only a source under /dev/ is resolved, through links, to the real device: one that leads to
    // /dev/sda1 gives the device name sda1. Network and virtual sources leave it empty.
    std::string device = mount.source.rfind("/dev/", 0) == 0 ? RealPath(mount.source) : std::string();
    volume.deviceName = device.empty() ? std::string() : device.substr(device.rfind('/') + 1);
    volume.name = VolumeName(mount, device);
    volume.uuid = VolumeUUID(mount, device);
    volume.mounted = true;
}

bool IsUnder(const std::string& path, const std::string& folder) {
    // The root needs its own case, since the character after "/" in "/home" is not a slash.
    if (folder == "/") return true;
    // The next character must end the path or be a slash; otherwise "/home2" would count as lying
    // under "/home".
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

FSVolumeTable& FSVolumeTable::Shared() {
    // Never deleted, so code that runs while the program exits can still use the table.
    static FSVolumeTable* table = new FSVolumeTable;
    return *table;
}

void FSVolumeTable::Refresh() {
    std::lock_guard lock(fMutex);
    RefreshLocked();
}

void FSVolumeTable::RefreshLocked() {
    std::vector<FSMountEntry> mounts = FSMountInfo::ReadSelf();
    // Entries not met again in the loop below remain unmounted.
    for (Entry& e : fEntries)
        e.volume.mounted = false;
    for (size_t i = 0; i < mounts.size(); ++i) {
        const FSMountEntry& mount = mounts[i];
        Entry* entry = nullptr;
        // Kernel mount ids are reused, so the mount point, root and source must agree too before
        // an entry keeps its number. The mount options are not compared: a remount as read-only is
        // still the same volume.
        for (Entry& e : fEntries)
            if (e.volume.mountID == mount.mountID && e.volume.mountPoint == mount.mountPoint &&
                e.root == mount.root && e.volume.source == mount.source)
                entry = &e;
        if (!entry) {
            fEntries.push_back(Entry());
            // push_back may move the entries, so an Entry pointer taken before a refresh must not
            // be used after it.
            entry = &fEntries.back();
            // Numbers count down from -100: the first mount gets -100, the next -101.
            entry->volume.vRefNum = fNextRefNum--;
            entry->root = mount.root;
            Describe(mount, entry->volume);
        }
        entry->volume.mounted = true;
        entry->volume.readOnly = mount.HasOption("ro");
        entry->order = i;
        bool hidden = false;
        // A later mount at the same mount point covers this one: of two mounts at /mnt only the
        // last is listed, though the first stays mounted and can be found by number.
        for (size_t j = i + 1; j < mounts.size(); ++j)
            hidden = hidden || mounts[j].mountPoint == mount.mountPoint;
        // The folder check comes last, so covered and pseudo mounts are not touched on disk.
        entry->volume.listed = !hidden && kPseudoTypes.count(mount.fsType) == 0 && IsFolder(mount.mountPoint);
        if (entry->caseOverride >= 0) entry->volume.caseInsensitive = entry->caseOverride != 0;
    }
    fLoaded = true;
}

FSVolumeTable::Entry* FSVolumeTable::FindLocked(SInt16 vRefNum) {
    // Reads the mounts only if that was never done, so a number is judged by the last refresh, and
    // a volume unmounted since then still counts as mounted.
    if (!fLoaded) RefreshLocked();
    for (Entry& e : fEntries)
        if (e.volume.vRefNum == vRefNum) return &e;
    return nullptr;
}

// The kernel gives the id of an unmounted volume to a later mount: before
// the table is read again, an entry whose mount point does not hold the item
// may be one whose volume went away.
FSVolumeTable::Entry* FSVolumeTable::FindByMountLocked(UInt64 mountID, const std::string& path) {
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass uses the table as it stands and the second reads it again; with fresh
        // entries the mount id alone decides.
        if (pass == 1 || !fLoaded) RefreshLocked();
        for (Entry& e : fEntries)
            if (e.volume.mounted && e.volume.mountID == mountID && (pass == 1 || IsUnder(path, e.volume.mountPoint)))
                return &e;
    }
    return nullptr;
}

// Without mount ids: the deepest mounted volume of the item's device whose
// mount point holds the path.
FSVolumeTable::Entry* FSVolumeTable::FindByPrefixLocked(const std::string& path, dev_t dev) {
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 || !fLoaded) RefreshLocked();
        Entry* best = nullptr;
        for (Entry& e : fEntries) {
            if (!e.volume.mounted || e.volume.dev != dev || !IsUnder(path, e.volume.mountPoint)) continue;
            // For /mnt/a/b, a mount at /mnt/a wins over one at /mnt. Equal lengths mean the same
            // mount point here, and the later mount lies on top.
            if (!best || e.volume.mountPoint.size() > best->volume.mountPoint.size() ||
                (e.volume.mountPoint.size() == best->volume.mountPoint.size() && e.order > best->order))
                best = &e;
        }
        if (best) return best;
    }
    return nullptr;
}

bool FSVolumeTable::ByRefNum(SInt16 vRefNum, FSVolume& out) {
    std::lock_guard lock(fMutex);
    Entry* e = FindLocked(vRefNum);
    if (!e || !e->volume.mounted) return false;
    out = e->volume;
    return true;
}

bool FSVolumeTable::Former(SInt16 vRefNum, FSVolume& out) {
    std::lock_guard lock(fMutex);
    // Unlike ByRefNum this does not check mounted, so the copy may describe a volume that is gone,
    // with its last known values.
    Entry* e = FindLocked(vRefNum);
    if (!e) return false;
    out = e->volume;
    return true;
}

bool FSVolumeTable::MountedAgain(SInt16 former, SInt16 refNum) {
    std::lock_guard lock(fMutex);
    Entry* then = FindLocked(former);
    // The first lookup has loaded the table if needed, so this one cannot refresh it and leave
    // "then" dangling.
    Entry* now = FindLocked(refNum);
    if (!then || !now || then == now || !now->volume.mounted) return false;
    const FSVolume &a = then->volume, &b = now->volume;
    // The device may come back under another name, so an equal UUID also counts; two empty ones
    // prove nothing.
    bool sameDevice = a.source == b.source || (!a.uuid.empty() && a.uuid == b.uuid);
    return a.mountPoint == b.mountPoint && a.fsType == b.fsType && sameDevice && then->root == now->root;
}

bool FSVolumeTable::ForItem(const std::string& path, const FSStat& st, FSVolume& out) {
    std::lock_guard lock(fMutex);
    Entry* e = st.hasMountID ? FindByMountLocked(st.mountID, path) : FindByPrefixLocked(path, st.dev);
    if (!e) return false;
    out = e->volume;
    return true;
}

bool FSVolumeTable::ByIndex(unsigned long index, FSVolume& out) {
    std::lock_guard lock(fMutex);
    // Index 1 starts a listing and reads the mounts afresh; higher indexes go on with the same
    // table, so positions hold between the calls unless something else refreshes it.
    if (index <= 1 || !fLoaded) RefreshLocked();
    std::vector<Entry*> listed;
    for (Entry& e : fEntries)
        if (e.volume.mounted && e.volume.listed) listed.push_back(&e);
    std::stable_sort(listed.begin(), listed.end(), [](Entry* a, Entry* b) {
        // The root goes first and the rest keep mount order: /boot, /, /home are listed as /,
        // /boot, /home.
        bool aRoot = a->volume.mountPoint == "/", bRoot = b->volume.mountPoint == "/";
        return aRoot != bRoot ? aRoot : a->order < b->order;
    });
    if (index < 1 || index > listed.size()) return false;
    out = listed[index - 1]->volume;
    return true;
}

// Takes no lock itself, because ForItem does and the mutex is not recursive. The 0 for failure is
// no volume's number, as numbers start at -100 and go down.
SInt16 FSVolumeTable::SystemVolume() {
    FSStat st;
    FSVolume volume;
    if (FSStat::Of("/", true, st) != 0 || !ForItem("/", st, volume)) return 0;
    return volume.vRefNum;
}

void FSVolumeTable::NoteWrite(SInt16 vRefNum, bool namesChanged) {
    // Runs before the lock is taken, and even if the volume turns out to be unknown.
    FSTreePass::Forget(namesChanged);
    std::lock_guard lock(fMutex);
    if (Entry* e = FindLocked(vRefNum)) ++e->writeCount;
}

UInt32 FSVolumeTable::WriteCount(SInt16 vRefNum) {
    std::lock_guard lock(fMutex);
    Entry* e = FindLocked(vRefNum);
    // An unknown volume gives 0, the same as one without changes.
    return e ? e->writeCount : 0;
}

void FSVolumeTable::SetCaseInsensitive(SInt16 vRefNum, bool caseInsensitive) {
    std::lock_guard lock(fMutex);
    if (Entry* e = FindLocked(vRefNum)) {
        // The override is stored apart from the volume so that each refresh can apply it again;
        // the line below makes it count at once.
        e->caseOverride = caseInsensitive ? 1 : 0;
        e->volume.caseInsensitive = caseInsensitive;
    }
}
