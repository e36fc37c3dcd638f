// The emulated tape drive: a sequential-access device (peripheral type 1)
// that keeps the tape in a file. The file is a run of entries from its
// start, each a 4-byte big-endian word followed by what it announces:
//   0xFFFFFFFF             a file mark (nothing follows)
//   n (below 0xFFFFFFFF)   a record of n bytes, which follow
// The end of the file is the end of the recorded data. Writing at a position
// drops everything after it, as on a real tape.
// Commands: REWIND, WRITE FILEMARKS(6), WRITE(6) with fixed blocks (the
// length MODE SELECT set, each block one record) or one variable record,
// MODE SELECT(6)/(10) with a block descriptor and the data compression page
// 0x0F, MODE SENSE(6)/(10) of that page.
#pragma once

#include "iokit/mmcsim/MmcSimPeripheral.h"

class MmcSimTape : public MmcSimPeripheral {
public:
    static constexpr UInt32 kFileMark = 0xFFFFFFFFu;
    static std::shared_ptr<MmcSimTape> Create(const MmcSimConfig& config, std::string* error);
    ~MmcSimTape() override;
    bool GetMediaSize(UInt64*, UInt32*) override { return false; }

    // What the drive was last set to.
    UInt32 BlockLength();
    bool CompressionEnabled();

protected:
    bool Handle(MmcSimCommand& command) override;

private:
    MmcSimTape(const MmcSimConfig& config) : MmcSimPeripheral(1, config.identity) {}
    bool Append(const UInt8* header, const UInt8* data, UInt32 length);
    void Write(MmcSimCommand& command);
    void ModeSelect(MmcSimCommand& command, bool tenByte);
    void ModeSense(MmcSimCommand& command, bool tenByte);

    int fFile = -1;
    off_t fPosition = 0;
    UInt32 fBlockLength = 0;
    bool fCompression = true;
};
