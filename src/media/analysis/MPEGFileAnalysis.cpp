/*
 * Tells MPEG stream kinds apart by their first bytes and works out start and end times in 90 kHz
 * ticks. The time stamp and time code searches look at the first and last 4 MiB; elementary video
 * falls back to sampled picture counts when its time codes don't advance, and a VOB is walked from
 * one navigation pack to the next. The functions move the reader's position and don't restore it.
 * TimeInfo may be filled in part even when a search returns false, so check the result before
 * using both ends.
 */
#include "src/media/analysis/MPEGFileAnalysis.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CFileBitIO.h"
#include "src/media/analysis/FileMediaInfo.h"
#include "src/media/analysis/MPEGHeaderParsers.h"
#include "src/media/readers/CMediaReader.h"
#include "src/media/readers/CMediaReaderVOBFile.h"

#include <algorithm>

namespace {

constexpr SInt64 kHeadLimit = 4194304;
constexpr SInt64 kSampleWindow = 1048576, kSampleStep = 5242880;
constexpr long kSector = 2048;

SInt64 TailStart(SInt64 length) { return length > kHeadLimit ? length - kHeadLimit : 0; }

// 0x1B5 starts an extension, which MPEG-2 video has and MPEG-1 lacks.
bool ExtensionBefore(CFileBitIO& io, SInt64 limit) {
    io.SetBytePosition(0);
    return io.ScanLong(0x000001B5, limit - 3);
}

// The GOP time code after a group start code: drop flag, hours, minutes,
// marker, seconds, pictures. False without its marker.
bool ReadTimeCode(CFileBitIO& io, long frameRate, SInt64& time) {
    io.GetBit();
    HMSF code;
    code.hours = UInt8(io.GetBits(5));
    code.minutes = UInt8(io.GetBits(6));
    if (io.GetBit() != 1) return false;
    code.seconds = UInt8(io.GetBits(6));
    code.frames = UInt8(io.GetBits(6));
    time = HMSFToDuration(code, frameRate);
    return true;
}

struct NavPack {
    UInt32 vobuStart = 0, vobuEnd = 0, vobuSeEnd = 0, lastSector = 0, vobStart = 0, vobEnd = 0;
    UInt16 vob = 0;
    bool interleaved = false;
    VOBU_SRI sri;
};

NavPack ReadNavPack(CMediaReader& reader, SInt64 sector) {
    unsigned char bytes[kSector];
    reader.Read(bytes, kSector, Int64(sector * kSector));
    if (!CMediaReaderVOBFile::SectorIsNV_PCK(bytes)) LException::Throw(paramErr);
    NavPack pack;
    pack.vobuStart = ReadBE32(bytes + 57);
    pack.vobuEnd = ReadBE32(bytes + 61);
    pack.vobuSeEnd = ReadBE32(bytes + 65);
    pack.lastSector = ReadBE32(bytes + 1039);
    pack.vob = ReadBE16(bytes + 1055);
    pack.interleaved = bytes[1063] & 64;
    pack.vobStart = ReadBE32(bytes + 1075);
    pack.vobEnd = ReadBE32(bytes + 1079);
    for (int i = 0; i < 42; ++i) pack.sri.entries[i] = ReadBE32(bytes + 1265 + 4 * i);
    return pack;
}

// A unit without forward references whose sequence end falls inside it is measured up to that end:
// start 0, sequence end 30000 and unit end 45000 give 30000. Otherwise the VOB's own start and end
// times count.
SInt64 VOBLength(const NavPack& pack) {
    if (GetMaxVobuRef(pack.sri, true) == 0 && pack.vobuStart < pack.vobuSeEnd && pack.vobuSeEnd < pack.vobuEnd)
        return SInt64(pack.vobuSeEnd) - pack.vobuStart;
    return SInt64(pack.vobEnd) - pack.vobStart;
}

// Checks one packet found at a backward or forward search for a time stamp
// of the audio kinds; the reader stands on its start code.
OSType AudioPacketTime(CFileBitIO& io, SInt64& pts) {
    const SInt64 start = io.GetBytePosition();
    const UInt32 code = io.GetUInt32();
    io.GetUInt16();
    if (code == 0x1C0) return GetPTS(io, pts) ? 'm12a' : 0;
    if (code != 0x1BD) return 0;
    io.SetBytePosition(start + 6);
    // The third header byte is the length of the optional fields, so the payload starts 9 bytes
    // plus that length after the packet's first byte.
    const SInt64 headerLength = io.NextBits(24) & 0xFF;
    if (!GetPTS(io, pts)) return 0;
    io.SetBytePosition(start + 9 + headerLength);
    const UInt32 sub = io.GetByte();
    // Private stream 1 carries several kinds; the first payload byte tells AC-3 (0x80 to 0x87)
    // from LPCM (0xA0 to 0xA7), and other values count as no audio.
    if (sub >= 0x80 && sub <= 0x87) return 'ac3 ';
    if (sub >= 0xA0 && sub <= 0xA7) return 'pcm ';
    return 0;
}

} // namespace

SInt64 FrameTicks(long frameRate) { return frameRate > 0 ? SInt64(90000) * 65536 / frameRate : 0; }

OSType GetMPEGFormat(CFileBitIO& io) {
    const SInt64 limit = std::min<SInt64>(io.GetLength(), 4096);
    if (IsTransportStream(io)) return 'm2t ';
    if (io.GetLength() >= 4) {
        io.SetBytePosition(0);
        const UInt32 first = io.GetUInt32();
        // A pack header opens a program stream, a sequence header elementary video; an extension
        // code within the first 4096 bytes decides between MPEG-2 and MPEG-1.
        if (first == 0x000001BA) return ExtensionBefore(io, limit) ? 'm2s ' : 'm1s ';
        if (first == 0x000001B3) return ExtensionBefore(io, limit) ? 'm2v ' : 'm1v ';
    }
    MPEGAudioHdr header;
    if (GetMPEGAudioHeaderFromElementaryStream(io, header)) return header.IsMPEG1() ? 'm1a ' : 'm2a ';
    return 0;
}

bool GetMuxedVideoTimeInfo(CFileBitIO& io, long frameRate, TimeInfo& info) {
    const SInt64 length = io.GetLength(), headEnd = std::min(length, kHeadLimit), tailStart = TailStart(length);
    bool haveStart = false, haveEnd = false;
    io.SetBytePosition(0);
    while (!haveStart && io.ScanLong(0x000001E0, headEnd)) {
        io.SkipBytes(6);
        haveStart = GetPTS(io, info.start);
        io.SetBytePosition(io.GetBytePosition());
    }
    SInt64 largest = 0;
    int found = 0;
    io.SetBytePosition(length - 4);
    // Pictures are sent in decoding order, so the last packet need not hold the latest time: the
    // largest of up to three stamps is taken.
    while (found < 3 && io.ScanLongReverse(0x000001E0, tailStart)) {
        const SInt64 at = io.GetBytePosition();
        io.SkipBytes(6);
        SInt64 pts = 0;
        if (GetPTS(io, pts)) {
            largest = found == 0 ? pts : std::max(largest, pts);
            ++found;
        }
        if (at - 4 < tailStart) break;
        io.SetBytePosition(at - 4);
    }
    if (found > 0) {
        haveEnd = true;
        // A time stamp marks when a picture begins, so one frame is added to reach the end of the
        // last.
        info.end = largest + FrameTicks(frameRate);
    }
    if (haveStart || haveEnd) info.kind = 'm12v';
    return haveStart && haveEnd;
}

// Multiplexers write navigation packs with empty fields for the DVD
// authoring to fill: such a stream is a program stream until it is authored.
bool IsVOBSource(CMediaReader& reader) {
    const SInt64 length = reader.GetLength().Value();
    if (length <= kSector || length % kSector != 0) return false;
    unsigned char bytes[kSector];
    reader.Read(bytes, kSector, Int64(0));
    return CMediaReaderVOBFile::SectorIsNV_PCK(bytes) && ReadBE32(bytes + 1039) != 0;
}

UInt32 GetMaxVobuRef(const VOBU_SRI& sri, bool forward) {
    UInt32 largest = 0;
    for (int i = forward ? 0 : 21, end = i + 21; i < end; ++i) {
        // The low 30 bits hold the distance in sectors; all ones means no such unit, so 0 comes
        // back when no entry refers to one.
        const UInt32 value = sri.entries[i] & 0x3FFFFFFF;
        if (value != 0x3FFFFFFF) largest = std::max(largest, value);
    }
    return largest;
}

bool GetVOBVideoTimeInfo(CMediaReader& reader, TimeInfo& info) {
    const SInt64 length = reader.GetLength().Value();
    if (length <= kSector || length % kSector != 0) LException::Throw(paramErr);
    const SInt64 sectors = length / kSector;
    NavPack pack = ReadNavPack(reader, 0);
    if (pack.interleaved) LException::Throw(paramErr);
    info.start = info.end = pack.vobStart;
    info.kind = 'm12v';
    UInt16 vob = pack.vob;
    SInt64 sector = 0;
    info.end += VOBLength(pack);
    // Every step moves forward by at least one sector, so the walk ends.
    for (;;) {
        // The largest forward reference skips as far as the pack allows. With none left, the next
        // unit starts behind this one: from sector 500 with lastSector 199 the walk goes to 700.
        const UInt32 jump = GetMaxVobuRef(pack.sri, true);
        sector += jump ? SInt64(jump) : SInt64(pack.lastSector) + 1;
        if (sector >= sectors) return true;
        pack = ReadNavPack(reader, sector);
        // The VOB number is compared only after a step without a reference. A new VOB adds its own
        // length to the total, so its times may start again from zero without harm.
        if (jump == 0 && pack.vob != vob) {
            vob = pack.vob;
            info.end += VOBLength(pack);
        }
    }
}

long CountMPEGVideoFrames(CFileBitIO& io, SInt64 start, SInt64 end) {
    end = std::min(end, io.GetLength() - 4);
    long count = 0;
    long previous = -1;
    io.SetBytePosition(start);
    while (io.GetBytePosition() < end && io.Scan24(0x000001, end)) {
        const SInt64 at = io.GetBytePosition();
        const UInt32 code = io.GetUInt32();
        if (code == 0x100) {
            const long reference = long(io.GetBits(10));
            // Both field pictures of one frame carry the same temporal reference, so references 2,
            // 2, 0, 1 count as three frames.
            if (reference != previous) ++count;
            previous = reference;
        } else if (code == 0x1BF) {
            // Private stream 2 is jumped over whole, as its payload could contain bytes that look
            // like start codes.
            io.SetBytePosition(at + 6 + io.GetUInt16());
            continue;
        }
        io.SetBytePosition(at + 4);
    }
    return count;
}

bool GetElementaryVideoTimeInfo(CFileBitIO& io, long frameRate, TimeInfo& info) {
    const SInt64 length = io.GetLength(), limit = std::min(length, kHeadLimit), tailStart = TailStart(length);
    bool haveStart = false, haveEnd = false;
    SInt64 firstAt = -1, lastAt = -1;
    io.SetBytePosition(0);
    if (io.ScanLong(0x000001B8, limit)) {
        firstAt = io.GetBytePosition();
        io.SkipBytes(4);
        haveStart = ReadTimeCode(io, frameRate, info.start);
    }
    io.SetBytePosition(length - 4);
    if (io.ScanLongReverse(0x000001B8, tailStart)) {
        lastAt = io.GetBytePosition();
        io.SkipBytes(4);
        SInt64 time = 0;
        if (ReadTimeCode(io, frameRate, time)) {
            haveEnd = true;
            // The time code says when the last group begins, and the pictures behind its 8-byte
            // header are counted. At 25 frames per second, 12 pictures add 12 * 3600 = 43200
            // ticks.
            info.end = time + FrameTicks(frameRate) * CountMPEGVideoFrames(io, lastAt + 8, length - 4);
        }
    }
    if (haveStart || haveEnd) info.kind = 'm12v';
    // Two groups whose times don't advance make the time codes useless. The length is then
    // estimated from 1 MiB out of every 5 MiB: 100 pictures in the 2 MiB sampled from a 10 MiB
    // file stand for 500 frames.
    if (firstAt >= 0 && lastAt >= 0 && firstAt < lastAt && info.start >= info.end) {
        SInt64 pictures = 0, counted = 0;
        for (SInt64 at = 0; at < length; at += kSampleStep) {
            const SInt64 stop = std::min(at + kSampleWindow, length);
            pictures += CountMPEGVideoFrames(io, at, stop);
            counted += stop - at;
        }
        info.start = 0;
        info.end = counted > 0 ? FrameTicks(frameRate) * pictures * length / counted : 0;
    }
    return haveStart && haveEnd;
}

bool GetMuxedAudioTimeInfo(CFileBitIO& io, TimeInfo& info) {
    const SInt64 length = io.GetLength(), headEnd = std::min(length, kHeadLimit), tailStart = TailStart(length);
    bool haveStart = false, haveEnd = false;
    io.SetBytePosition(0);
    while (!haveStart && io.GetBytePosition() < headEnd && io.Scan24(0x000001, headEnd)) {
        const SInt64 at = io.GetBytePosition();
        io.SkipBytes(3);
        const UInt32 code = 0x100 | io.GetByte();
        // Padding, private stream 2 and video packets are skipped by their length so that their
        // contents are not taken for start codes.
        if (code == 0x1BE || code == 0x1BF || code == 0x1E0) {
            io.SetBytePosition(at + 6 + io.GetUInt16());
            continue;
        }
        io.SetBytePosition(at);
        SInt64 pts = 0;
        if (const OSType kind = AudioPacketTime(io, pts)) {
            info.start = pts;
            info.kind = kind;
            haveStart = true;
        }
        io.SetBytePosition(at + 4);
    }
    io.SetBytePosition(length - 4);
    while (io.Scan24Reverse(0x000001, tailStart)) {
        const SInt64 at = io.GetBytePosition();
        SInt64 pts = 0;
        if (const OSType kind = AudioPacketTime(io, pts)) {
            info.end = pts;
            info.kind = kind;
            haveEnd = true;
            break;
        }
        if (at - 4 < tailStart) break;
        io.SetBytePosition(at - 4);
    }
    return haveStart && haveEnd;
}

bool GetElementaryAudioTimeInfo(CFileBitIO& io, TimeInfo& info) {
    MPEGAudioHdr header;
    if (!GetMPEGAudioHeaderFromElementaryStream(io, header)) return false;
    const SInt64 samples = header.SamplesPerFrame(), rate = header.SampleRate(), bitRate = header.BitRate();
    const int layer = header.LayerIndex();
    const SInt64 bitsPerSlot = layer == 1 ? 32 : 8, bytesPerSlot = layer == 1 ? 4 : 1;
    // Bytes per frame, counted in slots of 4 bytes for layer 1 and 1 byte otherwise: 1152 samples
    // at 192000 bit/s and 48000 Hz give 1152 / 8 * 192000 / 48000 = 576.
    const SInt64 frameLength = samples / bitsPerSlot * bitRate / rate * bytesPerSlot;
    if (frameLength <= 0 || rate <= 0) return false;
    // Every frame is taken to be as long as the first: 576000 bytes make 1000 frames, 1152000
    // samples or 2160000 ticks.
    const SInt64 frames = io.GetLength() / frameLength;
    info.start = 0;
    info.end = frames * samples * 90000 / rate;
    info.kind = 'm12a';
    return true;
}
