// The emulated disk: a direct-access device (peripheral type 0) whose blocks
// are the bytes of a file, block n at offset n × block size. The file is
// extended, sparsely, to the capacity; a file already longer gives the
// capacity when none is set. Commands: READ CAPACITY(10), READ(10),
// WRITE(10), SYNCHRONIZE CACHE, START STOP UNIT, PREVENT ALLOW MEDIUM
// REMOVAL, besides what every peripheral answers.
#pragma once

#include "iokit/mmcsim/MmcSimPeripheral.h"

class MmcSimDisk : public MmcSimPeripheral {
public:
    static constexpr UInt32 kDefaultBlockSize = 512;
    static std::shared_ptr<MmcSimDisk> Create(const MmcSimConfig& config, std::string* error);
    ~MmcSimDisk() override;
    bool GetMediaSize(UInt64* blockCount, UInt32* blockSize) override;

protected:
    bool Handle(MmcSimCommand& command) override;

private:
    MmcSimDisk(const MmcSimConfig& config) : MmcSimPeripheral(0, config.identity) {}
    void Transfer(MmcSimCommand& command, bool write);

    int fFile = -1;
    UInt64 fBlocks = 0;
    UInt32 fBlockSize = kDefaultBlockSize;
};
