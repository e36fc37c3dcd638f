/*
 * Decodes the headers of packs, packets, MPEG video, MPEG audio and AC-3 from a BitIO cursor into
 * plain records, and converts between movie time and 90 kHz ticks. Parsers start at the cursor's
 * present position and read fields strictly in stream order, so a wrong skip shifts every field
 * after it. Video parsers expect the cursor just behind the start code. Clocks can also be shifted
 * in place: a non-zero adjustment makes GetClock write the new value over the old one. Apart from
 * constant tables nothing is kept between calls.
 */
#include "src/media/streams/CMPEGTool.h"

#include <cstdint>
#include <limits>

namespace {

// Stream clocks have 33 bits and wrap after about 26.5 hours at 90 kHz.
constexpr SInt64 kStampModulus = SInt64(1) << 33;

// In kbit/s, by layer and then by the header's four-bit index. The 0 entries stand for free format
// and the forbidden index, which GetAudioInfo rejects.
const int kLayerBitRates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};

// Frame sizes in 16-bit words by nominal rate (frame-size code / 2), for
// 48, 44.1 and 32 kHz; 44.1 kHz frames with an odd code are one word longer.
const int kAC3Rates[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
// The exact size is rarely whole: 32 kbit/s gives 69.66 words, so an even code means 69 and an odd
// one 70.
const int kAC3Words441[19] = {69,  87,  104, 121, 139, 174, 208, 243, 278,  348,
                              417, 487, 557, 696, 835, 975, 1114, 1253, 1393};

// Answers 0 for a size code above 37 or the reserved rate code, which the caller takes as a bad
// header. A frame of 1536 samples lasts 32 ms at 48 kHz, hence two words per kbit/s: 192 gives 384
// words. At 32 kHz it lasts 48 ms, hence three.
int AC3FrameWords(int sampleRateCode, int frameSizeCode) {
    if (frameSizeCode < 0 || frameSizeCode > 37) return 0;
    int rate = frameSizeCode / 2;
    switch (sampleRateCode) {
    case 0: return kAC3Rates[rate] * 2;
    case 1: return kAC3Words441[rate] + (frameSizeCode & 1);
    case 2: return kAC3Rates[rate] * 3;
    default: return 0;
    }
}

// Full-range channels by coding mode; mode 0 is two independent mono channels, and the
// low-frequency channel is not counted.
const int kAC3Channels[8] = {2, 1, 2, 3, 3, 4, 4, 5};

// Length of a frame in 90 kHz ticks, rounded to the nearest: code 1, 24000/1001 frames a second,
// gives 3753.75 and so 3754.
std::int32_t FrameDurationForRateCode(unsigned code) {
    switch (code) {
    case 3: return 3600;
    case 4: return 3003;
    case 5: return 3000;
    default: break;
    }
    static const double rates[9] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
    double rate = code < 9 ? rates[code] : 0;
    // Code 0 and codes above 8 have no rate. The huge result stands out as unusable, and it avoids
    // a division by zero.
    if (rate == 0) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(0.5 + 90000 / rate);
}

// A 33-bit clock in its 3 + 15 + 15 layout with three marker bits.
void PutClock(BitIO* io, SInt64 value) {
    // Writes 36 bits in all. For 90000 the three parts are 0, 2 and 24464, since 2 * 32768 + 24464
    // = 90000.
    io->PutBits(3, static_cast<unsigned long>((value >> 30) & 7));
    io->PutBits(1, 1);
    io->PutBits(15, static_cast<unsigned long>((value >> 15) & 0x7FFF));
    io->PutBits(1, 1);
    io->PutBits(15, static_cast<unsigned long>(value & 0x7FFF));
    io->PutBits(1, 1);
}

// Steps over the optional fields behind the PTS and DTS. They lie in the order of the parameters,
// so the checks must keep that order.
void SkipMPEG2HeaderFields(BitIO* io, unsigned escr, unsigned esRate, unsigned trick, unsigned copy, unsigned crc,
                           unsigned extension) {
    if (escr) io->SkipBits(2 + 36 + 9 + 1);
    if (esRate) io->SkipBits(1 + 22 + 1);
    if (trick) {
        unsigned control = static_cast<unsigned>(io->GetBits(3));
        io->SkipBits(5);
        (void)control; // every trick mode fills the byte: 5 bits, or 2 + 3 for freeze-frame
    }
    if (copy) io->SkipBits(1 + 7);
    if (crc) io->SkipBits(16);
    if (!extension) return;
    // All the flags come before the first of their fields, so they are read together and acted on
    // afterwards.
    unsigned privateData = static_cast<unsigned>(io->GetBit());
    unsigned packField = static_cast<unsigned>(io->GetBit());
    unsigned counter = static_cast<unsigned>(io->GetBit());
    unsigned pstd = static_cast<unsigned>(io->GetBit());
    io->SkipBits(3);
    unsigned extension2 = static_cast<unsigned>(io->GetBit());
    if (privateData) io->SkipBytes(16);
    if (packField) io->SkipBits(8);
    if (counter) io->SkipBits(8);
    if (pstd) io->SkipBits(16);
    if (extension2) {
        // A marker bit and then a seven-bit count of the bytes that follow.
        io->SkipBits(1);
        unsigned length = static_cast<unsigned>(io->GetBits(7));
        io->SkipBytes(static_cast<long>(length));
    }
}

} // namespace

// Rounds value up to whole units before scaling, so a started unit counts in full: 101 with unit
// 100 and factor 3600 gives 7200. A zero unit gives 0 instead of dividing by it.
SInt64 ScaleTime(SInt64 value, SInt64 unit, SInt64 factor) { return unit == 0 ? 0 : (value + unit - 1) / unit * factor; }

// A negative delta works too, because the unsigned sum wraps at 2^64, a multiple of 2^33: stamp 0
// with delta -1 gives 8589934591.
SInt64 CMPEGTool::Modify32BitTimeStamp(unsigned long long stamp, long long delta) {
    SInt64 value = static_cast<SInt64>((stamp + static_cast<unsigned long long>(delta)) % static_cast<unsigned long long>(kStampModulus));
    return value;
}

// Reads a 36-bit clock field, passing over its marker bits unchecked. The cursor must already be
// behind the four-bit prefix.
SInt64 CMPEGTool::GetClock(BitIO* io, long long adjustment) {
    unsigned long startByte = io->GetBytePosition();
    unsigned long startBit = io->GetBitPosition();
    SInt64 value = SInt64(io->GetBits(3)) << 30;
    io->SkipBits(1);
    value |= SInt64(io->GetBits(15)) << 15;
    io->SkipBits(1);
    value |= SInt64(io->GetBits(15));
    io->SkipBits(1);
    if (adjustment != 0) {
        value = Modify32BitTimeStamp(static_cast<unsigned long long>(value), adjustment);
        // Back to the first bit of the field, so that the adjusted clock replaces the old one in
        // the caller's buffer; writing it brings the cursor to the end of the field again.
        io->SetBytePosition(startByte);
        io->SetBitPosition(startBit);
        PutClock(io, value);
    }
    return value;
}

// Finds the time stamps in a packet header of either MPEG kind and leaves the cursor at the
// payload. A stamp that is absent is reported as 0, and a non-zero adjustment rewrites those
// present.
void CMPEGTool::GetDtsPts(BitIO* io, SInt64* dts, SInt64* pts, long long adjustment) {
    *dts = 0;
    *pts = 0;
    // An MPEG-2 packet header begins with the bits 10, which no MPEG-1 header field at this place
    // does.
    if (io->NextBits(2) == 2) {
        io->SkipBits(2 + 2 + 1 + 1 + 2);
        unsigned flags = static_cast<unsigned>(io->GetBits(2));
        unsigned escr = static_cast<unsigned>(io->GetBit());
        unsigned esRate = static_cast<unsigned>(io->GetBit());
        unsigned trick = static_cast<unsigned>(io->GetBit());
        unsigned copy = static_cast<unsigned>(io->GetBit());
        unsigned crc = static_cast<unsigned>(io->GetBit());
        unsigned extension = static_cast<unsigned>(io->GetBit());
        unsigned length = static_cast<unsigned>(io->GetBits(8));
        // The length counts from the byte after itself. With only a PTS and length 5, the end is
        // byte 8, right behind the stamp's five bytes.
        unsigned long end = io->GetBytePosition() + length;
        // 2 announces a PTS alone and 3 a PTS followed by a DTS; each has a four-bit prefix before
        // its clock.
        if (flags == 2) {
            io->SkipBits(4);
            *pts = GetClock(io, adjustment);
        } else if (flags == 3) {
            io->SkipBits(4);
            *pts = GetClock(io, adjustment);
            io->SkipBits(4);
            *dts = GetClock(io, adjustment);
        }
        SkipMPEG2HeaderFields(io, escr, esRate, trick, copy, crc, extension);
        // Stuffing: a lying header-data length may place the end behind us.
        io->SetBytePosition(end > io->GetBytePosition() ? end : io->GetBytePosition());
        return;
    }
    // At most 16 stuffing bytes are allowed; more than the buffer holds cannot be.
    unsigned long limit = io->GetBufferSize();
    while (io->NextBits(8) == 0xFF && io->GetBytePosition() < limit) io->SkipBits(8);
    // The bits 01 introduce the optional two-byte buffer size field of MPEG-1.
    if (io->NextBits(2) == 1) io->SkipBits(2 + 1 + 13);
    // 0010 comes before a PTS alone, 0011 before a PTS and DTS. Without stamps a single byte
    // closes the header, and it is skipped whatever its value.
    unsigned long prefix = io->NextBits(4);
    if (prefix == 2) {
        io->SkipBits(4);
        *pts = GetClock(io, adjustment);
    } else if (prefix == 3) {
        io->SkipBits(4);
        *pts = GetClock(io, adjustment);
        io->SkipBits(4);
        *dts = GetClock(io, adjustment);
    } else {
        io->SkipBits(8);
    }
}

void CMPEGTool::GetInfoFromSystemHeader(BitIO* io, MPEGTool_SystemInfo* info) {
    // The cursor must stand on the header's length field, whose 16 bits are skipped along with a
    // marker bit.
    io->SkipBits(16 + 1);
    // The field is in units of 50 bytes a second: 3528 means 176400. Its largest value still fits
    // 32 bits.
    info->rateBound = static_cast<std::int32_t>(io->GetBits(22) * 50);
    io->SkipBits(1);
}

void CMPEGTool::GetVideoInfoFromSequenceHeader(BitIO* io, MPEGTool_VideoFrameInfo* info) {
    info->width = static_cast<std::int32_t>(io->GetBits(12));
    info->height = static_cast<std::int32_t>(io->GetBits(12));
    info->aspectRatioCode = static_cast<std::int32_t>(io->GetBits(4));
    info->frameRateCode = static_cast<std::int32_t>(io->GetBits(4));
    // Stored in units of 400 bits a second, so 2875 means 1150000.
    info->bitRate = static_cast<std::int32_t>(io->GetBits(18) * 400);
    io->SkipBits(1);
    info->vbvBufferSize = static_cast<std::int32_t>(io->GetBits(10));
    info->constrainedParameters = static_cast<std::int32_t>(io->GetBit());
    io->SkipBits(2);
    // Derived here so that later picture headers can be timed without looking up the rate code
    // again.
    info->frameDuration = FrameDurationForRateCode(static_cast<unsigned>(info->frameRateCode));
}

// Reads the 25-bit time code, with a marker bit between minutes and seconds, then the two flags;
// the final skip completes four bytes.
void CMPEGTool::GetVideoInfoFromGOPHeader(BitIO* io, MPEGTool_VideoFrameInfo* info) {
    info->dropFrame = static_cast<std::int32_t>(io->GetBit());
    info->timeCodeHours = static_cast<std::int32_t>(io->GetBits(5));
    info->timeCodeMinutes = static_cast<std::int32_t>(io->GetBits(6));
    io->SkipBits(1);
    info->timeCodeSeconds = static_cast<std::int32_t>(io->GetBits(6));
    info->timeCodePictures = static_cast<std::int32_t>(io->GetBits(6));
    info->closedGOP = static_cast<std::int32_t>(io->GetBit());
    info->brokenLink = static_cast<std::int32_t>(io->GetBit());
    io->SkipBits(5);
}

void CMPEGTool::GetVideoInfoFromPictureHeader(BitIO* io, MPEGTool_VideoFrameInfo* info) {
    // Ten bits give the display order within the group of pictures, 0 to 1023.
    info->temporalReference = static_cast<std::int32_t>(io->GetBits(10));
    info->pictureCodingType = static_cast<std::int32_t>(io->GetBits(3));
    io->SkipBits(3);
}

// The first four bits tell the kind of extension: 1 describes the sequence and 8 the coding of one
// picture. Other kinds leave the record unchanged.
void CMPEGTool::GetVideoInfoFromExtension(BitIO* io, MPEGTool_VideoFrameInfo* info) {
    unsigned id = static_cast<unsigned>(io->GetBits(4));
    if (id == 1) {
        io->SkipBits(8);
        info->progressiveSequence = static_cast<std::int32_t>(io->GetBit());
        io->SkipBits(2 + 2 + 2 + 12 + 1 + 8 + 1 + 2 + 5);
    } else if (id == 8) {
        io->SkipBits(16 + 2);
        info->pictureStructure = static_cast<std::int32_t>(io->GetBits(2));
        info->topFieldFirst = static_cast<std::int32_t>(io->GetBit());
        io->SkipBits(4 + 1);
        info->repeatFirstField = static_cast<std::int32_t>(io->GetBit());
        io->SkipBits(1);
        info->progressiveFrame = static_cast<std::int32_t>(io->GetBit());
        if (io->GetBit()) io->SkipBits(5);
    }
}

// Walks a list of records, each with a type byte and a length byte that counts both of them.
// Fields of info that no record mentions keep their values.
void CMPEGTool::GetVideoInfoFromUserData(BitIO* io, MPEGTool_VideoFrameInfo* info) {
    // Each record is at least two bytes, so the walk ends at the buffer's end.
    while (io->GetBytePosition() + 2 <= io->GetBufferSize()) {
        unsigned type = io->GetByte();
        unsigned length = io->GetByte();
        // Type 0 ends the list. A length under 2 must stop the walk as well: 0 would make
        // SkipBytes go back two bytes and read the same record forever.
        if (type == 0 || length < 2) return;
        if (type == 1) {
            if (length < 3) return;
            // The flag is peeked at, not consumed, so the skip below still counts from the start
            // of the record's data.
            if (io->NextBits(1)) info->sceneChange = 1;
            io->SkipBytes(static_cast<long>(length) - 2);
        } else if (type == 2) {
            // Five unused bits and the split clock with its two markers fill exactly five bytes.
            io->SkipBits(5);
            SInt64 stamp = SInt64(io->GetBits(3)) << 30;
            io->SkipBits(1);
            stamp |= SInt64(io->GetBits(15)) << 15;
            io->SkipBits(1);
            stamp |= SInt64(io->GetBits(15));
            info->userTimeStamp = stamp;
        } else {
            io->SkipBytes(static_cast<long>(length) - 2);
        }
    }
}

// Finds the next frame header from the cursor on and works out the frame's size and duration. A
// frameDuration of 0, set first, tells the caller that none was usable; skippedBytes counts what
// was passed over either way. The unrounded duration is returned so that sums over many frames do
// not gather rounding errors.
double CMPEGTool::GetAudioInfo(BitIO* io, MPEGTool_AudioFrameInfo* info) {
    info->frameDuration = 0;
    info->skippedBytes = 0;
    if (io->GetBitPosition() != 0) io->Align(0);
    unsigned long size = io->GetBufferSize();
    // The mask ignores the ID and protection bits but requires the layer bits 10, which is Layer
    // II: 0xFFFD passes and 0xFFFB does not.
    while ((io->NextBits(16) & 0xFFF6) != 0xFFF4) {
        // A header takes four bytes, so the search gives up when fewer are left.
        if (io->GetBytePosition() + 4 > size) return 0;
        io->SkipByte();
        info->skippedBytes += 1;
    }
    io->SkipBits(12);
    info->lowSamplingFrequency = 1 - static_cast<std::int32_t>(io->GetBit());
    // The layer bits count downwards: 2 means Layer II.
    info->layer = 4 - static_cast<std::int32_t>(io->GetBits(2));
    io->SkipBits(1);
    unsigned rateIndex = static_cast<unsigned>(io->GetBits(4));
    unsigned sampleIndex = static_cast<unsigned>(io->GetBits(2));
    unsigned padding = static_cast<unsigned>(io->GetBit());
    io->SkipBits(1);
    static const int rates[4] = {44100, 48000, 32000, 0};
    info->bitRate = kLayerBitRates[info->layer - 1][rateIndex];
    info->sampleRate = rates[sampleIndex];
    // Free-format and forbidden rates give no frame length: not a header we can cut.
    if (info->bitRate == 0 || info->sampleRate == 0) return 0;
    // A frame of 1152 samples holds 144 * bit rate / sample rate bytes, and the table is in
    // kbit/s: 192 at 48000 Hz gives 576. The division drops the fraction, which the padding byte
    // makes up for over time.
    info->frameBytes = info->bitRate * 144000 / info->sampleRate + static_cast<std::int32_t>(padding);
    info->frameLength = info->frameBytes;
    double samples = info->layer == 1 ? 384 : 1152;
    // 1152 samples at 48000 Hz last 2160 ticks.
    info->exactDuration = 90000.0 * samples / info->sampleRate;
    info->frameDuration = static_cast<std::int32_t>(0.5 + info->exactDuration);
    return info->exactDuration;
}

// Decodes one AC-3 header at the cursor without searching for it. The record is cleared first, so
// a failure shows as a sample rate of 0.
void CMPEGTool::GetAC3AudioInfo(BitIO* io, MPEGTool_AC3AudioFrameInfo* info) {
    *info = MPEGTool_AC3AudioFrameInfo();
    unsigned sync = static_cast<unsigned>(io->GetBits(16));
    // The sync word with its bytes exchanged means that each 16-bit word of the stream is swapped.
    if (sync == 0x770B)
        info->byteSwapped = 1;
    else if (sync != 0x0B77)
        return;
    io->SkipBits(16);
    unsigned rateCode, sizeCode, mode;
    if (!info->byteSwapped) {
        rateCode = static_cast<unsigned>(io->GetBits(2));
        sizeCode = static_cast<unsigned>(io->GetBits(6));
        io->SkipBits(5 + 3);
        mode = static_cast<unsigned>(io->GetBits(3));
        io->SkipBits(5 + 8);
    } else {
        // In a swapped stream the second byte of each pair comes first, so the stream id byte
        // precedes the rate byte, and another byte precedes the channel mode.
        io->SkipBits(5 + 3);
        rateCode = static_cast<unsigned>(io->GetBits(2));
        sizeCode = static_cast<unsigned>(io->GetBits(6));
        io->SkipBits(8);
        mode = static_cast<unsigned>(io->GetBits(3));
        io->SkipBits(5);
    }
    static const int rates[4] = {48000, 44100, 32000, 0};
    int words = AC3FrameWords(static_cast<int>(rateCode), static_cast<int>(sizeCode));
    // Cleared again because byteSwapped may already be set. Past this check the size code is at
    // most 37, which keeps the table index below within range.
    if (rates[rateCode] == 0 || words == 0) {
        *info = MPEGTool_AC3AudioFrameInfo();
        return;
    }
    info->sampleRate = rates[rateCode];
    info->frameBytes = 2 * words;
    // A frame always has 1536 samples, which at 48 kHz last 2880 ticks.
    info->exactDuration = 1536.0 / info->sampleRate * 90000;
    info->frameDuration = static_cast<std::int32_t>(0.5 + info->exactDuration);
    info->bitRate = 1000 * kAC3Rates[sizeCode / 2];
    info->channels = kAC3Channels[mode];
}

// Converts to 90 kHz ticks, rounding up. The largest SInt64 passes through unchanged, as does any
// time with a scale that is not positive.
SInt64 CMPEGTool::MovieTimeTo90000(SInt64 time, long timeScale) {
    if (time >= std::numeric_limits<SInt64>::max() || timeScale <= 0) return time;
    // At these scales a frame is 100 units, so whole frames are converted: 200 at scale 2997 is
    // two frames of 3003 ticks, 6006, with no fraction building up.
    if (timeScale == 2997 || timeScale == 2500) return ScaleTime(time, 100, 9000000 / timeScale);
    // Adding timeScale - 1 rounds up: one unit at 44100 is 2.04 ticks and becomes 3.
    return (time * 90000 + timeScale - 1) / timeScale;
}

// The way back, with the same exceptions and rounding up: 6006 ticks at scale 2997 are two frames
// again, so 200.
SInt64 CMPEGTool::MovieTimeFrom90000(SInt64 time, long timeScale) {
    if (time >= std::numeric_limits<SInt64>::max() || timeScale <= 0) return time;
    if (timeScale == 2997 || timeScale == 2500) return ScaleTime(time, 9000000 / timeScale, 100);
    return (time * timeScale + 89999) / 90000;
}
