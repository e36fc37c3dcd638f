/*
 * Finds where a file's fork lies by opening it on the mounted volume, asking the file system for
 * its place on the device and closing it again. The public lookups share one private routine that
 * differs only in which fork it opens. Failures are posted as a message and then thrown, so the
 * lookups themselves return only noErr.
 */
#include "src/builders/hfs/CHFSResolver.h"

#include "files/Files.h"
#include "files/volumes/FSVolumeDevice.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/UMessenger.h"

#include <cstdio>
#include <cstring>

CHFSResolver::CHFSResolver(short volume, long firstSector, long sectors, long block0Sector,
                           const TCFString& volumeName)
    : fVolume(volume), fFirstSector(firstSector), fSectors(sectors), fBlock0Sector(block0Sector),
      fVolumeName(volumeName) {}

OSErr CHFSResolver::GetFCBInfo(short refNum, long* first512Block, Int64* length) {
    UInt32 block = 0;
    SInt64 bytes = 0;
    if (OSErr err = FSGetForkDevicePlace(refNum, &block, &bytes)) return err;
    if (first512Block) *first512Block = long(block);
    if (length) *length = Int64(bytes);
    return noErr;
}

void CHFSResolver::GetForkInfo(long parentID, const unsigned char* name, bool resource, long* sector,
                               Int64* length) {
    HParamBlockRec pb{};
    Str255 fileName;
    // The parameter block takes a writable name, so the const Pascal string is copied, its length
    // byte included.
    std::memcpy(fileName, name, size_t(name[0]) + 1);
    pb.ioParam.ioNamePtr = fileName;
    pb.ioParam.ioVRefNum = fVolume;
    pb.fileParam.ioDirID = SInt32(parentID);
    pb.ioParam.ioPermssn = fsRdPerm;
    OSErr err = resource ? PBHOpenRFSync(&pb) : PBHOpenDFSync(&pb);
    long block = 0;
    if (err == noErr) {
        // Once opened, the fork is closed whether or not its place was found, and the error kept
        // is the lookup's, not the close's.
        err = GetFCBInfo(pb.ioParam.ioRefNum, &block, length);
        FSCloseFork(pb.ioParam.ioRefNum);
    }
    if (err != noErr) {
        ReportForkErr(err, name);
        Fail(kSilentErr);
    }
    // Four 512-byte blocks make one 2048-byte sector: block 40 with allocation block 0 at sector
    // 100 gives 110. The division drops a remainder, so forks are expected to start on a sector
    // boundary.
    if (sector) *sector = block / 4 + fBlock0Sector;
}

OSErr CHFSResolver::GetResForkInfo(long parentID, const unsigned char* name, long* sector, long* length) {
    Int64 bytes = 0;
    GetForkInfo(parentID, name, true, sector, &bytes);
    if (length) *length = long(bytes.Value());
    return noErr;
}

OSErr CHFSResolver::GetDataForkInfo(long parentID, const unsigned char* name, long* sector, Int64* length) {
    GetForkInfo(parentID, name, false, sector, length);
    return noErr;
}

void CHFSResolver::ReportForkErr(short error, const unsigned char* name) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", error);
    // The first parameter is left empty; the file, the volume and the error number fill the second
    // to fourth.
    UMessenger::ParamText(TCFString(), TCFString(name), fVolumeName, TCFString(number));
    UMessenger::PostMessage(kMessages, error == -1 ? kNoPlaceItem : kForkItem);
}
