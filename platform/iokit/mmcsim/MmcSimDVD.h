// What the emulated recorder keeps of a DVD being written: the reserved
// track of a DVD-R, the structures the host sent (the time stamp, a vendor's
// pre-write structure), the streaming descriptor last chosen, the background
// format of a DVD+RW and the disc tattoo of a drive that prints one.
#pragma once

#include "base/MacTypes.h"

#include <cstdint>
#include <vector>

struct MmcSimDVDState {
    // Blocks RESERVE TRACK set aside on a blank DVD-R; 0 for none.
    UInt32 reserved = 0;
    // SEND DVD STRUCTURE as sent: format 0x0F (time stamp) and format 0.
    std::vector<UInt8> timeStamp;
    std::vector<UInt8> preWrite;
    // The last SET STREAMING descriptor.
    std::vector<UInt8> streaming;

    // A DVD+RW's background format: when it started on the monotonic
    // clock, or -1; its status once stopped or finished (0 never started).
    std::int64_t formatStarted = -1;
    UInt8 formatStatus = 0;

    // A drive that prints disc tattoos: page 0x31's two values, and each
    // WRITE BUFFER received (offset, length field, bytes of data).
    bool tattoo = false;
    UInt16 tattooFirst = 0;
    UInt32 tattooSecond = 0;
    struct BufferWrite {
        UInt32 offset, lengthField, bytes;
    };
    std::vector<BufferWrite> bufferWrites;
    // The picture being sent: the inner radius the first piece named and
    // the bytes of every piece so far. The piece that names the outer
    // radius ends it, and the medium keeps the rings between the two.
    UInt32 tattooStart = 0;
    std::vector<UInt8> tattooBytes;

    // What belonged to the disc that came out; the drive's own settings stay.
    void ForgetMedium() {
        reserved = 0;
        timeStamp.clear();
        preWrite.clear();
        formatStarted = -1;
        formatStatus = 0;
    }
};

// The phases of a background format on the drive's clock: started for
// this long, then in progress until it completes.
inline constexpr std::int64_t kMmcSimFormatStartNanos = 1000000000LL;
inline constexpr std::int64_t kMmcSimFormatNanos = 60000000000LL;

// A tattoo ring: the samples of one radius.
inline constexpr std::size_t kMmcSimTattooRingBytes = 3744;
// No picture is larger than the rings of the whole disc radius.
inline constexpr std::size_t kMmcSimTattooMaxBytes = 1024 * kMmcSimTattooRingBytes;

class MmcSimDrive;

// READ DISC INFORMATION's background format status (byte 7, bits 1-0):
// 0 none, 1 started but not running, 2 in progress, 3 complete.
UInt8 MmcSimBackgroundFormatStatus(MmcSimDrive& drive);
