// The Q sub-channel and P flag of every block of a raw disc-at-once write,
// in order from the start of the lead-in through the program area into the
// lead-out. Each call gives the next block's record.
#pragma once

#include "base/MacTypes.h"

#include <array>
#include <vector>

class CDisc;

// The CRC of a Q record (bytes 0-9), inverted, into bytes 10-11.
void CRCQSubChannelRecord(UInt8* record);

class PQSubcodeGenerator {
public:
    static constexpr int kRecordSize = 16;
    static constexpr int kMaxLeadInRecords = 104;

    // Throws -50 for a track that is not an audio track.
    void Initialize(CDisc* disc, Boolean rewritable, SInt32 leadInStart, SInt32 lastLeadOutStart);
    // The record of the next block; the address is the caller's, the
    // generator counts blocks itself.
    void GetPQSubcode(SInt32 address, UInt8* record);
    // The 2352-byte block followed by its 16-byte P-Q record.
    void AddPQSubcode(SInt32 address, const char* source, char* destination);

    SInt32 LeadOutStart() const { return fLeadOutStart; }
    SInt32 LeadInStart() const { return fLeadInStart; }
    SInt32 RunningAddress() const { return fAddress; }

    struct Track {
        UInt8 control = 0x01;
        SInt32 pause = 0;
        SInt32 start = 0; // index 1
        SInt32 extent = 0;
    };
    // The layout of a list of tracks from block -150 on.
    void SetLayout(const std::vector<Track>& tracks);
    void SetAddresses(Boolean rewritable, SInt32 leadInStart, SInt32 lastLeadOutStart);

private:
    void BuildTOC();
    void LeadInRecord(UInt8* record);
    void ProgramRecord(UInt8* record);
    void LeadOutRecord(UInt8* record);

    std::vector<Track> fTracks;
    std::vector<std::array<UInt8, kRecordSize>> fLeadIn;
    Boolean fRewritable = false;
    SInt32 fLeadInStart = 0;
    SInt32 fLeadOutStart = 0;
    SInt32 fLastLeadOutStart = 0;
    SInt32 fAddress = 0;
    int fLeadInRecord = 0;
    int fRepeat = 0;
};
