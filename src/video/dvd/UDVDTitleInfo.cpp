/*
 * Rebuilds the cell and VOBU tables of a title in two ways that fill the same fields. For a
 * finished VOB it hops from one navigation pack to the next by the length stored in each, and
 * takes picture and sound attributes from the first VOBU. For collected media information it first
 * runs the records through the same fixing step that the navigation pack generator uses, so that
 * cells and merged VOBUs agree with what that generator writes. In both, VOBU times run on from 0
 * as a sum of durations, and inconsistent input ends in an exception.
 */
#include "src/video/dvd/UDVDTitleInfo.h"

#include "base/Endian.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CMediaInformation.h"
#include "src/media/readers/CVOBFile.h"
#include "src/media/streams/BitIO.h"
#include "src/video/dvd/UNavPack.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr unsigned long kSector = 2048;

struct NavFields {
    unsigned long end, vobId, cellId, start, stop, sequenceEnd;
};

// The byte positions mirror the layout GenerateNavPacks writes: start, end and sequence end times
// from 57, the VOBU's last sector relative to its pack at 1039, the VOB number at 1055 and the
// cell number at 1058.
NavFields ReadNav(const unsigned char* s) {
    BitIO io(const_cast<unsigned char*>(s), kSector);
    NavFields f{};
    io.SetBytePosition(57);
    f.start = io.GetUInt32();
    f.stop = io.GetUInt32();
    f.sequenceEnd = io.GetUInt32();
    io.SetBytePosition(1039);
    f.end = io.GetUInt32();
    io.SetBytePosition(1055);
    f.vobId = io.GetUInt16();
    io.SetBytePosition(1058);
    f.cellId = io.GetByte();
    return f;
}

// Throws unless the sector is a navigation pack, which stops the walk as soon as a stored length
// leads to the wrong place.
void ReadSector(CVOBFile& file, unsigned long n, unsigned char* into) {
    file.Read(into, long(kSector), Int64(n) * Int64(kSector));
    if (!UNavPack::IsNavPack(into)) LException::Throw(-50);
}

} // namespace

// Takes the four header bytes as a big-endian number. 0xFFFDA000 passes with sync 0xFFF, layer
// bits 2, rate index 10 and mode 0, giving 2 channels; mode 3 gives 1. The free and forbidden rate
// indexes 0 and 15 and the reserved sampling code 3 are refused, with channels left at 0.
bool IsValidLayer2Header(unsigned long header, unsigned long& channels) {
    channels = 0;
    if ((header >> 20 & 0xFFF) != 0xFFF || (header >> 17 & 3) != 2) return false;
    const unsigned long rate = header >> 12 & 15;
    if (rate == 0 || rate == 15 || (header >> 10 & 3) == 3) return false;
    channels = (header >> 6 & 3) == 3 ? 1 : 2;
    return true;
}

// The reader must stand on the sync word and is moved forward by the test, also when it fails. The
// mix level fields are present for certain channel modes and must be skipped exactly, or the
// low-frequency bit is read from the wrong place. Mode 7 skips 2 + 2 bits, and its 5 channels
// become 6 when that bit is set.
bool IsValidAC3Header(BitIO& io, unsigned long& channels) {
    channels = 0;
    if (io.GetBits(16) != 0x0B77) return false;
    io.GetBits(16);
    if (io.GetBits(2) > 2) return false;
    if ((io.GetBits(6) >> 1) > 18) return false;
    if (io.GetBits(5) > 8) return false;
    io.GetBits(3);
    const unsigned long acmod = io.GetBits(3);
    static const unsigned long kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
    channels = kChannels[acmod];
    if ((acmod & 1) && acmod != 1) io.GetBits(2);
    if (acmod & 4) io.GetBits(2);
    if (acmod == 2) io.GetBits(2);
    if (io.GetBits(1)) channels += 1;
    return true;
}

// Stops once both a video and a sound stream are found. A stream that does not turn up is no
// error; its fields keep the values they had on entry.
void UDVDTitleInfo::ReadStreamAttributes(const unsigned char* vobu, unsigned long sectors, CDVDTitleInfo& info) {
    bool video = false, audio = false;
    for (unsigned long n = 0; n < sectors && !(video && audio); ++n) {
        unsigned char* s = const_cast<unsigned char*>(vobu + n * kSector);
        BitIO io(s, kSector);
        if (io.GetUInt32() != 0x1BA) LException::Throw(-50);
        // The pack header takes 14 bytes, so the first packet's start code follows here. A
        // navigation pack shows 0x1BB and matches none of the cases.
        io.SetBytePosition(14);
        const unsigned long code = io.GetUInt32();
        if (code == 0x1E0 && !video) {
            io.SetBytePosition(14);
            if (!io.ScanLong(0x1B3, 2044)) LException::Throw(-50);
            io.SkipBytes(4);
            info.width = long(io.GetBits(12));
            info.height = long(io.GetBits(12));
            io.GetBits(4);
            const unsigned long rate = io.GetBits(4);
            if (rate == 3)
                info.frameRate = 25.0;
            else if (rate == 4)
                info.frameRate = 29.97;
            else
                LException::Throw(-50);
            io.GetBits(18);
            // A sequence extension code marks the stream as MPEG-2; without it the sequence is
            // taken as MPEG-1.
            info.mpegVersion = io.ScanLong(0x1B5, 2044) ? 2 : 1;
            video = true;
        } else if (code >= 0x1C0 && code <= 0x1CF && !audio) {
            // Passes the packet length and two flag bytes; the next byte tells how many header
            // bytes are left before the sound data.
            io.SkipBytes(2 + 2);
            io.SkipBytes(io.GetByte());
            unsigned long channels = 0;
            if (!IsValidLayer2Header(io.GetUInt32(), channels)) LException::Throw(-50);
            info.audioStreamCount = 1;
            info.audioStreams[0] = DVDAudioStream{2, static_cast<unsigned char>(channels - 1)};
            audio = true;
        } else if (code == 0x1BD && !audio) {
            io.SkipBytes(2 + 2);
            io.SkipBytes(io.GetByte());
            // The low three bits are the stream number and are dropped, so 0x80 to 0x87 count as
            // AC-3 and 0xA0 to 0xA7 as LPCM. Other substreams, such as subpictures, leave the
            // search for sound open.
            const unsigned long sub = io.GetByte() & 0xF8;
            if (sub == 0x80) {
                io.SkipBytes(3);
                unsigned long channels = 0;
                if (!IsValidAC3Header(io, channels)) LException::Throw(-50);
                info.audioStreamCount = 1;
                info.audioStreams[0] = DVDAudioStream{0, static_cast<unsigned char>(channels - 1)};
                audio = true;
            } else if (sub == 0xA0) {
                io.SkipBytes(3);
                // The three bits after these 13 hold the channel count less one.
                io.GetBits(13);
                const unsigned long channels = io.GetBits(3) + 1;
                info.audioStreamCount = 1;
                info.audioStreams[0] = DVDAudioStream{4, static_cast<unsigned char>(channels - 1)};
                audio = true;
            }
        }
    }
}

void UDVDTitleInfo::SetInfoFromVobFile(const TFSSpec& vob, CDVDTitleInfo& info) {
    info.Clear();
    CVOBFile file(vob, kSegmentSize);
    file.Open(1);
    // Closes the file on the way out, including when one of the checks below throws.
    struct Closer {
        CVOBFile& f;
        ~Closer() { f.Close(); }
    } closer{file};
    const SInt64 length = file.GetLength().Value();
    if (length % SInt64(kSector) != 0) LException::Throw(-50);
    const unsigned long n = static_cast<unsigned long>(length / SInt64(kSector));
    info.vobFile = vob;
    unsigned char sector[kSector];
    if (n == 0) LException::Throw(-50);
    ReadSector(file, 0, sector);
    info.hasHighlights = ReadBE16(sector + 141) != 0;
    NavFields f = ReadNav(sector);
    info.cellCount = info.vobuCount = info.vobIdCount = info.cellIdCount = 1;
    info.cells[0] = DVDCell{0, f.end, 0, f.start, f.stop - f.start, 0, 1};
    info.vobuStartSectors.push_back(0);
    info.vobuStartTimes.push_back(0);
    // The same test as in GenerateNavPacks: a sequence ending strictly inside the first VOBU marks
    // stills, each in a VOB of its own.
    if (f.start < f.sequenceEnd && f.sequenceEnd < f.stop) info.separateVOBs = 1;
    // The stream attributes come from the first VOBU.
    {
        const unsigned long sectors = std::min(f.end + 1, n);
        std::vector<unsigned char> vobu(sectors * kSector);
        file.Read(vobu.data(), long(vobu.size()), 0);
        ReadStreamAttributes(vobu.data(), sectors, info);
    }
    // The stored end is relative to the pack, so 99 means sectors 0 to 99 and puts the next pack
    // at 100.
    unsigned long p = f.end + 1, t = f.stop - f.start;
    NavFields previous = f;
    while (p < n) {
        ReadSector(file, p, sector);
        NavFields g = ReadNav(sector);
        DVDCell& current = info.cells[info.cellCount - 1];
        if (g.vobId == previous.vobId && g.cellId == previous.cellId) {
            current.lastSector += g.end + 1;
            current.lastVobuStart = p;
            // Measured from the cell's start time, not summed, so a gap between VOBUs counts
            // towards the cell.
            current.duration = g.stop - current.startTime;
        } else {
            if (g.vobId != previous.vobId) info.vobIdCount += 1;
            info.cellIdCount += 1;
            if (info.cellCount >= CDVDTitleInfo::kMostCells) LException::Throw(-50);
            info.cellCount += 1;
            info.cells[info.cellCount - 1] =
                DVDCell{p, p + g.end, p, g.start, g.stop - g.start, 0, static_cast<unsigned long>(info.cellCount)};
        }
        info.vobuStartSectors.push_back(p);
        info.vobuStartTimes.push_back(t);
        info.vobuCount += 1;
        p += g.end + 1;
        t += g.stop - g.start;
        previous = g;
    }
    // The last VOBU must end exactly at the end of the file.
    if (p != n) LException::Throw(-50);
    // A closing entry gives the last VOBU an end, so there is one more time than there are start
    // sectors.
    info.vobuStartTimes.push_back(t);
    info.totalSectors = n;
    info.totalTime = 0;
    for (long i = 0; i < info.cellCount; ++i) info.totalTime += info.cells[i].duration;
}

void UDVDTitleInfo::SetInfoFromMediaInformation(CMediaInformation& media, CDVDTitleInfo& info) {
    info.Clear();
    const TMediaSettingsVideo& v = media.GetVideoSettings();
    info.width = v.width;
    info.height = v.height;
    info.mpegVersion = v.format == mediaSettingsVideoFormat_MPEG1 ? 1 : 2;
    info.frameRate = v.frameRate / 1000.0;
    info.wideScreen = v.wideScreen ? 1 : 0;
    const TMediaSettingsAudio& a = media.GetAudioSettings();
    const unsigned char channels = static_cast<unsigned char>(a.channels > 0 ? a.channels - 1 : 0);
    switch (a.format) {
    case mediaSettingsAudioFormat_LPCM: info.audioStreams[0] = DVDAudioStream{4, channels}; info.audioStreamCount = 1; break;
    case mediaSettingsAudioFormat_AC3: info.audioStreams[0] = DVDAudioStream{0, channels}; info.audioStreamCount = 1; break;
    case mediaSettingsAudioFormat_MPEG: info.audioStreams[0] = DVDAudioStream{2, channels}; info.audioStreamCount = 1; break;
    default: break;
    }
    std::unique_ptr<NV_PCK_Info[]> table(media.CreateTableInMemory());
    if (!table) LException::Throw('nilP');
    const long n = media.GetMediaInformationCount();
    if (n + 1 < 2) LException::Throw(-50);
    // The table has one record more than there are VOBUs, and the last gives the final end time.
    // IsPAL is asked of info, which by now holds the size and rate.
    UNavPack::FixNavPackInfos(n + 1, table.get(), info.IsPAL() ? 1 : 0, 1);
    const NV_PCK_Info& first = table[0];
    const bool still = first.sequenceEndTime > SInt64(SInt32(first.startPTM)) &&
                       first.sequenceEndTime < SInt64(SInt32(first.endPTM));
    auto duration = [](const NV_PCK_Info& r) { return static_cast<unsigned long>(UInt32(r.endPTM) - UInt32(r.startPTM)); };
    info.cells[0] = DVDCell{0, static_cast<unsigned long>(first.sectorCount - 1), 0, UInt32(first.startPTM),
                            duration(first), 0, 1};
    info.cellCount = info.vobuCount = info.vobIdCount = info.cellIdCount = 1;
    info.vobuStartSectors.push_back(0);
    info.vobuStartTimes.push_back(0);
    unsigned long p = static_cast<unsigned long>(first.sectorCount), t = duration(first);
    for (long k = 1; k < n; ++k) {
        const NV_PCK_Info& r = table[k];
        // A record merged into a neighbour has number 0, and its sectors are already in that
        // neighbour's count.
        if (r.cellNumber == 0) continue;
        DVDCell& current = info.cells[info.cellCount - 1];
        // Cells are numbered from 1 without gaps, so the number equals the count while the current
        // cell goes on.
        if (r.cellNumber == info.cellCount) {
            current.lastSector += static_cast<unsigned long>(r.sectorCount);
            current.lastVobuStart = p;
            current.duration = UInt32(r.endPTM) - current.startTime;
        } else {
            if (info.cellCount >= CDVDTitleInfo::kMostCells) LException::Throw(-50);
            if (still)
                info.vobIdCount += 1;
            else
                info.cellIdCount += 1;
            info.cellCount += 1;
            info.cells[info.cellCount - 1] = DVDCell{p, p + static_cast<unsigned long>(r.sectorCount) - 1, p,
                                                     UInt32(r.startPTM), duration(r), 0,
                                                     static_cast<unsigned long>(info.cellCount)};
        }
        info.vobuStartSectors.push_back(p);
        info.vobuStartTimes.push_back(t);
        info.vobuCount += 1;
        p += static_cast<unsigned long>(r.sectorCount);
        t += duration(r);
    }
    info.vobuStartTimes.push_back(t);
    info.totalSectors = p;
    info.cellIdCount = info.cellCount;
    info.separateVOBs = info.vobIdCount > 1 || info.vobuCount == 1 ? 1 : 0;
    info.totalTime = 0;
    for (long i = 0; i < info.cellCount; ++i) info.totalTime += info.cells[i].duration;
}
