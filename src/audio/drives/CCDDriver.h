// One source drive as the audio side sees it: the drive, the table of
// contents of its disc kept current, that disc's identity, and whether the
// drive is quiesced (handed to another part of the program and left alone).
#pragma once

#include "src/recording/devices/TDriver.h"

class CDriverTOC;
class CTOC;

class CCDDriver {
public:
    explicit CCDDriver(TDriver& drive);
    ~CCDDriver();
    CCDDriver(const CCDDriver&) = delete;
    CCDDriver& operator=(const CCDDriver&) = delete;

    // True when the disc changed since the last check; a quiesced drive is not touched.
    bool CheckCD();
    CTOC* GetTOC();
    TDriver& GetDriver() { return fDriver; }
    unsigned long GetDiscID() const { return fDiscID; }
    bool Eject();
    bool IsDVDRAM();
    // The previous state.
    bool Quiescence(bool on);
    bool IsQuiesced() const { return fQuiesced; }
    bool LockDisc();
    OSErr UnlockDisc();

private:
    TDriver fDriver;
    CDriverTOC* fTOC;
    unsigned long fDiscID;
    bool fQuiesced = false;
};
