/*
 * Finds and decodes the headers that describe MPEG video, MPEG audio, AC-3, LPCM and the program
 * stream around them. The searches scan for start codes from the front of the file within fixed
 * limits, so a large file without such a header is given up early. Marker bits, reserved codes and
 * packet bounds then decide whether a candidate counts. SearchHeader carries the two video
 * searches, GetPTS steps over packet headers for the audio ones, and the tables turn coded indices
 * into rates and sizes. The reader's position is moved and not restored, and Is32PullDownStream
 * goes on from where it was left.
 */
#include "src/media/analysis/MPEGHeaderParsers.h"

#include "base/MacErrors.h"
#include "src/media/analysis/CFileBitIO.h"
#include "src/media/streams/BitIO.h"

#include <algorithm>
#include <functional>

namespace {

constexpr SInt64 kHeadLimit = 4194304;
// 17 windows of 131072 bytes, one for each pack GetSectorSize can collect.
constexpr SInt64 kSectorSizeLimit = 2228224;
// 128 windows of 131072 bytes, one for each attempt of GetMuxRateAndFixedFlag.
constexpr SInt64 kMuxRateLimit = 16777216;

// kbit/s by MPEG-1 or not, layer index (1 to 3), bit-rate index.
constexpr SInt16 gAudioBitrates[2][3][16] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}};
constexpr SInt32 gAudioFrequencies[3][3] = {
    {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
// Row 1 is MPEG-1 and row 0 everything else, unlike VersionIndex, where MPEG-1 is 0; columns
// follow the layer index.
constexpr SInt32 gAudioSamplesPerFrame[2][3] = {{384, 1152, 576}, {384, 1152, 1152}};

// 16.16 values of the frame-rate codes 1 to 8 and the pel aspect ratios.
constexpr SInt32 FixedRatio(SInt64 num, SInt64 den) { return SInt32(num * 65536 / den); }
// Entry 0 only fills the place of the invalid code; 24000/1001 becomes 1571292, cut off rather
// than rounded.
constexpr SInt32 gVideoFrameRates[9] = {0,
                                        FixedRatio(24000, 1001),
                                        FixedRatio(24, 1),
                                        FixedRatio(25, 1),
                                        FixedRatio(30000, 1001),
                                        FixedRatio(30, 1),
                                        FixedRatio(50, 1),
                                        FixedRatio(60000, 1001),
                                        FixedRatio(60, 1)};
constexpr SInt32 gVideoAspectRatios[16] = {
    0, 65536, FixedRatio(6735, 10000), FixedRatio(7031, 10000), FixedRatio(7615, 10000),
    FixedRatio(8055, 10000), FixedRatio(8437, 10000), FixedRatio(8935, 10000), FixedRatio(9157, 10000),
    FixedRatio(9815, 10000), FixedRatio(10255, 10000), FixedRatio(10695, 10000), FixedRatio(10950, 10000),
    FixedRatio(11575, 10000), FixedRatio(12015, 10000), 65536};

constexpr SInt32 gAC3Rates[3] = {48000, 44100, 32000};
constexpr SInt32 gAC3Bitrates[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160,
                                     192, 224, 256, 320, 384, 448, 512, 576, 640};
// Front and rear counts by the 3-bit channel mode: mode 7 has 3 front and 2 rear channels. Mode 0,
// two independent programmes, is entered as 1 and 1.
constexpr SInt32 gAC3Front[8] = {1, 1, 2, 3, 2, 3, 2, 3};
constexpr SInt32 gAC3Rear[8] = {1, 0, 0, 0, 1, 1, 2, 2};

int VersionIndex(const MPEGAudioHdr& header) {
    if (header.IsMPEG1()) return 0;
    return (header.bytes[1] & 16) ? 1 : 2;
}

// A 33-bit stamp comes in pieces of 3, 15 and 15 bits, each followed by a marker bit of 1. A
// missing marker means this is no time stamp, and stamp is left as it was.
bool ReadTimeStamp(CFileBitIO& io, SInt64& stamp) {
    const SInt64 high = io.GetBits(3);
    if (io.GetBit() != 1) return false;
    const SInt64 middle = io.GetBits(15);
    if (io.GetBit() != 1) return false;
    const SInt64 low = io.GetBits(15);
    if (io.GetBit() != 1) return false;
    stamp = high << 30 | middle << 15 | low;
    return true;
}

// The loop shared by the sequence header and picture extension searches:
// start codes up to limit − 100, video packets bounding what counts, private
// stream 2 skipped. found is asked at each other start code, just after it.
bool SearchHeader(CFileBitIO& io, SInt64 start, SInt64 limit,
                  const std::function<int(UInt32 code, SInt64 packetEnd)>& found) {
    io.SetBytePosition(start);
    SInt64 packetEnd = limit;
    for (;;) {
        if (io.GetBytePosition() >= limit - 100 || !io.Scan24(0x000001, limit - 100)) return false;
        const UInt32 code = io.GetUInt32();
        if (code == 0x1E0) {
            const SInt64 at = io.GetBytePosition();
            packetEnd = std::min(at + io.GetUInt16(), limit);
        } else if (code == 0x1BF) {
            const SInt64 at = io.GetBytePosition();
            io.SetBytePosition(at + 2 + io.GetUInt16());
        } else {
            // A negative answer continues the search, 0 ends it as failed and 1 as found. The scan
            // goes on from wherever found left the reader.
            const int answer = found(code, packetEnd);
            if (answer >= 0) return answer != 0;
        }
    }
}

} // namespace

SInt32 MPEGAudioHdr::BitRate() const {
    return SInt32(gAudioBitrates[IsMPEG1() ? 1 : 0][LayerIndex() - 1][bytes[2] >> 4]) * 1000;
}

SInt32 MPEGAudioHdr::SampleRate() const {
    const int index = (bytes[2] >> 2) & 3;
    return index < 3 ? gAudioFrequencies[VersionIndex(*this)][index] : 0;
}

SInt32 MPEGAudioHdr::SamplesPerFrame() const { return gAudioSamplesPerFrame[IsMPEG1() ? 1 : 0][LayerIndex() - 1]; }

// The reader must stand just behind the packet length. Leading bits 10 mark an MPEG-2 packet
// header; anything else is read as MPEG-1. True means that a time stamp was read and the reader
// stands on the payload. On false pts must not be used: it may already be set when a later marker
// fails.
bool GetPTS(CFileBitIO& io, SInt64& pts) {
    pts = 0;
    if (io.NextBits(2) == 2) {
        io.GetBits(8);
        const UInt32 flags = io.GetBits(2);
        io.GetBits(6);
        const UInt32 headerLength = io.GetBits(8);
        // Noted before the optional fields are read, so the jump lands behind stuffing and fields
        // not read here.
        const SInt64 payload = io.GetBytePosition() + headerLength;
        if (flags == 1) return false;
        bool ok = true;
        if (flags == 3) {
            SInt64 dts = 0;
            ok = io.GetBits(4) == 3 && ReadTimeStamp(io, pts) && io.GetBits(4) == 1 && ReadTimeStamp(io, dts);
        } else if (flags == 2) {
            ok = io.GetBits(4) == 2 && ReadTimeStamp(io, pts);
        }
        if (!ok) return false;
        io.SetBytePosition(payload);
        return flags != 0;
    }
    // MPEG-1 allows up to 16 stuffing bytes, then an optional two-byte buffer size, before the
    // time stamps.
    for (int stuffing = 0; stuffing < 16 && io.NextBits(8) == 0xFF; ++stuffing) io.GetBits(8);
    if (io.NextBits(2) == 1) io.GetBits(16);
    const UInt32 prefix = io.NextBits(4);
    if (prefix == 2) {
        io.GetBits(4);
        return ReadTimeStamp(io, pts);
    }
    if (prefix == 3) {
        io.GetBits(4);
        SInt64 dts = 0;
        return ReadTimeStamp(io, pts) && io.GetBits(4) == 1 && ReadTimeStamp(io, dts);
    }
    io.GetBits(8);
    return false;
}

bool GetSequenceInfo(CFileBitIO& io, SequenceInfo& info) {
    info = SequenceInfo();
    const SInt64 limit = std::min(io.GetLength(), kHeadLimit);
    return SearchHeader(io, 0, limit, [&](UInt32 code, SInt64 packetEnd) -> int {
        // Without the matrices the header takes 8 bytes after its start code, and these must lie
        // inside the current packet.
        if (code != 0x1B3 || io.GetBytePosition() + 8 > packetEnd) return -1;
        info.width = SInt32(io.GetBits(12));
        info.height = SInt32(io.GetBits(12));
        info.aspectCode = UInt8(io.GetBits(4));
        info.frameRateCode = UInt8(io.GetBits(4));
        // These codes are forbidden or reserved, and a rate code above 8 would leave the table.
        // The whole search fails here instead of trying the next header.
        if (info.aspectCode == 0 || info.frameRateCode == 0 || info.frameRateCode > 8) return 0;
        info.aspectRatio = gVideoAspectRatios[info.aspectCode];
        info.frameRate = gVideoFrameRates[info.frameRateCode];
        // Coded in units of 400 bit/s: 20000 means 8000000.
        info.bitRate = SInt32(io.GetBits(18) * 400);
        if (io.GetBit() != 1) return 0;
        info.vbvBufferSize = SInt32(io.GetBits(10));
        info.constrainedParameters = UInt8(io.GetBit());
        for (int matrix = 0; matrix < 2; ++matrix)
            if (io.GetBit()) io.SkipBytes(64);
        // The values for MPEG-1, kept when no sequence extension follows: progressive frames and
        // 4:2:0.
        info.progressiveSequence = 1;
        info.chromaFormat = 0;
        if (io.Scan24(0x000001, limit - 100) && io.GetUInt32() == 0x1B5 && io.NextBits(4) == 1) {
            io.GetBits(4);
            io.GetBits(8);
            info.progressiveSequence = UInt8(io.GetBit());
            // Coded 1 to 3 for 4:2:0, 4:2:2 and 4:4:4, but stored from 0 so that it agrees with
            // the MPEG-1 default.
            info.chromaFormat = UInt8(io.GetBits(2) - 1);
        }
        return 1;
    });
}

bool GetPictureExtensionInfo(CFileBitIO& io, SInt64 start, PictureExtensionInfo& info) {
    info = PictureExtensionInfo();
    const SInt64 limit = std::min(io.GetLength(), start + kHeadLimit);
    return SearchHeader(io, start, limit, [&](UInt32 code, SInt64 packetEnd) -> int {
        // Several kinds of extension share this start code; identifier 8 is the picture coding
        // extension. For the others -1 keeps the search going.
        if (code != 0x1B5 || io.NextBits(4) != 8 || io.GetBytePosition() + 8 > packetEnd) return -1;
        io.GetBits(4);
        for (UInt8& f : info.fCode) f = UInt8(io.GetBits(4));
        info.intraDCPrecision = UInt8(io.GetBits(2));
        info.pictureStructure = UInt8(io.GetBits(2));
        info.topFieldFirst = UInt8(io.GetBit());
        info.framePredFrameDCT = UInt8(io.GetBit());
        info.concealmentMotionVectors = UInt8(io.GetBit());
        info.qScaleType = UInt8(io.GetBit());
        info.intraVLCFormat = UInt8(io.GetBit());
        info.alternateScan = UInt8(io.GetBit());
        info.repeatFirstField = UInt8(io.GetBit());
        info.chroma420Type = UInt8(io.GetBit());
        info.progressiveFrame = UInt8(io.GetBit());
        info.compositeDisplayFlag = UInt8(io.GetBit());
        if (info.compositeDisplayFlag) {
            info.vAxis = UInt8(io.GetBit());
            info.fieldSequence = UInt8(io.GetBits(3));
            info.subCarrier = UInt8(io.GetBit());
            info.burstAmplitude = UInt8(io.GetBits(7));
            info.subCarrierPhase = UInt8(io.GetBits(8));
        }
        return 1;
    });
}

bool Is32PullDownStream(CFileBitIO& io) {
    SInt64 position = 0;
    for (int count = 0; count < 15 && position < kHeadLimit; ++count) {
        PictureExtensionInfo info;
        if (!GetPictureExtensionInfo(io, position, info)) return false;
        // Structure 3 is a frame picture; a single one that repeats its first field, among the
        // first 15 extensions, is enough.
        if (info.pictureStructure == 3 && info.repeatFirstField) return true;
        position = io.GetBytePosition();
    }
    return false;
}

bool GetMPEGAudioHeaderFromMuxedStream(CFileBitIO& io, MPEGAudioHdr& header) {
    const SInt64 end = std::min(io.GetLength(), kHeadLimit);
    io.SetBytePosition(0);
    while (io.ScanLong(0x000001C0, end)) {
        io.SkipBytes(6);
        SInt64 pts = 0;
        // A packet counts only when it has a time stamp and a valid header right at the start of
        // its payload; a frame starting further in is not looked for.
        if (!GetPTS(io, pts)) continue;
        const UInt32 candidate = io.GetUInt32();
        if (IsValidMPEGAudioHeader(candidate)) {
            for (int i = 0; i < 4; ++i) header.bytes[i] = UInt8(candidate >> (24 - 8 * i));
            return true;
        }
        io.SetBytePosition(io.GetBytePosition());
    }
    return false;
}

SInt64 SkipID3Tag(CFileBitIO& io) {
    io.SetBytePosition(0);
    if (io.GetUInt24() != 0x494433) return 0;
    io.GetUInt16();
    const UInt32 flags = io.GetByte();
    SInt64 size = 0;
    // Four bytes of 7 bits each: 0, 0, 2, 1 mean 257, so with the 10-byte tag header the audio
    // starts at 267, or at 277 with a footer.
    for (int i = 0; i < 4; ++i) size = size << 7 | (io.GetByte() & 0x7F);
    return size + 10 + ((flags & 16) ? 10 : 0);
}

bool GetMPEGAudioHeaderFromElementaryStream(CFileBitIO& io, MPEGAudioHdr& header) {
    const SInt64 start = SkipID3Tag(io);
    if (start >= io.GetLength() - 4) return false;
    io.SetBytePosition(start);
    const UInt32 candidate = io.GetUInt32();
    if (!IsValidMPEGAudioHeader(candidate)) return false;
    for (int i = 0; i < 4; ++i) header.bytes[i] = UInt8(candidate >> (24 - 8 * i));
    return true;
}

bool IsValidMPEGAudioHeader(unsigned long header) {
    const unsigned long version = (header >> 19) & 3, layer = (header >> 17) & 3;
    const unsigned long bitRate = (header >> 12) & 15, frequency = (header >> 10) & 3;
    if (((header >> 21) & 0x7FF) != 0x7FF || version == 1 || layer == 0) return false;
    // Version 0 is MPEG-2.5, which exists only for layer 3, coded as 1.
    if (version == 0 && layer != 1) return false;
    // Bit-rate index 0 is free format, while 15 and frequency 3 are invalid; refusing them keeps
    // both rates above zero for callers that divide by them.
    return bitRate != 0 && bitRate != 15 && frequency != 3;
}

SInt32 GetSectorSize(CFileBitIO& io, unsigned char& constant) {
    constant = false;
    const SInt64 limit = std::min(io.GetLength(), kSectorSizeLimit);
    SInt64 packs[17];
    int found = 0;
    io.SetBytePosition(0);
    // Up to 17 pack headers give 16 distances. Each search reaches a fixed stretch beyond the last
    // pack, so a larger gap ends the collection early.
    for (; found < 17; ++found) {
        if (found > 0 && packs[found - 1] >= limit) break;
        const SInt64 from = found == 0 ? 0 : packs[found - 1] + 4;
        io.SetBytePosition(from);
        if (!io.ScanLong(0x000001BA, (found == 0 ? 0 : packs[found - 1]) + 131076)) break;
        packs[found] = io.GetBytePosition();
    }
    if (found < 2) return 0;
    SInt64 sum = 0;
    bool equal = true;
    for (int i = 1; i < found; ++i) {
        const SInt64 distance = packs[i] - packs[i - 1];
        sum += distance;
        equal = equal && distance == packs[1] - packs[0];
    }
    constant = equal;
    // The average: distances of 2048, 2048 and 2324 give 2140, with constant left at 0.
    return SInt32(sum / (found - 1));
}

SInt32 GetMuxRateAndFixedFlag(CFileBitIO& io, unsigned char& fixed) {
    fixed = false;
    const SInt64 limit = std::min(io.GetLength(), kMuxRateLimit);
    io.SetBytePosition(0);
    for (int attempt = 0; attempt < 128 && io.GetBytePosition() < limit; ++attempt) {
        if (!io.ScanLong(0x000001BA, io.GetBytePosition() + 131072)) return 0;
        const SInt64 pack = io.GetBytePosition();
        io.SetBytePosition(pack + 4);
        // A system header must follow its pack header closely; otherwise the next pack is tried.
        if (!io.ScanLong(0x000001BB, pack + 128)) {
            io.SetBytePosition(pack + 128);
            continue;
        }
        io.SkipBytes(6);
        if (io.GetBit() != 1) return 0;
        const SInt32 rateBound = SInt32(io.GetBits(22));
        if (io.GetBit() != 1) return 0;
        io.GetBits(6);
        fixed = UInt8(io.GetBit());
        // The bound counts units of 50 bytes per second, so 25200 becomes 10080000 bit/s.
        return rateBound * 400;
    }
    return 0;
}

bool GetMuxedPrivateAudioInfo(CFileBitIO& io, FileAudioInfo& info) {
    info = FileAudioInfo();
    const SInt64 end = std::min(io.GetLength(), kHeadLimit);
    io.SetBytePosition(0);
    while (io.GetBytePosition() < end && io.Scan24(0x000001, end)) {
        const SInt64 start = io.GetBytePosition();
        const UInt32 code = io.GetUInt32();
        if (code == 0x1BE || code == 0x1BF || code == 0x1C0 || code == 0x1E0) {
            const UInt32 length = io.GetUInt16();
            io.SetBytePosition(start + 6 + length);
            continue;
        }
        if (code != 0x1BD) continue;
        const SInt32 packetLength = io.GetUInt16();
        const SInt32 headerLength = SInt32(io.NextBits(24) & 0xFF);
        SInt64 pts = 0;
        if (!GetPTS(io, pts)) continue;
        io.SetBytePosition(start + 9 + headerLength);
        const UInt32 sub = io.GetByte();
        if (sub >= 0x80 && sub <= 0x87) {
            io.GetBits(8);
            io.GetBits(16);
            // Takes the 3 fixed header bytes, the optional fields and the 4 bytes of substream
            // header off the packet length; only a payload of 256 bytes or more is parsed.
            if (packetLength - headerLength - 7 >= 256) {
                unsigned char frame[256];
                io.GetBytes(frame, sizeof frame);
                if (ParseAc3(frame, sizeof frame, info) == noErr && info.format == 'ac3 ') return true;
                info = FileAudioInfo();
            }
        } else if (sub >= 0xA0 && sub <= 0xA7) {
            io.GetBits(8);
            io.GetBits(16);
            io.GetBits(8);
            const UInt32 quantisation = io.GetBits(2), frequency = io.GetBits(2);
            io.GetBit();
            const SInt32 channels = SInt32(io.GetBits(3)) + 1;
            io.GetBits(8);
            const SInt32 bits = quantisation == 1 ? 20 : quantisation == 2 ? 24 : 16;
            const SInt32 rate = frequency == 1 ? 96000 : 48000;
            info.format = 'pcm ';
            info.channels = SInt16(channels);
            info.duration = 90000;
            info.sampleRate = rate;
            // For 16 bits, 48000 Hz and 2 channels this is 1536000.
            info.bitRate = rate * channels * bits;
            info.bitsPerSample = bits;
            return true;
        }
    }
    return false;
}

OSErr ParseAc3(const unsigned char* buffer, unsigned long length, FileAudioInfo& info) {
    info = FileAudioInfo();
    BitIO io(const_cast<unsigned char*>(buffer), length);
    if (io.GetBits(16) != 0x0B77) return paramErr;
    io.GetBits(16);
    const UInt32 fscod = io.GetBits(2);
    if (fscod > 2) return paramErr;
    const UInt32 index = io.GetBits(5), odd = io.GetBits(1);
    if (index > 18) return paramErr;
    const SInt32 rate = gAC3Rates[fscod], kbps = gAC3Bitrates[index];
    info.sampleRate = rate;
    info.bitRate = kbps * 1000;
    // Length in 16-bit words: 448 kbit/s at 48000 Hz is 896 words, so 1792 bytes. At 44100 Hz the
    // division leaves a remainder and the low bit of the size code adds a word: 192 kbit/s gives
    // 417 or 418.
    const SInt32 words = kbps * 96000 / rate + ((odd && (kbps * 96000) % rate) ? 1 : 0);
    info.frameSize = 2 * words;
    if (io.GetBits(5) > 8) {
        info = FileAudioInfo();
        return paramErr;
    }
    io.GetBits(3);
    const UInt32 acmod = io.GetBits(3);
    info.channelLayout = gAC3Front[acmod] * 16777216 + gAC3Rear[acmod] * 65536;
    info.channels = SInt16(gAC3Front[acmod] + gAC3Rear[acmod]);
    // These fields exist only in some modes and must be stepped over to reach the LFE bit: the
    // centre level with three front channels, the surround level with rear ones, and a surround
    // flag in plain stereo.
    if ((acmod & 1) && acmod != 1) io.GetBits(2);
    if (acmod & 4) io.GetBits(2);
    if (acmod == 2) io.GetBits(2);
    if (io.GetBit()) {
        info.channelLayout += 256;
        info.channels += 1;
    }
    info.format = 'ac3 ';
    info.layer = 0;
    info.duration = 90000;
    return noErr;
}

bool IsTransportStream(CFileBitIO& io) {
    if (io.GetLength() < 3008) return false;
    // Sixteen sync bytes, 188 bytes apart and the last at 2820, must all match; the 3008 bytes
    // asked for above are 16 whole packets.
    for (SInt64 at = 0; at <= 2820; at += 188) {
        io.SetBytePosition(at);
        if (io.GetByte() != 0x47) return false;
    }
    return true;
}
