// Registry walks and device-file calls of the source-drive layer: finding the
// block-storage driver of a drive and the medium below it, and the CD
// controls and block reads of the medium's device file.
#pragma once

#include "base/MacTypes.h"
#include "iokit/IORegistry.h"

#include <string>
#include <vector>

class UXDriver {
public:
    // The first object of the class among the object's descendants
    // (kIORegistryIterateRecursively) or ancestors (with
    // kIORegistryIterateParents), retained for the caller; null when none.
    static io_object_t SearchFor(io_object_t object, const char* className, UInt32 options);
    // A block-storage driver with no driver below it and no medium above it:
    // the driver of a drive, not of a disc image or partition on a medium.
    static bool IsDriverObject(io_object_t object);
    // The first driver object below the object, retained; null when none.
    static io_object_t GetDriverChildOf(io_object_t object);

    static std::string GetObjectBSDName(io_object_t object);
    // The property of the object or of its nearest ancestor that has it.
    static bool GetParentString(io_object_t object, const char* key, std::string& value);
    static bool GetParentNumber(io_object_t object, const char* key, SInt64& value);
    static bool GetParentData(io_object_t object, const char* key, std::vector<UInt8>& value);
    // The source-drive bus type (DriverTypes.h) from the driver's ancestors.
    static UInt8 DetermineBusType(io_object_t object);
    // The first whole medium below the object, retained; null when none.
    static io_object_t GetWholeMediaChild(io_object_t object);
    static std::string GetWholeMediaBSDName(io_object_t object);
    // "/dev/" ["r"] name of the whole medium; nsvErr without one.
    static OSStatus GetWholeMediaBSDPath(io_object_t object, char* out, bool raw);
    static OSStatus GetTOC6(io_object_t object, char* buffer, unsigned long length);
    static bool HasMedia(io_object_t object);

    // Device-file controls; results as 16-bit codes.
    static OSStatus GetTOCWithFormat(int fd, UInt8 format, bool asTime, UInt8 address, void* buffer,
                                     UInt16 length);
    static OSStatus GetCDText(int fd, void* buffer, long length);
    static OSStatus ReadISRC(int fd, UInt8 track, char* out);
    static OSStatus ReadMCN(int fd, char* out);
    static OSStatus ReadCD(int fd, void* buffer, long first, long count, long sectorSize);
    // count blocks of 512 bytes from block first.
    static OSStatus BlockRead(int fd, void* buffer, long first, long count);

    // Volumes and media.
    static OSStatus GetVolumeBSDName(short vRefNum, char* out);
    static short GetVRefNumForBSDName(const std::string& name);
    // The medium of that name, retained; null when none.
    static io_object_t GetIOMediaObjectWithBSDName(const char* name);
    static OSStatus GetMediaBSDPath(io_object_t object, char* out, bool raw);
    static long GetVolumes(io_object_t object, short* out, long max);
};

bool IOMediaIsWhole(io_object_t object);
OSStatus GetTOCPropertyData(io_object_t object, char* buffer, unsigned long length);
