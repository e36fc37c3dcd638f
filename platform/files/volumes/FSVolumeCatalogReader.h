// Reads the catalog of an HFS or HFS Plus volume from the volume's device, as
// the volume's own file system would: where a file's forks lie on the device.
// Linux's node ids are not catalog ids, so an item is found by its path from
// the volume's root, one folder at a time.
#pragma once

#include "files/Files.h"

#include <string>
#include <vector>

struct FSVolumeDevice;

class FSVolumeCatalogReader {
public:
    struct ForkPlace {
        UInt64 firstBlock = 0; // 512-byte blocks from allocation block 0 to the fork
        SInt64 length = 0;     // logical bytes
        int extents = 0;       // extents holding the fork's allocation blocks
    };

    explicit FSVolumeCatalogReader(FSVolumeDevice* device) : fDevice(device) {}

    // paramErr when the device holds neither HFS nor HFS Plus; ioErr for a
    // damaged catalog.
    OSErr Open();
    // The fork of the item at path (names split by "/", from the root);
    // fnfErr when there is no such file.
    OSErr FindFork(const std::vector<std::string>& path, bool resource, ForkPlace& place);

private:
    struct Extent {
        UInt32 start;
        UInt32 count;
    };
    struct Record {
        UInt32 parentID;
        std::string name; // POSIX bytes
        const UInt8* data;
        size_t size;
    };

    OSErr ReadNode(UInt32 node, std::vector<UInt8>& out);
    // Calls visit for every leaf record until it answers true.
    template <class Visit> OSErr ForEachRecord(Visit visit);
    bool ParseRecord(const std::vector<UInt8>& node, int index, Record& record);
    UInt64 BlockToByte(UInt32 allocationBlock) const;
    void PlaceOf(const UInt8* forkData, ForkPlace& place) const;

    FSVolumeDevice* fDevice;
    bool fHFSPlus = false;
    UInt32 fBlockSize = 0;
    UInt32 fFirstBlock = 0; // HFS: the 512-byte block of allocation block 0
    std::vector<Extent> fCatalogExtents;
    UInt32 fNodeSize = 512;
    UInt32 fFirstLeaf = 0;
};
