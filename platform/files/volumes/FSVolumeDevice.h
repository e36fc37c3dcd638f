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
// Whether a mount of this process's mount table reads and writes the device
// (a file standing in for a device is never mounted).
bool FSVolumeDeviceMountedWritable(const FSVolumeDevice* device);

// Where an open fork lies on its volume's device, read from the HFS or HFS
// Plus catalog on the device: its start in 512-byte blocks from the volume's
// allocation block 0, and its logical length. paramErr for a volume that is neither, or a fork in more than one
// extent (it has no one place); fnfErr when the catalog lacks the file.
OSErr FSGetForkDevicePlace(FSIORefNum forkRefNum, UInt32* first512Block, SInt64* length);

// Testing aid (the program never calls it): the volume's device is the file
// at path, a volume image; an empty path undoes it.
void FSTestingSetVolumeDevice(FSVolumeRefNum vRefNum, const char* path);
// Testing aid (the program never calls it): reads of the volume's device
// that take in the byte at offset fail with ioErr, as a bad block does, for
// devices opened afterwards; a negative offset undoes it.
void FSTestingSetVolumeDeviceBadByte(FSVolumeRefNum vRefNum, SInt64 offset);
// Testing aid (the program never calls it): the volume reports itself as
// HFS ('BD') or HFS Plus ('H+') with file-system id 0, as a Mac volume does,
// since the machine may mount neither; signature 0 undoes it.
void FSTestingSetVolumeSignature(FSVolumeRefNum vRefNum, UInt16 signature);
// Testing aid (the program never calls it): the volume reports its device
// by this name ("disk7s1", as a test's disk arbitration knows it); an empty
// name undoes it.
void FSTestingSetVolumeDeviceName(FSVolumeRefNum vRefNum, const char* name);
// Testing aid (the program never calls it): the volume holds only files
// under 4 GB, as a FAT volume does, which this machine may not mount; false
// undoes it.
void FSTestingSetVolumeSmallFiles(FSVolumeRefNum vRefNum, bool smallFiles);
