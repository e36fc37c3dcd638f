/*
 * Produces the P and Q subcode record for each block of an audio disc, from lead-in through the
 * tracks to lead-out. Initialize turns the tracks into addresses and calls SetLayout before
 * SetAddresses, which builds the lead-in table from that layout and rewinds to the lead-in start.
 * GetPQSubcode then chooses the kind of record by fAddress and advances it by one, ignoring the
 * address passed in, so it must be called once per block, in order.
 */
#include "src/recording/cdtext/PQSubcodeGenerator.h"

#include "base/MacErrors.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/CDisc.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/CRC16.h"
#include "src/foundation/text/MSF.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt32 kProgramStart = -150;
constexpr SInt32 kMinExtent = 300;
constexpr SInt32 kPFlagBlocks = 150;
constexpr SInt32 kLeadOutPHalf = 37;
constexpr int kRecordRepeats = 3;
constexpr UInt8 kPSet = 0x80;

} // namespace

// Stores the inverted CRC of bytes 0 to 9, high byte first, so those bytes must be final before
// the call.
void CRCQSubChannelRecord(UInt8* record) {
    UInt16 crc = UInt16(~CRC16(record, 10, 0));
    record[10] = UInt8(crc >> 8);
    record[11] = UInt8(crc);
}

void PQSubcodeGenerator::Initialize(CDisc* disc, Boolean rewritable, SInt32 leadInStart, SInt32 lastLeadOutStart) {
    std::vector<Track> tracks;
    SInt32 at = kProgramStart;
    for (short n = 1; n <= disc->GetNumTracks(); ++n) {
        CTrack* track = disc->NthTrack(n);
        if (!dynamic_cast<CCDDATrack*>(track)) LException::Throw(paramErr);
        Track entry;
        entry.control = UInt8(0x01 | (track->GetPreEmphasis() ? 0x10 : 0) | (track->IsCopyProhibited() ? 0 : 0x20));
        entry.pause = SInt32(track->GetPauseBeforeTrack());
        entry.extent = std::max<SInt32>(SInt32(track->GetNumSectors() + track->GetPauseAfterTrack()), kMinExtent);
        // Counting from -150, a first track with a pause of 150 starts at 0. If its extent is
        // 10000 and the next pause 150, track 2 starts at 10150.
        entry.start = at + entry.pause;
        at = entry.start + entry.extent;
        tracks.push_back(entry);
    }
    SetLayout(tracks);
    SetAddresses(rewritable, leadInStart, lastLeadOutStart);
}

void PQSubcodeGenerator::SetLayout(const std::vector<Track>& tracks) {
    fTracks = tracks;
    fLeadOutStart = tracks.empty() ? kProgramStart : tracks.back().start + tracks.back().extent;
}

void PQSubcodeGenerator::SetAddresses(Boolean rewritable, SInt32 leadInStart, SInt32 lastLeadOutStart) {
    fRewritable = rewritable;
    fLeadInStart = leadInStart;
    fLastLeadOutStart = lastLeadOutStart;
    fAddress = leadInStart;
    fLeadInRecord = 0;
    fRepeat = 0;
    BuildTOC();
}

void PQSubcodeGenerator::BuildTOC() {
    fLeadIn.clear();
    if (fTracks.empty()) return;
    const UInt8 firstControl = fTracks.front().control;
    auto add = [&](UInt8 control, UInt8 point) -> UInt8* {
        fLeadIn.push_back({});
        UInt8* record = fLeadIn.back().data();
        record[0] = control;
        record[2] = point;
        return record;
    };
    if (fRewritable) {
        UInt8* b0 = add(UInt8((firstControl & 0xF0) | 0x05), 0xB0);
        std::memset(b0 + 3, 0xFF, 3);
        b0[6] = 2;
        Long2BCD(fLastLeadOutStart, b0 + 7);
        UInt8* c0 = add(UInt8((firstControl & 0xF0) | 0x05), 0xC0);
        c0[3] = 0x81;
        c0[5] = 0xC0;
        Long2BCD(fLeadInStart, c0 + 7);
    }
    add(firstControl, 0xA0)[7] = 0x01;
    add(firstControl, 0xA1)[7] = Decimal2BCD(UInt8(fTracks.size()));
    Long2BCD(fLeadOutStart, add(firstControl, 0xA2) + 7);
    for (size_t n = 0; n < fTracks.size() && fLeadIn.size() < kMaxLeadInRecords; ++n)
        Long2BCD(fTracks[n].start, add(fTracks[n].control, Decimal2BCD(UInt8(n + 1))) + 7);
}

void PQSubcodeGenerator::LeadInRecord(UInt8* record) {
    if (fLeadIn.empty()) return;
    std::memcpy(record, fLeadIn[size_t(fLeadInRecord)].data(), kRecordSize);
    // Only records with low nibble 1 take the running address; in those with 5, bytes 3 to 5 hold
    // data set by BuildTOC.
    if ((record[0] & 0x0F) == 0x01) Long2BCD(fAddress, record + 3);
    // Each record goes out three times before the next. Two tracks on a disc that is not
    // rewritable make five records, repeating every 15 blocks.
    if (++fRepeat == kRecordRepeats) {
        fRepeat = 0;
        fLeadInRecord = (fLeadInRecord + 1) % int(fLeadIn.size());
    }
}

void PQSubcodeGenerator::ProgramRecord(UInt8* record) {
    size_t t = 0;
    // A pause belongs to the track after it. If track 1 ends at 10000 and track 2 starts at 10150,
    // address 10000 is already track 2, with index 0 and offset -150.
    while (t + 1 < fTracks.size() && fTracks[t].start + fTracks[t].extent <= fAddress)
        ++t;
    const Track& track = fTracks[t];
    const bool last = t + 1 == fTracks.size();
    record[0] = track.control;
    record[1] = Decimal2BCD(UInt8(t + 1));
    record[2] = fAddress < track.start ? 0 : 1;
    Long2BCDOffset(fAddress - track.start, record + 3);
    Long2BCD(fAddress, record + 7);
    const SInt32 end = track.start + track.extent;
    // P is set throughout the pause, on the track's first block and for the last 150 blocks before
    // the next start or, on the last track, before the lead-out.
    bool p = fAddress < track.start || fAddress == track.start;
    if (last) p = p || fAddress >= end - kPFlagBlocks;
    else p = p || fAddress >= fTracks[t + 1].start - kPFlagBlocks;
    record[15] = p ? kPSet : 0;
}

void PQSubcodeGenerator::LeadOutRecord(UInt8* record) {
    const SInt32 offset = fAddress - fLeadOutStart;
    record[0] = fTracks.empty() ? 0x01 : fTracks.back().control;
    record[1] = 0xAA;
    record[2] = 0x01;
    Long2BCDOffset(offset, record + 3);
    Long2BCD(fAddress, record + 7);
    // P stays clear for 150 blocks, then alternates every 37: set for offsets 150 to 186, clear
    // for 187 to 223, set again from 224.
    bool p = offset >= kPFlagBlocks && (offset - kPFlagBlocks) % (2 * kLeadOutPHalf) < kLeadOutPHalf;
    record[15] = p ? kPSet : 0;
}

void PQSubcodeGenerator::GetPQSubcode(SInt32, UInt8* record) {
    std::memset(record, 0, kRecordSize);
    if (fAddress < kProgramStart)
        LeadInRecord(record);
    else if (fAddress < fLeadOutStart && !fTracks.empty())
        ProgramRecord(record);
    else
        LeadOutRecord(record);
    ++fAddress;
}

void PQSubcodeGenerator::AddPQSubcode(SInt32 address, const char* source, char* destination) {
    // The audio moves first: with overlapping buffers, a record written earlier at offset 2352
    // could destroy source bytes not yet copied.
    std::memmove(destination, source, 2352);
    GetPQSubcode(address, reinterpret_cast<UInt8*>(destination + 2352));
}
