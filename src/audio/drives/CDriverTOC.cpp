/*
 * Builds a drive's track table from whichever form of disc information the drive answers, and
 * finds out whether the disc has changed. UpdateTOC keeps a copy of the old table, lets GetTOC
 * fill a new one and compares the two. GetTOC prefers media information for DVDs, then the full
 * TOC, then the older types. VerifyTOC6 and ProcessTOC124 also use those older types to check the
 * full TOC and to replace it when they disagree.
 */
#include "src/audio/drives/CDriverTOC.h"

#include "base/MacErrors.h"
#include "src/foundation/text/MSF.h"

#include <vector>

namespace {
constexpr UInt32 kDataBlockSize = 2048;
// Driver-gestalt media kinds of DVDs read as one data track.
constexpr SInt16 kDVDROM = 130;
constexpr SInt16 kDVDRAM = 131;
constexpr SInt16 kDVDR = 132;
constexpr SInt16 kNoMediaKind = -1;

// The older TOC form: 5-byte entries from offset 16, the first session's end at 13.
constexpr long kType4Entries = 16;
constexpr long kType4EntrySize = 5;
constexpr long kType4SessionEnd = 13;
// Sectors between two sessions: lead-out, lead-in and pregap.
constexpr long kFirstSessionGap = 11400;
constexpr long kLaterSessionGap = 6900;
constexpr long kMinSessionGap = 6750;
} // namespace

CDriverTOC::CDriverTOC(TDriver& drive) : fDriver(drive) {}

// Zero stands for no disc and also for a size that cannot be read. The block count of the media
// information is used only when the TOC gives no lead-out and the blocks are 2048 bytes.
long CDriverTOC::CurrentDiscSize() {
    if (!fDriver.HasMedia()) return 0;
    long size = 0;
    if (fDriver.GetTOC2(&size) == noErr) return size;
    DriverGestaltMediaInfoResponse info;
    if (fDriver.GetMediaInfo(info) == noErr && info.mediaType != kNoMediaKind && info.blockSize == kDataBlockSize)
        return long(info.numberBlocks);
    return 0;
}

// The drive's size alone cannot tell two discs of one length apart, so a
// disc of the old size is read and its TOC compared as a whole.
bool CDriverTOC::UpdateTOC() {
    // GetTOC flushes this object, so the old table must be copied before the read.
    CTOC old = *this;
    long current = CurrentDiscSize();
    // The read is skipped only when the old and the new size are both 0, so an empty drive is not
    // asked for a TOC at each check.
    if (current != old.DiscSize() || current != 0) GetTOC();
    if (DiscSize() != old.DiscSize() || NumTracks() != old.NumTracks()) return true;
    for (short n = 1; n <= NumTracks(); ++n) {
        const tTOCTrackEntry& a = Track(n);
        const tTOCTrackEntry& b = old.Track(n);
        if (a.adrControl != b.adrControl || a.track != b.track || a.session != b.session || a.start != b.start ||
            a.length != b.length)
            return true;
    }
    return false;
}

// The table is flushed first, so when no form can be read it stays without tracks. The media kind
// is set again after a table is built, so that the drive's answer is what remains.
void CDriverTOC::GetTOC() {
    Flush();
    DriverGestaltMediaInfoResponse info;
    if (fDriver.GetMediaInfo(info) == noErr) {
        SetMediaKind(info.mediaType);
        if (info.blockSize == kDataBlockSize &&
            (info.mediaType == kDVDROM || info.mediaType == kDVDRAM || info.mediaType == kDVDR)) {
            CreateDVDTOC(long(info.numberBlocks));
            SetMediaKind(info.mediaType);
            return;
        }
    }
    std::vector<char> buffer(kTOCBufferSize, 0);
    if (fDriver.GetTOC6(buffer.data(), kTOCBufferSize) == noErr) {
        short kind = MediaKind();
        InitializeFromDeviceTOC(buffer.data(), kTOCBufferSize, fDriver.ReturnsHexTOC(), -1);
        SetMediaKind(kind);
        VerifyTOC6(buffer.data());
        return;
    }
    short tracks = 0;
    long leadOut = 0;
    if (fDriver.GetTOC1(&tracks) == noErr && fDriver.GetTOC2(&leadOut) == noErr &&
        fDriver.GetTOC4(buffer.data()) == noErr)
        ProcessTOC124(leadOut, tracks, buffer.data());
}

// Compares the table already built, not the raw buffer. If one of the older reads fails, the full
// TOC stands.
void CDriverTOC::VerifyTOC6(char*) {
    short tracks = 0;
    long leadOut = 0;
    std::vector<char> type4(kTOCBufferSize, 0);
    if (fDriver.GetTOC1(&tracks) != noErr || fDriver.GetTOC2(&leadOut) != noErr ||
        fDriver.GetTOC4(type4.data()) != noErr)
        return;
    // On a disc with several sessions the drive's lead-out may be that of the first or of the last
    // session, so a match with either is accepted.
    bool differs = tracks != NumTracks() || (LeadOutStart(1) != leadOut && LeadOutStart(NumSessions()) != leadOut);
    for (short n = 1; n <= NumTracks() && !differs; ++n) {
        // Track 3 has its entry at 16 + 5 * 2 = 26, and its BCD start address at 28.
        long at = kType4Entries + kType4EntrySize * (n - 1);
        if (at + kType4EntrySize > kTOCBufferSize) break;
        differs = BCD2Long(reinterpret_cast<const unsigned char*>(type4.data()) + at + 2) != TrackStart(n);
    }
    if (!differs) return;
    short kind = MediaKind();
    Flush();
    SetMediaKind(kind);
    ProcessTOC124(leadOut, tracks, type4.data());
}

void CDriverTOC::ProcessTOC124(long leadOut, short tracks, char* buffer) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer);
    for (short i = 0; i < tracks && i < kMaxTracks; ++i) {
        const unsigned char* e = bytes + kType4Entries + kType4EntrySize * i;
        if (kType4Entries + kType4EntrySize * (i + 1) > kTOCBufferSize) break;
        // The track number is BCD, so 0x99 means 99; entries with numbers outside 1 to 99 are
        // skipped.
        if (e[1] >= 1 && e[1] <= 0x99) AppendTrack(e[0], BCD2Decimal(e[1]), 1, BCD2Long(e + 2));
    }
    if (NumTracks() == 0) return;
    SetNumSessions(1);
    // The entries hold only starts, so a track runs to the next one's start and the last track to
    // the lead-out.
    for (short n = 1; n < NumTracks(); ++n)
        SetTrackLength(n, TrackStart(n + 1) - TrackStart(n));
    SetTrackLength(NumTracks(), leadOut - TrackStart(NumTracks()));

    long firstSessionEnd = BCD2Long(bytes + kType4SessionEnd);
    // With a first session end of 200000 and a lead-out of 300000, a track 12 from 180000 to
    // 211400 spans the end. It is cut to 20000 sectors, and track 13 onward goes to session 2.
    if (leadOut - firstSessionEnd > kMinSessionGap) {
        short holder = FindTrack(firstSessionEnd, nullptr);
        if (holder >= 2 && TrackSize(holder) > kMinSessionGap) {
            SetTrackLength(holder, firstSessionEnd - TrackStart(holder));
            for (short n = holder + 1; n <= NumTracks(); ++n)
                SetTrackSession(n, 2);
            SetNumSessions(2);
        }
    }
    if (NumSessions() == 1) SplitSessionsByGaps();
}

// Without session numbers, a data track after audio starts a new session:
// the audio before it loses the gap between the two.
void CDriverTOC::SplitSessionsByGaps() {
    short session = 1;
    for (short n = 2; n <= NumTracks(); ++n) {
        if (IsDataTrack(n) && IsAudioTrack(n - 1)) {
            // A 30000-sector audio track before the first such data track becomes 18600; before a
            // later one it becomes 23100.
            SetTrackLength(n - 1, TrackSize(n - 1) - (session == 1 ? kFirstSessionGap : kLaterSessionGap));
            ++session;
        }
        SetTrackSession(n, UInt8(session));
    }
}
