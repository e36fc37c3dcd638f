/*
 * Builds the 12-byte Q frame of a block, then spreads its bits over the 96 output bytes, one bit
 * in each.
 */
#include "iokit/mmcsim/MmcSimSubChannel.h"

#include <cstring>

namespace {

UInt8 BCD(UInt32 value) {
    return UInt8(((value / 10) % 10) << 4 | (value % 10));
}

void PutBCDTime(UInt8* out, UInt32 frames) {
    out[0] = BCD(frames / (60 * 75));
    out[1] = BCD((frames / 75) % 60);
    out[2] = BCD(frames % 75);
}

// CRC-16 of the Q channel (polynomial 0x1021), stored inverted.
UInt16 QCRC(const UInt8* q) {
    UInt16 crc = 0;
    for (int i = 0; i < 10; ++i) {
        crc ^= UInt16(q[i] << 8);
        for (int bit = 0; bit < 8; ++bit) crc = UInt16(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return UInt16(~crc);
}

} // namespace

void MmcSimMakeSubChannel(const MmcSimTrack& track, UInt32 block, UInt8* out) {
    bool pause = block < track.start;
    UInt8 q[12] = {};
    q[0] = UInt8(track.control << 4 | 1);
    q[1] = BCD(UInt32(track.number));
    q[2] = pause ? 0 : 1;
    // In the pause the time counts down: 75 blocks before the start reads 00:01:00.
    PutBCDTime(q + 3, pause ? track.start - block : block - track.start);
    // Absolute time starts two seconds in, so block 0 reads 00:02:00.
    PutBCDTime(q + 7, block + 150);
    UInt16 crc = QCRC(q);
    q[10] = UInt8(crc >> 8);
    q[11] = UInt8(crc);
    std::memset(out, 0, kMmcSimSubChannelSize);
    // P is bit 7 and Q bit 6, high bit first; R to W stay zero.
    for (UInt32 i = 0; i < kMmcSimSubChannelSize; ++i) {
        if (pause) out[i] |= 0x80;
        if (q[i / 8] & (0x80 >> (i % 8))) out[i] |= 0x40;
    }
}
