/*
 * Writes and recognises DVD navigation packs, the sectors at the head of a VOBU that tell a player
 * its times, extents and neighbours. GenerateNavPacks first lets FixNavPackInfos settle times,
 * merge short VOBUs and number cells in place, then writes a sector for each record but the last,
 * which only supplies an end time. Search tables, button data and headers go through one bit
 * writer at fixed offsets, so a field of the wrong size shifts what follows it. The tests at the
 * end check the same layout when reading a file.
 */
#include "src/video/dvd/UNavPack.h"

#include "base/Endian.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/media/streams/BitIO.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned long kNone = 0x3FFFFFFF;
// Flags kept in the top two bits of a search word, above a 30-bit sector distance; the first marks
// a target with video, the second a jump that passes video on its way.
constexpr unsigned long kVideoBit = 0x80000000;
constexpr unsigned long kPassedVideoBit = 0x40000000;
// Counted in units of 50 bytes per second: 25200 is 1260000 bytes, or 10.08 Mbit, a second.
constexpr unsigned long kMuxRate = 25200;
constexpr unsigned long kMinVobuTicks = 36000;
// Search distances in half seconds, in rising order; the search functions rely on that order to go
// on from where the last step stopped.
constexpr unsigned short kIntervals[19] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 60, 120, 240};
constexpr unsigned char kColors[4] = {11, 11, 11, 0};
constexpr unsigned char kContrasts[4] = {15, 10, 5, 0};

unsigned long FrameTicks(unsigned char pal) { return pal ? 3600 : 3003; }
// Whole frames covering 0.4 s: 36000 ticks for PAL, 36036 for NTSC.
unsigned long MinVobu(unsigned char pal) {
    const unsigned long f = FrameTicks(pal);
    return (kMinVobuTicks + f - 1) / f * f;
}
bool HasVideo(const NV_PCK_Info& r) { return r.videoStartTime != 0; }
unsigned long Start(const NV_PCK_Info& r) { return static_cast<UInt32>(r.startPTM); }
unsigned long End(const NV_PCK_Info& r) { return static_cast<UInt32>(r.endPTM); }

// vobuEndPTM of record i from the start of record i + 1, at least 0.4 s.
void SetEnd(NV_PCK_Info* records, long i, unsigned char pal) {
    records[i].endPTM = records[i + 1].startPTM;
    if (SInt32(records[i].endPTM) <= SInt32(records[i].startPTM))
        records[i].endPTM = SInt32(Start(records[i]) + MinVobu(pal));
}

unsigned char BCD(unsigned long v) { return static_cast<unsigned char>((v / 10 % 10) << 4 | v % 10); }
unsigned long FromBCD(unsigned long b) { return (b >> 4 & 0xF) * 10 + (b & 0xF); }

} // namespace

// Fills 14 bytes. The 33-bit clock base is split into 3, 15 and 15 bits with marker bits between
// them.
void UNavPack::PutPackHeader(BitIO& io, UInt64 scrBase, unsigned scrExtension) {
    io.PutUInt32(0x000001BA);
    io.PutBits(2, 1);
    io.PutBits(3, static_cast<unsigned long>(scrBase >> 30 & 7));
    io.PutBits(1, 1);
    io.PutBits(15, static_cast<unsigned long>(scrBase >> 15 & 0x7FFF));
    io.PutBits(1, 1);
    io.PutBits(15, static_cast<unsigned long>(scrBase & 0x7FFF));
    io.PutBits(1, 1);
    io.PutBits(9, scrExtension & 0x1FF);
    io.PutBits(1, 1);
    io.PutBits(22, kMuxRate);
    io.PutBits(2, 3);
    io.PutBits(5, 0x1F);
    io.PutBits(3, 0);
}

void UNavPack::PutSystemHeader(BitIO& io, bool audio, bool video) {
    io.PutUInt32(0x000001BB);
    // The length counts what follows it: 6 bytes of rates and flags and 4 streams of 3 bytes, so
    // the header takes 24 bytes and the next packet starts at 38.
    io.PutUInt16(18);
    io.PutBits(1, 1);
    io.PutBits(22, kMuxRate);
    io.PutBits(1, 1);
    io.PutBits(6, audio ? 1 : 0);
    io.PutBits(2, 0);
    io.PutBits(3, 7);
    io.PutBits(5, video ? 1 : 0);
    io.PutBits(1, 0);
    io.PutBits(7, 0x7F);
    // Buffer sizes count 1024 bytes with scale 1 and 128 bytes with scale 0, so 232 means 237568
    // bytes and 32 means 4096.
    const struct { unsigned char id, scale; unsigned short size; } streams[4] = {
        {0xB9, 1, 232}, {0xB8, 0, 32}, {0xBD, 1, 58}, {0xBF, 1, 2}};
    for (const auto& s : streams) {
        io.PutByte(s.id);
        io.PutBits(2, 3);
        io.PutBits(1, s.scale);
        io.PutBits(13, s.size);
    }
}

// Turns an absolute sector into a distance from the VOBU's start; 0 stands for no reference
// picture and stays 0.
unsigned long RefEnd(SInt32 ref, const NV_PCK_Info& r) {
    return ref == 0 ? 0 : static_cast<UInt32>(ref - r.startSector);
}

// Packs hours, minutes, seconds and frames as BCD bytes, with the frame rate code in the top two
// bits of the last. For PAL, 5400000 ticks are 1500 frames or 60 seconds, giving 0x00010040. NTSC
// counts 30 frames to the second without dropping numbers.
unsigned long UNavPack::SystemClockToPTime(unsigned long ticks, unsigned char pal) {
    const unsigned long fps = pal ? 25 : 30;
    const unsigned long frames = ticks / FrameTicks(pal);
    const unsigned long ff = frames % fps, seconds = frames / fps;
    return static_cast<unsigned long>(BCD(seconds / 3600 % 100)) << 24 | static_cast<unsigned long>(BCD(seconds / 60 % 60)) << 16 |
           static_cast<unsigned long>(BCD(seconds % 60)) << 8 | (pal ? 0x40UL : 0xC0UL) | BCD(ff);
}

// Rate code 1 counts 3600 ticks a frame, other codes 3003. 0x00010040 gives 60 * 90000 = 5400000.
unsigned long UNavPack::PTimeToSystemClock(unsigned long ptime) {
    const unsigned long seconds =
        FromBCD(ptime >> 24 & 0xFF) * 3600 + FromBCD(ptime >> 16 & 0xFF) * 60 + FromBCD(ptime >> 8 & 0xFF);
    const unsigned long frames = FromBCD(ptime & 0x3F);
    return seconds * 90000 + frames * ((ptime >> 6 & 3) == 1 ? 3600 : 3003);
}

// Adds the VOBU that follows to the one before it. Start sector, start time and clock stay those
// of the first. Reference ends fill the free slots in order, so 120, 0, 0 and 300, 0, 0 give 120,
// 300, 0; once three are taken, further ones are dropped.
void UNavPack::MergeNavPackInfo(NV_PCK_Info& into, const NV_PCK_Info& from) {
    into.sectorCount += from.sectorCount;
    const SInt32 refs[3] = {from.refEndSector1, from.refEndSector2, from.refEndSector3};
    int next = 0;
    for (SInt32* slot : {&into.refEndSector1, &into.refEndSector2, &into.refEndSector3}) {
        if (*slot != 0) continue;
        while (next < 3 && refs[next] == 0) ++next;
        if (next < 3) *slot = refs[next++];
    }
    if (!into.audioSyncSector) into.audioSyncSector = from.audioSyncSector;
    if (!into.videoStartTime) into.videoStartTime = from.videoStartTime;
    if (!into.audioStartTime) into.audioStartTime = from.audioStartTime;
    if (!into.sequenceEndTime) into.sequenceEndTime = from.sequenceEndTime;
    into.endPTM = from.endPTM;
}

// Changes the records in place. The closing record needs a video or audio time as well, since it
// ends the last VOBU; a record with neither throws. Numbers given on entry serve as marks for new
// cells and are overwritten, with 0 meaning merged away.
void UNavPack::FixNavPackInfos(long count, NV_PCK_Info* records, unsigned char pal, unsigned long firstCell) {
    if (count < 2) LException::Throw(-50);
    const unsigned long frame = FrameTicks(pal);
    for (long k = 0; k < count; ++k) {
        NV_PCK_Info& r = records[k];
        unsigned long start = static_cast<UInt32>(r.videoStartTime);
        if (start == 0) {
            if (r.audioStartTime == 0) LException::Throw(-50);
            const unsigned long s0 = k == 0 ? 0 : Start(records[0]);
            const unsigned long audio = static_cast<UInt32>(r.audioStartTime);
            // A VOBU without video starts on the frame grid counted from the first record, rounded
            // up. With NTSC, a first start of 10000 and audio at 20000, 4 frames are needed and
            // the start is 22012.
            start = s0 + frame * ((audio - s0 + frame - 1) / frame);
        }
        r.startPTM = r.endPTM = SInt32(start);
    }
    // A cell number outside 1 to 99 falls back to 1.
    unsigned long c = firstCell >= 1 && firstCell <= 99 ? firstCell : 1;
    long latest = 0;
    for (long i = 0; i < count - 1;) {
        bool merged = false;
        SetEnd(records, i, pal);
        if (End(records[i]) - Start(records[i]) < kMinVobuTicks) {
            if (i < count - 2) {
                // The end of the second record must be set first, because the merge copies it into
                // the first.
                SetEnd(records, i + 1, pal);
                MergeNavPackInfo(records[i], records[i + 1]);
                merged = true;
            } else if (i == 0 || records[i - 1].cellNumber == 0 || i == latest + 1) {
                records[i].endPTM = SInt32(Start(records[i]) + MinVobu(pal));
            } else {
                MergeNavPackInfo(records[i - 1], records[i]);
                records[i].cellNumber = 0;
                return;
            }
        }
        const long next = merged ? i + 2 : i + 1;
        // A clock that does not rise from one record to the next marks the start of separately
        // multiplexed material, which gets a new cell.
        const bool clockDrops = next < count && records[i].scr >= records[next].scr;
        const bool marked = next < count - 1 && static_cast<unsigned long>(records[next].cellNumber) > c;
        records[i].cellNumber = SInt32(c);
        if (clockDrops || marked) {
            latest = i;
            c += 1;
        }
        // Cleared after the new cell test, which looks past the merged record at the one following
        // the pair.
        if (merged) records[i + 1].cellNumber = 0;
        i = next;
    }
}

// Fills words 19 down to 1, from 0.5 s to 120 s ahead, with the VOBU playing at that time. With
// VOBUs of 36000 ticks from 0, the first target 45000 falls in the next one, 36000 to 72000. The
// search stays inside the cell, and the first target not found ends it, leaving the farther words
// at kNone.
void UNavPack::SetFwdRef(unsigned long* words, long i, long count, const NV_PCK_Info* records) {
    const NV_PCK_Info& me = records[i];
    long r = i;
    bool passedVideo = false;
    for (int j = 0; j < 19; ++j) {
        const unsigned long target = Start(me) + kIntervals[j] * 45000UL;
        bool found = false;
        while (r < count - 1) {
            const NV_PCK_Info& it = records[r];
            if (it.cellNumber == 0) {
                ++r;
                continue;
            }
            if (it.cellNumber != me.cellNumber || Start(it) > target) break;
            if (Start(it) <= target && target < End(it)) {
                found = true;
                break;
            }
            if (r != i && HasVideo(it)) passedVideo = true;
            ++r;
        }
        unsigned long& word = words[19 - j];
        if (found) {
            word = static_cast<UInt32>(records[r].startSector - me.startSector) | (HasVideo(records[r]) ? kVideoBit : 0);
        }
        // Set for the steps of 10 s and more, and also on a word whose target was not found.
        if (kIntervals[j] > 15 && passedVideo) word |= kPassedVideoBit;
        if (!found) return;
    }
}

// The mirror of SetFwdRef: words 22 to 40 run from 0.5 s to 120 s back. Targets are signed because
// near the start of the material they fall below zero.
void UNavPack::SetBwdRef(unsigned long* words, long i, const NV_PCK_Info* records) {
    const NV_PCK_Info& me = records[i];
    long r = i;
    bool passedVideo = false;
    for (int j = 0; j < 19; ++j) {
        const SInt32 target = SInt32(Start(me)) - SInt32(kIntervals[j] * 45000UL);
        bool found = false;
        while (r >= 0) {
            const NV_PCK_Info& it = records[r];
            if (it.cellNumber == 0) {
                --r;
                continue;
            }
            if (it.cellNumber != me.cellNumber || it.endPTM <= target) break;
            if (it.startPTM <= target && target < it.endPTM) {
                found = true;
                break;
            }
            if (r != i && HasVideo(it)) passedVideo = true;
            --r;
        }
        unsigned long& word = words[22 + j];
        if (found)
            word = static_cast<UInt32>(me.startSector - records[r].startSector) | (HasVideo(records[r]) ? kVideoBit : 0);
        if (kIntervals[j] > 15 && passedVideo) word |= kPassedVideoBit;
        if (!found) return;
    }
}

// The order of the words is fixed: 0 is the next VOBU with video, 1 to 19 the timed steps forward,
// 20 and 21 the direct neighbours, 22 to 40 the timed steps back and 41 the previous VOBU with
// video. Links do not leave the cell.
void UNavPack::WriteSRI(BitIO& io, long i, long count, const NV_PCK_Info* records) {
    unsigned long words[42];
    std::fill(std::begin(words), std::end(words), kNone);
    const NV_PCK_Info& me = records[i];
    const long last = count - 1;
    auto distance = [&](long k) {
        const SInt32 d = k > i ? records[k].startSector - me.startSector : me.startSector - records[k].startSector;
        return static_cast<UInt32>(d) | (HasVideo(records[k]) ? kVideoBit : 0);
    };
    words[0] = kNone | kVideoBit;
    for (long k = i + 1; k < last; ++k) {
        if (records[k].cellNumber == 0) continue;
        if (records[k].cellNumber != me.cellNumber) break;
        if (HasVideo(records[k])) {
            words[0] = distance(k);
            break;
        }
    }
    SetFwdRef(words, i, count, records);
    if (i + 1 < last) {
        if (records[i + 1].cellNumber == me.cellNumber)
            words[20] = distance(i + 1);
        else if (records[i + 1].cellNumber == 0 && i + 2 < last && records[i + 2].cellNumber == me.cellNumber)
            words[20] = distance(i + 2);
    }
    if (i - 1 >= 0) {
        if (records[i - 1].cellNumber == me.cellNumber)
            words[21] = distance(i - 1);
        else if (records[i - 1].cellNumber == 0 && i - 2 >= 0 && records[i - 2].cellNumber == me.cellNumber)
            words[21] = distance(i - 2);
    }
    SetBwdRef(words, i, records);
    words[41] = kNone | kVideoBit;
    for (long k = i - 1; k >= 0; --k) {
        if (records[k].cellNumber == 0) continue;
        if (records[k].cellNumber != me.cellNumber) break;
        if (HasVideo(records[k])) {
            words[41] = distance(k);
            break;
        }
    }
    for (unsigned long w : words) io.PutUInt32(w);
}

void UNavPack::WriteHLI(BitIO& io, const NV_PCK_Info& record, const HLInfo& h) {
    const unsigned long start = io.GetBytePosition();
    io.PutUInt16(1);
    io.PutUInt32(Start(record));
    io.PutUInt32(0xFFFFFFFF);
    io.PutUInt32(0xFFFFFFFF);
    io.PutUInt16(0x1000);
    io.PutByte(0);
    io.PutByte(h.buttonCount);
    io.PutByte(h.numericButtonCount);
    io.PutByte(0);
    io.PutByte(h.forcedSelectButton);
    io.PutByte(h.forcedActionButton);
    for (int entry = 0; entry < 6; ++entry) {
        for (unsigned char c : kColors) io.PutBits(4, c);
        for (unsigned char c : kContrasts) io.PutBits(4, c);
    }
    const int n = std::min<int>(h.buttonCount, HLInfo::kMostButtons);
    for (int k = 0; k < n; ++k) {
        const HLButton& b = h.buttons[k];
        io.PutBits(2, 1);
        io.PutBits(10, static_cast<unsigned long>(b.xStart));
        io.PutBits(2, 0);
        io.PutBits(10, static_cast<unsigned long>(b.xEnd));
        io.PutBits(2, b.autoAction);
        io.PutBits(10, static_cast<unsigned long>(b.yStart));
        io.PutBits(2, 0);
        io.PutBits(10, static_cast<unsigned long>(b.yEnd));
        // The buttons form a ring in the order up, down, left, right. With three buttons, the
        // first leads back to 3 and on to 2, the last back to 2 and on to 1; a lone button leads
        // to itself.
        const unsigned char previous = static_cast<unsigned char>(k == 0 ? n : k);
        const unsigned char next = static_cast<unsigned char>(k == n - 1 ? 1 : k + 2);
        io.PutByte(previous);
        io.PutByte(next);
        io.PutByte(previous);
        io.PutByte(next);
        io.PutBytes(b.command.bytes, 8);
    }
    // Ends at the full size whatever the button count: 22 bytes of general data, 24 of colours and
    // 36 places of 18 bytes make 694. Unused places stay zero from the cleared sector.
    io.SetBytePosition(start + 694);
}

// Needs at least one VOBU and the closing record, and leaves the records fixed for the caller.
// With a null sink that is its whole effect. The sector handed to the sink is reused for the next
// pack, so the sink must copy what it wants to keep.
void UNavPack::GenerateNavPacks(long count, NV_PCK_Info* records, unsigned char pal, Sink sink, void* user,
                                unsigned long firstCell, const HLInfo* highlight) {
    if (count < 2) LException::Throw(-50);
    bool audioBound = false, videoBound = false;
    for (long i = 0; i < count - 1; ++i) {
        audioBound |= records[i].audioStartTime != 0;
        videoBound |= records[i].videoStartTime != 0;
    }
    FixNavPackInfos(count, records, pal, firstCell);
    const unsigned long s0 = Start(records[0]);
    const unsigned long e = End(records[count - 2]);
    // Stills show by a sequence that ends strictly inside the first VOBU. Their cell number is
    // written as the VOB number with cell 1, and the search words hold no links.
    const bool still = records[0].sequenceEndTime > SInt64(SInt32(records[0].startPTM)) &&
                       records[0].sequenceEndTime < SInt64(SInt32(records[0].endPTM));
    const bool buttons = highlight && highlight->buttonCount > 0;
    unsigned char sector[2048];
    long lastCell = -1;
    unsigned long cellStart = 0;
    for (long i = 0; i < count - 1; ++i) {
        const NV_PCK_Info& r = records[i];
        std::memset(sector, 0, sizeof sector);
        BitIO io(sector, sizeof sector);
        PutPackHeader(io, static_cast<UInt32>(r.scr), static_cast<unsigned>(r.scrExtension));
        if (r.cellNumber == 0) {
            // The pack of a merged VOBU still takes up its sector in the VOB, so it is filled with
            // a padding packet: 14 + 6 + 2028 = 2048.
            io.PutUInt32(0x000001BE);
            io.PutUInt16(2028);
            std::memset(sector + 20, 0xFF, 2028);
        } else {
            // Elapsed time restarts with each cell; the initial -1 makes the first record set the
            // start.
            if (r.cellNumber != lastCell) cellStart = Start(r);
            lastCell = r.cellNumber;
            const unsigned long elapsed = SystemClockToPTime(Start(r) - cellStart, pal);
            PutSystemHeader(io, audioBound, videoBound);
            io.PutUInt32(0x000001BF);
            io.PutUInt16(980);
            io.PutByte(0x00);
            io.PutUInt32(static_cast<UInt32>(r.startSector));
            io.ClearBytes(2 + 2 + 4);
            io.PutUInt32(Start(r));
            io.PutUInt32(End(r));
            io.PutUInt32(static_cast<UInt32>(r.sequenceEndTime));
            io.PutUInt32(elapsed);
            io.ClearBytes(32 + 36);
            if (buttons) WriteHLI(io, r, *highlight);
            io.SetBytePosition(1024);
            io.PutUInt32(0x000001BF);
            io.PutUInt16(1018);
            io.PutByte(0x01);
            io.PutUInt32(static_cast<UInt32>(r.scr));
            io.PutUInt32(static_cast<UInt32>(r.startSector));
            io.PutUInt32(static_cast<UInt32>(r.sectorCount - 1));
            unsigned long first = RefEnd(r.refEndSector1, r);
            // Without a known reference end, a VOBU with video gives its last sector, or the one
            // before it when there are buttons.
            if (first == 0 && HasVideo(r)) first = static_cast<UInt32>(r.sectorCount - 1) - (buttons ? 1 : 0);
            io.PutUInt32(first);
            io.PutUInt32(RefEnd(r.refEndSector2, r));
            io.PutUInt32(RefEnd(r.refEndSector3, r));
            io.PutUInt16(static_cast<unsigned short>(still ? r.cellNumber : 1));
            io.PutByte(0);
            io.PutByte(static_cast<unsigned char>(still ? 1 : r.cellNumber));
            io.PutUInt32(elapsed);
            io.ClearBytes(12);
            io.PutUInt32(s0);
            io.PutUInt32(e);
            io.SetBytePosition(1265);
            if (still) {
                for (int w = 0; w < 42; ++w) io.PutUInt32(w == 0 || w == 41 ? kNone | kVideoBit : kNone);
            } else {
                WriteSRI(io, i, count, records);
            }
            if (r.audioSyncSector != 0) {
                const bool before = r.audioSyncSector < r.startSector;
                const unsigned long d = static_cast<unsigned long>(before ? r.startSector - r.audioSyncSector
                                                                          : r.audioSyncSector - r.startSector);
                // The top bit tells that the sound lies before this pack, and the distance is held
                // to the 15 bits below it.
                io.PutUInt16(static_cast<unsigned short>((before ? 0x8000 : 0) | std::min(d, 0x7FFFUL)));
            }
            // Eight audio entries of 2 bytes from 1433 end here, where the subpicture entries
            // begin.
            io.SetBytePosition(1449);
            if (buttons) io.PutUInt32(0x7FFFFFFF);
        }
        if (sink) sink(sector, static_cast<UInt32>(r.startSector), user);
    }
}

// Checks the start codes, lengths and substream numbers at the offsets GenerateNavPacks uses; the
// data must be a full sector.
bool UNavPack::IsNavPack(const void* data) {
    const unsigned char* s = static_cast<const unsigned char*>(data);
    return ReadBE32(s) == 0x1BA && ReadBE32(s + 14) == 0x1BB && ReadBE32(s + 38) == 0x1BF && ReadBE16(s + 42) == 980 &&
           s[44] == 0 && ReadBE32(s + 1024) == 0x1BF && ReadBE16(s + 1028) == 1018 && s[1030] == 1;
}

// Follows the packets from byte 14 and accepts the sector if they fill it exactly, as 14 + 6 +
// 2028 does. A packet running past 2048, or a rest too small for a 6-byte header, fails.
bool UNavPack::IsDVDPack(const void* data) {
    const unsigned char* s = static_cast<const unsigned char*>(data);
    if (!(s[0] == 0 && s[1] == 0 && s[2] == 1 && s[3] == 0xBA)) return false;
    long at = 14;
    while (at < 2042) {
        if (!(s[at] == 0 && s[at + 1] == 0 && s[at + 2] == 1 && s[at + 3] >= 0xBB)) return false;
        const long length = ReadBE16(s + at + 4);
        if (at + 6 + length > 2048) return false;
        at += 6 + length;
        if (at == 2048) return true;
    }
    return false;
}

// Returns a byte offset, not a sector number, or -1. It looks through at most the first 2 MB, 1024
// sectors, and gives up at the first sector that is not a well-formed pack. An empty file gives -1
// without being read.
SInt64 UNavPack::FindFirstNavPack(CBigFile& file) {
    const SInt64 length = file.GetLength().Value();
    if (length % 2048 != 0) return -1;
    const long bytes = long(std::min<SInt64>(length, 2 * 1024 * 1024));
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        LException::Throw('nilP');
    }
    if (bytes > 0) file.Read(buffer.data(), bytes, 0);
    for (long at = 0; at + 2048 <= bytes; at += 2048) {
        if (IsNavPack(buffer.data() + at)) return at;
        if (!IsDVDPack(buffer.data() + at)) return -1;
    }
    return -1;
}
