// One vendor's early DVD-R writers: unless the firmware is new enough to
// behave as the generic writer, they take a vendor write type and a
// pre-write structure in place of RESERVE TRACK, write with WRITE(12), and
// cannot read discs.
#pragma once

#include "src/recording/dvd/CDVDRecorder.h"

class CPioneerDVDRecorder : public CDVDRecorder {
public:
    // The pre-write structure's size, sent with SEND DVD STRUCTURE format 0.
    static constexpr UInt16 kPreWriteLength = 24;

    short GetDiscStatus(bool& writable, bool& blank, bool& erasable) override;
    short GetFreeSpace(long* freeSectors) override;
    short Write(char* buffer, long count, short blockSize) override;
    short CheckFirmware() override;
    short DAOModeSelect(CDisc* disc) override;
    short DAOSendTOC(CDisc* disc) override;

    // The structure as read, changed for a track of blocks (already rounded
    // up to the 16-block ECC size).
    static void MakePreWriteStructure(UInt8* structure, long blocks);
    Boolean HasNewFirmware() const { return fNewFirmware; }

private:
    Boolean fNewFirmware = false;
};
