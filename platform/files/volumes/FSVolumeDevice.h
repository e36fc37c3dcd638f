// Raw reads of the block device that a mounted volume lies on, as a disk
// driver reads it: what a copier of a whole volume reads its blocks from.
// The device is opened read-only; reading it needs the user's access to it.
#pragma once

#include "files/Files.h"

struct FSVolumeDevice;

// nsvErr for an unknown volume; paramErr for a volume that does not lie on
// a local block device; permErr or ioErr when the device cannot be opened.
OSErr FSOpenVolumeDevice(FSVolumeRefNum vRefNum, FSVolumeDevice** device);
// Reads count bytes at offset; eofErr when they pass the device's end.
OSErr FSReadVolumeDevice(FSVolumeDevice* device, UInt64 offset, ByteCount count, void* buffer);
// The device's size in bytes.
UInt64 FSGetVolumeDeviceSize(const FSVolumeDevice* device);
void FSCloseVolumeDevice(FSVolumeDevice* device);

// Testing aid (the program never calls it): the volume's device is the file
// at path, a volume image; an empty path undoes it.
void FSTestingSetVolumeDevice(FSVolumeRefNum vRefNum, const char* path);
