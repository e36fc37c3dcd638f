// The platform calls behind CBigFile: one set on the fork calls of the HFS
// Plus interface (64-bit offsets), one on the classic calls (32-bit). Each
// call runs at the thread library's free level, so a worker waiting for the
// disk holds no lock, and throws the platform's status when it fails.
#pragma once

#include "src/foundation/core/Int64.h"
#include "src/foundation/files/TFSSpec.h"

class CFileIOPrimitives {
public:
    virtual void SetEOF(short fork, Int64 length) = 0;
    virtual Int64 GetEOF(short fork) = 0;
    virtual void Allocate(short fork, Int64 length) = 0;
    // The open fork's reference number.
    virtual short OpenFile(const TFSSpec& spec, signed char permission, bool resourceFork) = 0;
    virtual void CloseFile(short fork) = 0;
    // count < 0 throws -50; 0 does nothing. Offsets count from the start of
    // the fork; without useCache the system is asked not to keep the data.
    virtual void DoFileIO(short fork, void* buffer, long count, Int64 offset, unsigned char write,
                          unsigned char useCache) = 0;
    // Neither set reserves bandwidth.
    virtual OSErr ReserveBandwidth(short fork, unsigned long bytesPerSecond, unsigned char exclusive);
    virtual OSErr ClearBandwidthReservation(short fork);
    virtual ~CFileIOPrimitives() = default;

    // The HFS Plus set when the system offers that interface, else the
    // classic one.
    static CFileIOPrimitives* GetFileIOPrimitives(const TFSSpec& spec);
};
