/*
 * Turns a still picture into a run of fixed-size packs appended to the caller's vector. The append
 * methods take a zeroed pack from NewPack, which writes the pack header from the running pack
 * count, then put their packet behind it and fill the rest with a padding packet. The pack count
 * is the only state that changes, and it drives the clock, so one object should write an item from
 * its first pack to its last.
 */
#include "src/video/vcd/CStillMultiplexer.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kPaddingHeader = 6;
constexpr long kEndCode = 4;

// Spreads a 33-bit time over five bytes: the prefix and the top 3 bits, then 15 and 15 bits, each
// group closed by a marker bit of 1. With prefix 2, a time of 1200 gives 21 00 01 09 61 in hex.
void WriteTimeStamp(UInt8* at, UInt8 prefix, UInt64 t) {
    at[0] = UInt8(prefix << 4 | ((t >> 29) & 0x0E) | 1);
    at[1] = UInt8(t >> 22);
    at[2] = UInt8(((t >> 14) & 0xFE) | 1);
    at[3] = UInt8(t >> 7);
    at[4] = UInt8(((t << 1) & 0xFE) | 1);
}

} // namespace

CStillMultiplexer::CStillMultiplexer(bool mpeg2, UInt8 streamID, long bufferBytes)
    : fMPEG2(mpeg2), fStreamID(streamID), fBufferBytes(bufferBytes), fMuxRate(mpeg2 ? kSVCDMuxRate : kVCDMuxRate) {}

long CStillMultiplexer::WritePackHeader(UInt8* at, bool mpeg2, UInt64 scr, UInt32 muxRate) {
    WriteBE32(at, 0x000001BA);
    if (!mpeg2) {
        WriteTimeStamp(at + 4, 0x2, scr);
        // The 22-bit rate sits between two marker bits; 3528 gives 80 1B 91 in hex.
        at[9] = UInt8(0x80 | (muxRate >> 15));
        at[10] = UInt8(muxRate >> 7);
        at[11] = UInt8((muxRate << 1) | 1);
        return 12;
    }
    // '01', SCR base with markers, a zero extension, the mux rate, no stuffing.
    at[4] = UInt8(0x40 | ((scr >> 27) & 0x38) | 0x04 | ((scr >> 28) & 0x03));
    at[5] = UInt8(scr >> 20);
    at[6] = UInt8(((scr >> 12) & 0xF8) | 0x04 | ((scr >> 13) & 0x03));
    at[7] = UInt8(scr >> 5);
    at[8] = UInt8(((scr << 3) & 0xF8) | 0x04);
    at[9] = 0x01;
    at[10] = UInt8(muxRate >> 14);
    at[11] = UInt8(muxRate >> 6);
    at[12] = UInt8((muxRate << 2) | 0x03);
    at[13] = 0xF8;
    return 14;
}

long CStillMultiplexer::WriteSystemHeader(UInt8* at, bool, UInt32 rateBound,
                                          const std::vector<std::pair<UInt8, long>>& streams) {
    // The length field leaves out the start code and itself, six bytes in all; one stream gives a
    // length of 9 and a header of 15 bytes.
    const long length = 6 + 3 * long(streams.size());
    WriteBE32(at, 0x000001BB);
    WriteBE16(at + 4, UInt16(length));
    at[6] = UInt8(0x80 | (rateBound >> 15));
    at[7] = UInt8(rateBound >> 7);
    at[8] = UInt8((rateBound << 1) | 1);
    at[9] = 0; // audio bound 0, variable rate, not constrained
    at[10] = UInt8(0xC0 | 0x20 | streams.size()); // audio and video locked, marker, video bound
    at[11] = 0xFF;
    UInt8* p = at + 12;
    for (const auto& [id, bytes] : streams) {
        // Buffer sizes are stored in units of 1024 bytes and rounded up, so the declared buffer is
        // not smaller than the given one; 47104 bytes give 46.
        const long size = (bytes + 1023) / 1024;
        p[0] = id;
        p[1] = UInt8(0xC0 | 0x20 | ((size >> 8) & 0x1F));
        p[2] = UInt8(size);
        p += 3;
    }
    return 6 + length;
}

// The count covers the whole packet with its six-byte header, so it must be at least 6; a smaller
// one would wrap the length field. Exactly 6 makes an empty packet.
void CStillMultiplexer::WritePadding(UInt8* at, long bytes) {
    WriteBE32(at, 0x000001BE);
    WriteBE16(at + 4, UInt16(bytes - kPaddingHeader));
    if (bytes > kPaddingHeader) {
        at[6] = 0x0F;
        std::memset(at + 7, 0xFF, size_t(bytes - kPaddingHeader - 1));
    }
}

// Must agree byte for byte with WritePESHeader, because the callers work out the free room from
// it. MPEG-2 takes 14 bytes for the first packet and 9 for later ones, MPEG-1 takes 13 and 7.
long CStillMultiplexer::PESHeaderSize(bool first) const {
    if (fMPEG2) return 9 + (first ? 5 : 0);
    return 6 + (first ? 2 + 5 : 1);
}

long CStillMultiplexer::WritePESHeader(UInt8* at, long dataBytes, bool first, UInt32 pts) const {
    const long header = PESHeaderSize(first);
    WriteBE32(at, 0x00000100 | fStreamID);
    WriteBE16(at + 4, UInt16(header - 6 + dataBytes));
    if (fMPEG2) {
        at[6] = 0x81;
        at[7] = first ? 0x80 : 0x00;
        at[8] = first ? 5 : 0;
        if (first) WriteTimeStamp(at + 9, 0x2, pts);
        return header;
    }
    if (first) {
        // In MPEG-1 the buffer size travels in the packet header, and only the first packet
        // carries it.
        const long size = (fBufferBytes + 1023) / 1024;
        at[6] = UInt8(0x40 | 0x20 | ((size >> 8) & 0x1F));
        at[7] = UInt8(size);
        WriteTimeStamp(at + 8, 0x2, pts);
    } else {
        at[6] = 0x0F;
    }
    return header;
}

UInt8* CStillMultiplexer::NewPack(std::vector<UInt8>& out) {
    out.resize(out.size() + kPackSize, 0);
    UInt8* pack = out.data() + out.size() - kPackSize;
    // The clock is the number of packs already written times 1200, so the first pack is at 0 and
    // the fourth at 3600. The returned pointer holds only until the vector grows again.
    WritePackHeader(pack, fMPEG2, UInt64(fPacks) * kSectorTicks, fMuxRate);
    ++fPacks;
    return pack;
}

// Runs the real packing on a scratch object with zero bytes, as the split depends only on the
// length. The count therefore cannot drift from AddDataPacks, and this object's clock stays
// untouched.
long CStillMultiplexer::DataPacks(long esBytes, bool endCode) const {
    CStillMultiplexer trial(fMPEG2, fStreamID, fBufferBytes);
    std::vector<UInt8> scratch;
    trial.AddDataPacks(scratch, std::vector<UInt8>(size_t(esBytes)), 0, endCode);
    return trial.PacksWritten();
}

void CStillMultiplexer::AddSystemHeaderPack(std::vector<UInt8>& out,
                                            const std::vector<std::pair<UInt8, long>>& streams) {
    UInt8* pack = NewPack(out);
    long at = PackHeaderSize();
    at += WriteSystemHeader(pack + at, fMPEG2, fMuxRate, streams);
    WritePadding(pack + at, kPackSize - at);
}

// An empty stream adds no pack. For a Video CD the first pack holds up to 2299 stream bytes and
// later ones 2305. With an end code, a last piece of 2296 would leave 3 bytes where 10 are needed,
// so 2286 go first and the other 10 into one more pack.
void CStillMultiplexer::AddDataPacks(std::vector<UInt8>& out, const std::vector<UInt8>& es, UInt32 pts,
                                     bool endCode) {
    const long room = kPackSize - PackHeaderSize();
    const long tail = kPaddingHeader + (endCode ? kEndCode : 0);
    long done = 0;
    const long total = long(es.size());
    for (bool first = true; done < total; first = false) {
        long take = std::min(total - done, room - PESHeaderSize(first));
        // A last piece that leaves no room for the padding packet goes
        // partly into one more pack.
        if (done + take == total && room - PESHeaderSize(first) - take < tail && room - PESHeaderSize(first) - take > 0)
            take = std::max(1L, take - tail);
        UInt8* pack = NewPack(out);
        long at = PackHeaderSize();
        at += WritePESHeader(pack + at, take, first, pts);
        std::memcpy(pack + at, es.data() + done, size_t(take));
        at += take;
        done += take;
        const long left = kPackSize - at;
        // Even an empty padding packet takes six bytes, so in a full pack it would run past the
        // end.
        if (left == 0) continue;
        const bool closing = done == total && endCode;
        WritePadding(pack + at, left - (closing ? kEndCode : 0));
        if (closing) WriteBE32(pack + kPackSize - kEndCode, 0x000001B9);
    }
}

void CStillMultiplexer::AddPicturePack(std::vector<UInt8>& out, const std::vector<UInt8>& picture, UInt32 pts,
                                       bool endCode) {
    const long tail = kPaddingHeader + (endCode ? kEndCode : 0);
    // Checked before NewPack, so a refused picture leaves the vector and the clock as they were.
    // With an end code the limit is 2289 bytes for MPEG-1 and 2286 for MPEG-2.
    if (long(picture.size()) > kPackSize - PackHeaderSize() - PESHeaderSize(true) - tail)
        LException::Throw(paramErr);
    UInt8* pack = NewPack(out);
    long at = PackHeaderSize();
    at += WritePESHeader(pack + at, long(picture.size()), true, pts);
    std::memcpy(pack + at, picture.data(), picture.size());
    at += long(picture.size());
    WritePadding(pack + at, kPackSize - at - (endCode ? kEndCode : 0));
    if (endCode) WriteBE32(pack + kPackSize - kEndCode, 0x000001B9);
}

void CStillMultiplexer::AddPaddingPack(std::vector<UInt8>& out, bool endCode) {
    UInt8* pack = NewPack(out);
    const long at = PackHeaderSize();
    WritePadding(pack + at, kPackSize - at - (endCode ? kEndCode : 0));
    if (endCode) WriteBE32(pack + kPackSize - kEndCode, 0x000001B9);
}
