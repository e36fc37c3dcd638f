// A real drive reached through the kernel's SG_IO interface, on its /dev/sr*
// node when it has one (exclusive opens coexist there with our own shared
// one) and on its /dev/sg* node otherwise.
#pragma once

#include "iokit/SCSIChannel.h"

#include <string>

class SgDevice : public SCSIDeviceBackend {
public:
    explicit SgDevice(std::string nodePath) : fPath(std::move(nodePath)) {}
    IOReturn OpenChannel(bool exclusive, std::unique_ptr<SCSIChannel>& channel) override;
    bool GetMediaSize(UInt64* blockCount, UInt32* blockSize) override;
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

// The bytes an SG_IO transfer of `requested` bytes moved, given the residual
// the kernel reports. The residual comes from the drive or its bridge and may
// be nonsense: a negative one never makes the count exceed the buffer.
UInt64 SgRealizedCount(UInt32 requested, int residual);
