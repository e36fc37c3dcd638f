/*
 * Mounts, unmounts and looks up volumes with direct system calls and keeps no state between calls.
 * Mount probes the device, claims a new folder by creating it, then mounts there; a failed mount
 * removes the folder again. Unmount decides from the path alone whether to remove a folder, so it
 * depends on MediaFolder giving the same answer as it did at mount time.
 */
#include "diskarbitration/DADirectMount.h"

#include "base/MacErrors.h"

#include <blkid/blkid.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The type and label of the volume on device; false when none is known.
bool ProbeVolume(const std::string& device, std::string& type, std::string& label) {
    blkid_probe probe = blkid_new_probe_from_filename(device.c_str());
    if (!probe) return false;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL);
    // The safe probe gives 0 for one clear match, 1 for nothing found and -2 for conflicting
    // signatures.
    int result = blkid_do_safeprobe(probe);
    // A hybrid disc holds two volumes; the first signature found wins, as a
    // drive would mount the ISO 9660 side of it.
    if (result == -2) {
        // The failed safe probe has moved the probe's position; the reset makes the next one start
        // from the beginning.
        blkid_reset_probe(probe);
        result = blkid_do_probe(probe);
    }
    bool found = result == 0;
    const char* value = nullptr;
    // The value belongs to the probe, so it is copied before the probe is freed. A volume without
    // a label is still found; one without a type is not.
    if (found && blkid_probe_lookup_value(probe, "TYPE", &value, nullptr) == 0) type = value;
    if (found && blkid_probe_lookup_value(probe, "LABEL", &value, nullptr) == 0) label = value;
    blkid_free_probe(probe);
    return found && !type.empty();
}

std::string MediaFolder() {
    const struct passwd* user = getpwuid(geteuid());
    return std::string("/media/") + (user ? user->pw_name : std::to_string(geteuid()));
}

// A folder name from a label: no slashes, not hidden, not empty.
std::string FolderName(std::string label) {
    // Slashes go first, then leading dots, then the check for nothing left: "..A/B" becomes "A_B"
    // and "..." becomes "disk".
    for (char& c : label)
        if (c == '/' || c == '\0') c = '_';
    while (!label.empty() && label[0] == '.')
        label.erase(0, 1);
    if (label.empty()) label = "disk";
    // Leaves room for a number such as " 999" within the usual 255-byte limit of a file name.
    if (label.size() > 200) label.resize(200);
    return label;
}

// "\040" and its kind in mountinfo fields back to their characters.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three more characters must follow the backslash. "\040" gives 4 * 8 = 32, a space; a
        // backslash without three octal digits is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            int value = 0;
            bool octal = true;
            for (size_t k = 1; k <= 3; ++k) {
                char c = field[i + k];
                if (c < '0' || c > '7') octal = false;
                value = value * 8 + (c - '0');
            }
            if (octal) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

OSStatus DADirectMount::Mount(const std::string& device, bool readOnly, std::string& mountPoint,
                              std::string& errorText) {
    std::string type, label;
    if (!ProbeVolume(device, type, label)) {
        errorText = "no volume that this system knows was found on " + device;
        return ioErr;
    }
    const std::string base = MediaFolder();
    // Results are ignored because the folders often exist already; a real failure shows when the
    // mount point is made below.
    mkdir("/media", 0755);
    mkdir(base.c_str(), 0750);
    const std::string name = FolderName(label);
    std::string folder;
    // Tries "disk", then "disk 1" up to "disk 999". mkdir tests and claims the name in one step,
    // so two programs cannot take the same folder.
    for (int n = 0; n < 1000; ++n) {
        folder = base + "/" + name + (n ? " " + std::to_string(n) : "");
        if (mkdir(folder.c_str(), 0700) == 0) break;
        if (errno != EEXIST) {
            errorText = "cannot make the mount point " + folder + ": " + std::strerror(errno);
            return permErr;
        }
        // Left empty after the last try, which is how the check below knows that no name was free.
        folder.clear();
    }
    if (folder.empty()) {
        errorText = "no free mount point under " + base;
        return ioErr;
    }
    const unsigned long flags = MS_NOSUID | MS_NODEV;
    int mounted =
        mount(device.c_str(), folder.c_str(), type.c_str(), flags | (readOnly ? MS_RDONLY : 0), nullptr);
    if (mounted != 0 && !readOnly && (errno == EROFS || errno == EACCES))
        mounted = mount(device.c_str(), folder.c_str(), type.c_str(), flags | MS_RDONLY, nullptr);
    if (mounted != 0) {
        // Kept at once, since rmdir may overwrite errno.
        int error = errno;
        rmdir(folder.c_str());
        if (error == ENODEV)
            errorText = "this system's kernel cannot mount " + type + " volumes (no " + type + " driver)";
        else
            errorText = "cannot mount the " + type + " volume of " + device + ": " + std::strerror(error);
        return error == EACCES || error == EPERM ? permErr : ioErr;
    }
    mountPoint = folder;
    return noErr;
}

OSStatus DADirectMount::Unmount(const std::string& mountPoint, std::string& errorText) {
    if (umount2(mountPoint.c_str(), UMOUNT_NOFOLLOW) != 0) {
        int error = errno;
        errorText = "cannot unmount " + mountPoint + ": " + std::strerror(error);
        return error == EBUSY ? fBsyErr : (error == EPERM ? permErr : ioErr);
    }
    // The added slash keeps "/media/root2/x" from matching "/media/root". rmdir removes only an
    // empty folder, so files left there survive.
    if (mountPoint.compare(0, MediaFolder().size() + 1, MediaFolder() + "/") == 0) rmdir(mountPoint.c_str());
    return noErr;
}

std::vector<std::string> DADirectMount::MountPointsOf(const std::string& device) {
    std::vector<std::string> points;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        // A varying number of optional fields stands before the " - " separator, so the type and
        // source are read from behind it. Spaces inside fields are escaped, which lets the streams
        // split on blanks.
        size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream head(line.substr(0, dash)), tail(line.substr(dash + 3));
        std::string id, parent, numbers, root, point, type, source;
        head >> id >> parent >> numbers >> root >> point;
        tail >> type >> source;
        // The names are compared as text, so device must be spelled as the mount table has it, not
        // as a symbolic link to it.
        if (Unescape(source) == device) points.push_back(Unescape(point));
    }
    return points;
}
