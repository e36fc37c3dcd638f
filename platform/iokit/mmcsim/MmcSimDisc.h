// The emulated recorder's disc: its medium type, sessions and tracks, and its
// blocks, which live in the medium file at a fixed stride (2352 bytes on a
// CD, 2048 on a DVD). The layout is kept beside the file in "<file>.layout".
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
    kMmcSimMode2Mixed = 13
};

struct MmcSimTrack {
    int number = 1;
    int session = 1;
    UInt32 start = 0;
    UInt32 length = 0;
    UInt8 blockType = kMmcSimMode1;
    bool audio = false;
};

struct MmcSimSession {
    int number = 1;
    bool closed = false;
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
    // One past the last recorded block.
    UInt32 RecordedEnd() const;
    // The next block a write-once medium accepts.
    UInt32 NextWritable() const { return RecordedEnd(); }
    const std::vector<MmcSimSession>& Sessions() const { return fSessions; }
    const MmcSimTrack* TrackAt(UInt32 block) const;

    // Block I/O in the medium file; `size` bytes of each block are moved.
    bool ReadBlocks(UInt32 first, UInt32 count, UInt32 size, UInt8* out) const;
    bool WriteBlocks(UInt32 first, UInt32 count, UInt32 size, const UInt8* data, UInt8 blockType);

private:
    bool SaveLayout() const;
    bool ParseLayout(const std::string& text);
    void Extend(UInt32 first, UInt32 count, UInt8 blockType);

    std::string fPath;
    MmcSimMedium fMedium = MmcSimMedium::None;
    UInt32 fCapacity = 0;
    std::vector<MmcSimSession> fSessions;
};

// Names used in settings files: "cd-rom", "cd-r", "cd-rw", "dvd-rom", "dvd-r",
// "dvd-rw", "dvd+rw", "dvd+r", "dvd-ram", "none".
bool MmcSimMediumFromName(const std::string& name, MmcSimMedium* medium);
UInt32 MmcSimBlockSize(UInt8 blockType);
UInt32 MmcSimDefaultCapacity(MmcSimMedium medium);
