/*
 * Finds where an open fork lies on its volume's device by reading the on-disk catalog directly.
 * The reference number leads to a node ID, that to a path, and the path's names below the mount
 * point are looked up by the catalog reader. The outputs are written only after every step has
 * succeeded, and either may be null.
 */
#include "files/catalog/FSCatalog.h"
#include "files/catalog/FSItem.h"
#include "files/forks/FSForkTable.h"
#include "files/volumes/FSVolumeCatalogReader.h"
#include "files/volumes/FSVolumeDevice.h"

#include <memory>

namespace {

// The names from the volume's root down to the item.
bool PathFromRoot(const FSItem& item, std::vector<std::string>& names) {
    const std::string& root = item.volume.mountPoint;
    if (item.path.compare(0, root.size(), root) != 0) return false;
    std::string rest = item.path.substr(root.size());
    size_t at = 0;
    while (at < rest.size()) {
        size_t slash = rest.find('/', at);
        if (slash == std::string::npos) slash = rest.size();
        // Empty pieces are dropped, so the leading slash left after a root such as "/mnt/x" does
        // no harm: "/a/b" gives "a" and "b".
        if (slash > at) names.push_back(rest.substr(at, slash - at));
        at = slash + 1;
    }
    // The volume's root itself leaves no names and counts as a failure.
    return !names.empty();
}

} // namespace

OSErr FSGetForkDevicePlace(FSIORefNum forkRefNum, UInt32* first512Block, SInt64* length) {
    std::shared_ptr<FSForkControlBlock> fork = FSForkTable::Shared().Find(forkRefNum);
    if (!fork) return rfNumErr;
    FSItem item;
    if (OSErr err = FSCatalog::ResolveID(fork->vRefNum, fork->nodeID, item)) return err;
    std::vector<std::string> names;
    if (!PathFromRoot(item, names)) return fnfErr;
    FSVolumeDevice* device = nullptr;
    if (OSErr err = FSOpenVolumeDevice(fork->vRefNum, &device)) return err;
    FSVolumeCatalogReader reader(device);
    FSVolumeCatalogReader::ForkPlace place;
    OSErr err = reader.Open();
    if (!err) err = reader.FindFork(names, fork->resource, place);
    // Closed before err is looked at, so a failed search gives the device back too.
    FSCloseVolumeDevice(device);
    if (err) return err;
    // One start and one length can describe only an unbroken fork, and the start must fit 32 bits.
    if (place.extents > 1 || place.firstBlock > 0xFFFFFFFFu) return paramErr;
    if (first512Block) *first512Block = UInt32(place.firstBlock);
    if (length) *length = place.length;
    return noErr;
}
