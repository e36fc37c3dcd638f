// Device files of whole media, as the source-drive code opens them: a
// descriptor with the CD controls (READ CD, the TOC formats, the media
// catalogue number and ISRCs) and plain block reads. A drive of the system
// is its /dev node ("/dev/rsr0" is "/dev/sr0"); an emulated drive's medium
// has a name of its own ("mmcsim0") and the same commands go to it.
#pragma once

#include "base/MacTypes.h"
#include "iokit/SCSIChannel.h"

#include <memory>
#include <string>
#include <sys/types.h>

// Sector areas of a CD read, and what the sector is expected to be.
enum : UInt8 {
    kCDSectorAreaSubChannel = 0x01,
    kCDSectorAreaUser = 0x10,
    kCDSectorAreaSubHeader = 0x40,
    kCDSectorAreaHeader = 0x20,
    kCDSectorAreaSync = 0x80,
};
enum : UInt8 {
    kCDSectorTypeUnknown = 0,
    kCDSectorTypeCDDA = 1,
    kCDSectorTypeMode1 = 2,
    kCDSectorTypeMode2 = 3,
    kCDSectorTypeMode2Form1 = 4,
    kCDSectorTypeMode2Form2 = 5,
};

struct dk_cd_read_t {
    UInt64 offset = 0; // bytes: first sector times the sector size
    UInt8 sectorArea = 0;
    UInt8 sectorType = 0;
    UInt32 bufferLength = 0;
    void* buffer = nullptr;
};

struct dk_cd_read_toc_t {
    UInt8 format = 0;
    UInt8 formatAsTime = 0;
    UInt8 address = 0;
    UInt16 bufferLength = 0;
    void* buffer = nullptr;
};

struct dk_cd_read_isrc_t {
    UInt8 track = 0;
    char isrc[12] = {};
};

struct dk_cd_read_mcn_t {
    char mcn[13] = {};
};

// Each answers as the system call would: -1 with errno set on failure (EIO
// for a command the drive refused, EINVAL for a request it cannot take).
int DKOpen(const char* path, int flags);
// The system node a device path names ("/dev/rsdb" is "/dev/sdb" where the
// system has no raw node of its own), for opening it by other means.
std::string DKNodePath(const char* path);
int DKClose(int fd);
int DKIOCCDRead(int fd, dk_cd_read_t* request);
// bufferLength is what the drive may fill; what comes back never passes it.
int DKIOCCDReadTOC(int fd, dk_cd_read_toc_t* request);
int DKIOCCDReadISRC(int fd, dk_cd_read_isrc_t* request);
int DKIOCCDReadMCN(int fd, dk_cd_read_mcn_t* request);
off_t DKSeek(int fd, off_t offset);
ssize_t DKRead(int fd, void* buffer, size_t count);

// Tests only: while error is not 0, every DKOpen fails with it, as an open
// of a node the user has no rights to does.
void DKTestingRefuseOpens(int error);

// The emulated drives register the short names of their media here.
void DKRegisterEmulatedMedium(const std::string& name, std::weak_ptr<SCSIDeviceBackend> backend);
