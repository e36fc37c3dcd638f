// The emulated recorder's disc: its medium type, sessions and tracks, and its
// blocks, which live in the medium file at a fixed stride (2352 bytes on a
// CD, 2048 on a DVD). The layout is kept beside the file in "<file>.layout",
// one line a session, track or CD-Text pack:
//   session <number> open|closed|final [<disc type byte>]
//   track <number> <start> <length> <block type> <audio 0|1> [<tail> <control> <open 0|1>]
//   cdtext <18 bytes in hexadecimal>
//   isrc <track number> <12 characters>
//   catalog <13 characters>
//   subchannel <bytes a block> <first block address>
// A track written disc at once may carry its pregap (index 0) before its
// start, as a ninth track field.
// A closed session may be followed by another; a final one closes the disc.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

enum class MmcSimMedium { None, CDROM, CDR, CDRW, DVDROM, DVDR, DVDRW, DVDPlusRW, DVDPlusR, DVDRAM };

// Data block types as the write parameters page numbers them.
enum MmcSimBlockType : UInt8 {
    kMmcSimRaw2352 = 0,
    kMmcSimMode1 = 8,
    kMmcSimMode2 = 9,
    kMmcSimMode2Form1 = 10,
    kMmcSimMode2Form1Subheader = 11,
    kMmcSimMode2Form2 = 12,
    kMmcSimMode2Mixed = 13,
    // Raw blocks with the host's sub-channel, written disc at once.
    kMmcSimRawPQ = 1,
    kMmcSimRawPW = 2,
    kMmcSimRawPWInterleaved = 3
};

// The Orange Book's figures for a CD written track by track, in blocks.
inline constexpr UInt32 kMmcSimRunOut = 2;          // link blocks after a track's data
inline constexpr UInt32 kMmcSimPregap = 150;        // before every track
inline constexpr UInt32 kMmcSimKindChangeGap = 75;  // more pregap where audio and data meet
inline constexpr UInt32 kMmcSimFirstLeadOut = 6750; // lead-out of the first session
inline constexpr UInt32 kMmcSimLaterLeadOut = 2250; // lead-out of every later session
inline constexpr UInt32 kMmcSimLeadIn = 4500;       // lead-in of every session after the first
// Where the first lead-in starts (97:26:66 in the ATIP).
inline constexpr SInt32 kMmcSimAtipLeadInStart = -11634;

struct MmcSimTrack {
    int number = 1;
    int session = 1;
    // First block of the data (after the pregap) and the blocks written.
    UInt32 start = 0;
    UInt32 length = 0;
    UInt8 blockType = kMmcSimMode1;
    bool audio = false;
    // Blocks after the data that belong to the track (the run-out).
    UInt32 tail = 0;
    // The control nibble of the sub-channel Q (bit 2 data, bit 0 incremental).
    UInt8 control = 0x04;
    // Still being written: the next write continues it.
    bool open = false;
    // Blocks of index 0 before start (disc at once).
    UInt32 pregap = 0;
    std::string isrc;

    UInt32 End() const { return start + length + tail; }
};

struct MmcSimSession {
    int number = 1;
    bool closed = false;
    // Closed with no further session allowed.
    bool final = false;
    // The disc type byte of its lead-in: 0x00 CD-DA or CD-ROM, 0x10 CD-I, 0x20 CD-ROM XA.
    UInt8 format = 0x00;
    std::vector<MmcSimTrack> tracks;
};

class MmcSimDisc {
public:
    // Reads the layout (or makes one from the medium file's size); false with
    // a reason when the file cannot be used.
    bool Load(const std::string& mediumPath, MmcSimMedium medium, UInt32 capacity, std::string* error);

    MmcSimMedium Medium() const { return fMedium; }
    bool IsCD() const;
    bool IsWritable() const;
    bool IsRandomWritable() const;
    // The MMC profile of the medium, 0 without one.
    UInt16 Profile() const;
    UInt32 Stride() const { return IsCD() ? 2352 : 2048; }
    UInt32 Capacity() const { return fCapacity; }
    bool IsErasable() const;
    // One past the last recorded block.
    UInt32 RecordedEnd() const;
    bool IsBlank() const { return LastTrack() == nullptr; }
    // A disc that takes more tracks or sessions.
    bool IsAppendable() const;
    // The next block a write-once medium accepts for a track of the given
    // kind: on a CD past the run-out and the pregap of the next track, or
    // past the lead-out and the next lead-in when the last session is closed.
    UInt32 NextWritable(bool audio = false) const;
    // Where the lead-out of a session starts (one past its last track).
    UInt32 LeadOutStart(const MmcSimSession& session) const;
    // The first track block of the session after `session` (closed).
    UInt32 NextSessionStart(const MmcSimSession& session) const;
    const std::vector<MmcSimSession>& Sessions() const { return fSessions; }
    std::vector<MmcSimSession>& Sessions() { return fSessions; }
    const MmcSimTrack* TrackAt(UInt32 block) const;
    // The track a drive reads a block as part of: also the blocks of a
    // track's pregap (index 0), which lie before its start.
    const MmcSimTrack* TrackReadAt(UInt32 block) const;
    const MmcSimTrack* LastTrack() const;
    MmcSimTrack* OpenTrack();
    // The CD-Text packs of the lead-in, 18 bytes each.
    const std::vector<UInt8>& CDText() const { return fCDText; }
    const std::string& Catalog() const { return fCatalog; }
    // A disc written at once: its session as the write described it, its
    // lead-in text and catalogue number, and for a raw write the sub-channel
    // the host sent with every block from firstAddress on (kept beside the
    // medium file in "<file>.sub").
    bool RecordDiscAtOnce(const MmcSimSession& session, const std::vector<UInt8>& cdText,
                          const std::string& catalog, const std::vector<UInt8>& subchannel, UInt32 subBlockSize,
                          SInt32 firstAddress);
    UInt32 SubchannelBlockSize() const { return fSubBlockSize; }
    SInt32 SubchannelFirstAddress() const { return fSubFirst; }
    std::string SubchannelPath() const { return fPath + ".sub"; }
    // The disc tattoo printed on the medium, kept beside the medium file in
    // "<file>.tattoo": the inner and outer radius (big-endian, 4 bytes
    // each) and then the rings between them as the drive was sent them.
    bool StoreTattoo(UInt32 inner, UInt32 outer, const std::vector<UInt8>& rings);
    // False when the medium carries none or the file is damaged.
    bool ReadTattoo(UInt32* inner, UInt32* outer, std::vector<UInt8>* rings) const;
    std::string TattooPath() const { return fPath + ".tattoo"; }
    // One 2352-byte block into the medium file, the layout unchanged.
    bool StoreBlock(UInt32 block, const UInt8* data);

    // Track and session changes a recorder makes; each keeps the layout.
    // Ends the track being written, with `runOut` link blocks after it.
    bool CloseTrack(UInt32 runOut);
    // Closes the open session (and its track); a final one ends the disc.
    // False when no session is open.
    bool CloseSession(bool final, UInt8 format, UInt32 runOut);
    // Forgets every session; a full blank also clears the blocks.
    bool Blank(bool full);
    // Opens the last closed session again, or removes it.
    bool UncloseLastSession();
    bool BlankLastSession();

    // Block I/O in the medium file; `size` bytes of each block are moved.
    bool ReadBlocks(UInt32 first, UInt32 count, UInt32 size, UInt8* out) const;
    // `control` is the new track's Q control nibble when the write starts one.
    bool WriteBlocks(UInt32 first, UInt32 count, UInt32 size, const UInt8* data, UInt8 blockType,
                     UInt8 control);

    bool SaveLayout() const;

private:
    bool ParseLayout(const std::string& text);
    void Extend(UInt32 first, UInt32 count, UInt8 blockType, UInt8 control);

    std::string fPath;
    MmcSimMedium fMedium = MmcSimMedium::None;
    UInt32 fCapacity = 0;
    std::vector<MmcSimSession> fSessions;
    std::vector<UInt8> fCDText;
    std::string fCatalog;
    UInt32 fSubBlockSize = 0;
    SInt32 fSubFirst = 0;
};

// Names used in settings files: "cd-rom", "cd-r", "cd-rw", "dvd-rom", "dvd-r",
// "dvd-rw", "dvd+rw", "dvd+r", "dvd-ram", "none".
bool MmcSimMediumFromName(const std::string& name, MmcSimMedium* medium);
UInt32 MmcSimBlockSize(UInt8 blockType);
UInt32 MmcSimDefaultCapacity(MmcSimMedium medium);
// Minute, second and frame of a block address (binary, 75 frames a second,
// the address counted from 00:02:00; a lead-in address from 90:00:00 up).
void MmcSimPutMsf(UInt8* out, SInt64 block);
