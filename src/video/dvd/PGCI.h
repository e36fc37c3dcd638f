// Program chains: what a player plays and what it does before and after.
// A PGCI is the 236-byte general information followed by its command table,
// program map, cell playback and cell position tables (those not empty).
// Program chains sit in the first-play slot of the manager table, in a title
// set's PGCIT and, grouped by language unit, in menu PGCI_UTs.
#pragma once

#include "src/video/dvd/DVDUnit.h"
#include "src/video/dvd/UDVDCmd.h"

#include <memory>

struct PGC_AST_CTL {
    unsigned char available = 0, streamNumber = 0;
};

struct PGC_SPST_CTL {
    unsigned char available = 0, number43 = 0, numberWide = 0, numberLetterbox = 0, numberPanScan = 0;
};

struct PGC_NV_CTL {
    unsigned short next = 0, previous = 0, goUp = 0;
    unsigned char playbackMode = 0, stillTime = 0;
};

class PGC_GI : public DVDUnit {
public:
    static constexpr unsigned long kLength = 236;
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return kLength; }

    unsigned char programs = 0, cells = 0;
    unsigned long playbackTime = 0, prohibitedOps = 0;
    PGC_AST_CTL audio[8];
    PGC_SPST_CTL subpictures[32];
    PGC_NV_CTL nav;
    unsigned long palette[16] = {};
    unsigned short commandOffset = 0, programMapOffset = 0, cellPlaybackOffset = 0, cellPositionOffset = 0;
};

class PGC_CMDT : public DVDUnit {
public:
    static constexpr int kSlots = 128;
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override;

    unsigned short preCount = 0, postCount = 0, cellCount = 0;
    _NV_CMD commands[kSlots];
};

class PGC_PGMAP : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return (entryCells.size() + 1) / 2 * 2; }
    std::vector<unsigned char> entryCells;
};

// Cell category and playback information, 24 bytes.
struct C_PBI {
    unsigned char blockMode = 0, blockType = 0, seamless = 0, interleaved = 0, stcDiscontinuity = 0;
    unsigned char seamlessAngle = 0, vobuStill = 0, restricted = 0, cellType = 0, stillTime = 0, command = 0;
    unsigned long playbackTime = 0, firstSector = 0, firstILVUEnd = 0, lastVobuStart = 0, lastSector = 0;
    void Write(BitIO* io) const;
};

struct C_POSI {
    unsigned short vobId = 0;
    unsigned char cellId = 0;
    void Write(BitIO* io) const;
};

class C_PBIT : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return 24 * cells.size(); }
    std::vector<C_PBI> cells;
};

class C_POSIT : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return 4 * cells.size(); }
    std::vector<C_POSI> cells;
};

class PGCI : public DVDUnit {
public:
    explicit PGCI(DVDUnit* parent);
    void Write(BitIO* io) override;
    unsigned long GetLength() override;

    PGC_GI gi;
    PGC_CMDT commands;
    PGC_PGMAP programMap;
    C_PBIT cellPlayback;
    C_POSIT cellPositions;
};

// A program chain's search pointer, in title form (in a PGCIT) or menu form
// (in a menu language unit).
class PGCI_SRP : public DVDUnit {
public:
    PGCI_SRP(DVDUnit* parent, unsigned char menuForm) : DVDUnit(parent), fMenuForm(menuForm) {}
    void Write(BitIO* io) override;
    unsigned long GetLength() override { return 8; }

    unsigned char entry = 0, titleNumber = 0, menuType = 0, blockMode = 0, blockType = 0;
    unsigned short parentalMask = 0;
    unsigned long offset = 0;

private:
    unsigned char fMenuForm;
};

// Program chains with their search pointers: a PGCIT or a menu language unit.
class PGCList : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override;
    // The new chain and its pointer belong to the list.
    PGCI& Add(PGCI_SRP* pointer);
    size_t Count() const { return fChains.size(); }
    PGCI& Chain(size_t i) { return *fChains[i]; }
    PGCI_SRP& Pointer(size_t i) { return *fPointers[i]; }

private:
    std::vector<std::unique_ptr<PGCI_SRP>> fPointers;
    std::vector<std::unique_ptr<PGCI>> fChains;
};

class LU : public PGCList {
public:
    using PGCList::PGCList;
};

struct LU_SRP {
    unsigned short languageCode = 0;
    unsigned char menuExistence = 0;
    unsigned long offset = 0;
};

class PGCI_UT : public DVDUnit {
public:
    using DVDUnit::DVDUnit;
    void Write(BitIO* io) override;
    unsigned long GetLength() override;
    LU& AddLU(unsigned short language, unsigned char existence);
    size_t Count() const { return fUnits.size(); }
    LU& Unit(size_t i) { return *fUnits[i]; }

private:
    std::vector<LU_SRP> fPointers;
    std::vector<std::unique_ptr<LU>> fUnits;
};
