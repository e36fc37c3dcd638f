// The base of every table of the DVD-Video information files, and the small
// attribute records both kinds of file share. A unit knows its parent, tells
// the length of its bytes (laying out its children on the way) and writes
// itself big-endian through a BitIO. Composite units own their children.
#pragma once

#include "src/media/streams/BitIO.h"

#include <cstdint>
#include <span>
#include <vector>

class DVDUnit {
public:
    static constexpr unsigned long kSectorBytes = 2048;

    explicit DVDUnit(DVDUnit* parent) : fParent(parent) {}
    virtual ~DVDUnit() = default;
    DVDUnit(const DVDUnit&) = delete;
    DVDUnit& operator=(const DVDUnit&) = delete;

    // Writes the unit at io's position and leaves io after its last byte
    // (after the padding of a padded table). GetLength must have laid the
    // tree out before.
    virtual void Write(BitIO* io) = 0;
    virtual unsigned long GetLength() = 0;

    DVDUnit* GetParent() const { return fParent; }
    unsigned long GetPosition() const { return fPosition; }

    static unsigned long Sectors(unsigned long bytes) { return (bytes + kSectorBytes - 1) / kSectorBytes; }
    // Zero bytes up to the next sector boundary counted from the buffer start.
    static void PadToSector(BitIO* io);
    // An information file's tables each begin on a sector of their own:
    // gives every table with bytes the next free sector from first on (an
    // empty one's start is 0) and returns the sector after the last.
    static unsigned long PlaceTables(unsigned long first, std::span<unsigned long* const> starts,
                                     std::span<DVDUnit* const> tables);
    static void WriteTables(BitIO* io, std::span<const unsigned long> starts, std::span<DVDUnit* const> tables);

protected:
    void Begin(BitIO* io) { fPosition = io->GetBytePosition(); }

private:
    DVDUnit* fParent;
    unsigned long fPosition = 0;
};

// Video attributes, 2 bytes.
struct V_ATR {
    unsigned char codingMode = 0, tvSystem = 0, aspectRatio = 0, displayMode = 0;
    unsigned char cc1 = 0, cc2 = 0, resolution = 0, letterboxed = 0;
    void Write(BitIO* io) const;
};

// Audio stream attributes, 8 bytes.
struct AST_ATR {
    unsigned char codingMode = 0, multichannel = 0, languageType = 0, applicationMode = 0;
    unsigned char quantization = 0, sampleFrequency = 0, channelsMinusOne = 0;
    unsigned short languageCode = 0;
    unsigned char codeExtension = 0, applicationInfo = 0;
    void Write(BitIO* io) const;
};

// Subpicture stream attributes, 6 bytes.
struct SPST_ATR {
    unsigned char codingMode = 0, type = 0;
    unsigned short languageCode = 0;
    unsigned char codeExtension = 0;
    void Write(BitIO* io) const;
};

// The multichannel extension of one audio stream, 24 bytes; always zero here.
struct MU_AST_ATR {
    void Write(BitIO* io) const { io->ClearBytes(24); }
};

// Video manager category, 4 bytes.
struct VMG_CAT {
    unsigned char regionMask = 0;
    void Write(BitIO* io) const;
};

// Title set category, 4 bytes.
struct VTS_CAT {
    unsigned char applicationType = 0;
    void Write(BitIO* io) const;
};

// Volume set identification, 8 bytes.
struct VLMS_ID {
    unsigned short volumes = 0, volume = 0;
    unsigned char side = 1;
    void Write(BitIO* io) const;
};

// Writes a 12-byte identifier (no terminator) or a zero-padded field.
void PutFixedText(BitIO* io, const char* text, unsigned long size);
