// Tells the ISO side of a hybrid disc where the forks of a Mac volume's files
// lie on the disc, so that an ISO file that is also a file of the Mac volume
// points at the Mac volume's copy of its data instead of carrying its own.
// This resolver serves a block-for-block copy: a fork lies where it lies on
// the volume's device.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"
#include "src/foundation/text/TCFString.h"

class CHFSResolver {
public:
    static constexpr short kMessages = 232, kForkItem = 1, kNoPlaceItem = 2;

    // block0Sector: the disc sector of the volume's allocation block 0.
    CHFSResolver(short volume, long firstSector, long sectors, long block0Sector, const TCFString& volumeName);
    virtual ~CHFSResolver() = default;
    CHFSResolver(const CHFSResolver&) = delete;
    CHFSResolver& operator=(const CHFSResolver&) = delete;

    // The disc sector and length of the file's fork, by its parent folder
    // and name on the volume. An error is reported (message 232) and ends
    // the operation quietly (failure code 1).
    virtual OSErr GetResForkInfo(long parentID, const unsigned char* name, long* sector, long* length);
    virtual OSErr GetDataForkInfo(long parentID, const unsigned char* name, long* sector, Int64* length);
    virtual short GetVRefNum() { return fVolume; }
    virtual long GetNumMacSectors() { return fSectors; }
    virtual long GetFirstMacSector() { return fFirstSector; }
    // Names the file, the volume and the error: message 232 item 2 when the
    // fork's place cannot be known at all (-1), else item 1.
    virtual void ReportForkErr(short error, const unsigned char* name);

    // Where the open fork lies on its volume: its start in 512-byte blocks
    // from allocation block 0, and its length.
    static OSErr GetFCBInfo(short refNum, long* first512Block, Int64* length);

protected:
    short fVolume;
    long fFirstSector;
    long fSectors;
    long fBlock0Sector;
    TCFString fVolumeName;

private:
    void GetForkInfo(long parentID, const unsigned char* name, bool resource, long* sector, Int64* length);
};
