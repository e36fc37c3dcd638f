/*
 * Lays out and serializes program chains, the lists that hold them and the language unit table
 * above those lists. A length pass sums the children and records each part's offset in its chain's
 * general information; the write pass emits the parts in the same order, so the two must change
 * together. Search pointers and language unit entries precede the data they point to, so they get
 * their offsets during writing, just before their own bytes go out. Offsets count from the start
 * of the enclosing structure.
 */
#include "src/video/dvd/PGCI.h"

// The fields have to add up to kLength: 12 bytes through the prohibited operations, 16 for audio,
// 128 for subpictures, 8 for navigation, 64 for the palette and 8 for the offsets make 236.
// PGCI::GetLength fills in the offsets and must run first.
void PGC_GI::Write(BitIO* io) {
    Begin(io);
    io->PutBits(17, 0);
    io->PutBits(7, programs);
    io->PutByte(cells);
    io->PutUInt32(playbackTime);
    io->PutUInt32(prohibitedOps);
    for (const PGC_AST_CTL& a : audio) {
        io->PutBits(1, a.available);
        io->PutBits(4, 0);
        io->PutBits(3, a.streamNumber);
        io->PutByte(0);
    }
    for (const PGC_SPST_CTL& s : subpictures) {
        io->PutBits(1, s.available);
        io->PutBits(2, 0);
        io->PutBits(5, s.number43);
        io->PutBits(3, 0);
        io->PutBits(5, s.numberWide);
        io->PutBits(3, 0);
        io->PutBits(5, s.numberLetterbox);
        io->PutBits(3, 0);
        io->PutBits(5, s.numberPanScan);
    }
    io->PutBits(1, 0);
    io->PutBits(15, nav.next);
    io->PutBits(1, 0);
    io->PutBits(15, nav.previous);
    io->PutUInt16(nav.goUp);
    io->PutByte(nav.playbackMode);
    io->PutByte(nav.stillTime);
    for (unsigned long entry : palette) io->PutUInt32(entry & 0xFFFFFF);
    io->PutUInt16(commandOffset);
    io->PutUInt16(programMapOffset);
    io->PutUInt16(cellPlaybackOffset);
    io->PutUInt16(cellPositionOffset);
}

// Without commands even the header is dropped, which gives the table offset 0 in its chain. Three
// commands take 8 + 24 = 32 bytes.
unsigned long PGC_CMDT::GetLength() {
    const unsigned long n = static_cast<unsigned long>(preCount) + postCount + cellCount;
    return n == 0 ? 0 : 8 + 8 * n;
}

void PGC_CMDT::Write(BitIO* io) {
    Begin(io);
    const unsigned long length = GetLength();
    io->PutUInt16(preCount);
    io->PutUInt16(postCount);
    io->PutUInt16(cellCount);
    // The last byte relative to the table's start, 31 for three commands. PGCI::Write skips an
    // empty table, where this subtraction would wrap.
    io->PutUInt16(static_cast<unsigned short>(length - 1));
    // One run of slots serves all three counts; their sum has to stay within kSlots, because
    // GetLength counts every command.
    for (int i = 0; i < preCount + postCount + cellCount && i < kSlots; ++i) io->PutBytes(commands[i].bytes, 8);
}

void PGC_PGMAP::Write(BitIO* io) {
    Begin(io);
    for (unsigned char cell : entryCells) io->PutByte(cell);
    // Three entries become four bytes, matching the rounding in GetLength.
    if (entryCells.size() % 2) io->PutByte(0);
}

void C_PBI::Write(BitIO* io) const {
    io->PutBits(2, blockMode);
    io->PutBits(2, blockType);
    io->PutBits(1, seamless);
    io->PutBits(1, interleaved);
    io->PutBits(1, stcDiscontinuity);
    io->PutBits(1, seamlessAngle);
    io->PutBits(1, 0);
    io->PutBits(1, vobuStill);
    io->PutBits(1, restricted);
    io->PutBits(5, cellType);
    io->PutByte(stillTime);
    io->PutByte(command);
    io->PutUInt32(playbackTime);
    io->PutUInt32(firstSector);
    io->PutUInt32(firstILVUEnd);
    io->PutUInt32(lastVobuStart);
    io->PutUInt32(lastSector);
}

void C_POSI::Write(BitIO* io) const {
    io->PutUInt16(vobId);
    io->PutByte(0);
    io->PutByte(cellId);
}

void C_PBIT::Write(BitIO* io) {
    Begin(io);
    for (const C_PBI& cell : cells) cell.Write(io);
}

void C_POSIT::Write(BitIO* io) {
    Begin(io);
    for (const C_POSI& cell : cells) cell.Write(io);
}

PGCI::PGCI(DVDUnit* parent)
    : DVDUnit(parent), gi(this), commands(this), programMap(this), cellPlayback(this), cellPositions(this) {}

unsigned long PGCI::GetLength() {
    unsigned long b = PGC_GI::kLength;
    // With two commands, one program and one cell, the commands start at 236, the program map at
    // 260, cell playback at 262 and cell positions at 286, for a total of 290. Offset 0 can mark
    // an absent part because the general information occupies the start.
    auto place = [&b](DVDUnit& part, unsigned short& offset) {
        const unsigned long n = part.GetLength();
        offset = n ? static_cast<unsigned short>(b) : 0;
        b += n;
    };
    place(commands, gi.commandOffset);
    place(programMap, gi.programMapOffset);
    place(cellPlayback, gi.cellPlaybackOffset);
    place(cellPositions, gi.cellPositionOffset);
    return b;
}

void PGCI::Write(BitIO* io) {
    Begin(io);
    // Refreshes the offsets for the current contents, since gi goes out before the parts it points
    // to.
    GetLength();
    gi.Write(io);
    if (gi.commandOffset) commands.Write(io);
    if (gi.programMapOffset) programMap.Write(io);
    if (gi.cellPlaybackOffset) cellPlayback.Write(io);
    if (gi.cellPositionOffset) cellPositions.Write(io);
}

// Either form fills exactly one byte together with the entry bit, so the pointer stays at 8 bytes.
void PGCI_SRP::Write(BitIO* io) {
    Begin(io);
    io->PutBits(1, entry);
    if (fMenuForm) {
        io->PutBits(3, 0);
        io->PutBits(4, menuType);
    } else {
        io->PutBits(7, titleNumber);
    }
    io->PutBits(2, blockMode);
    io->PutBits(2, blockType);
    io->PutBits(4, 0);
    io->PutUInt16(parentalMask);
    io->PutUInt32(offset);
}

// Takes ownership of pointer, which must come from new and not be null. A chain and its pointer
// share one index. The returned reference survives later additions, since a growing vector moves
// only the owning pointers.
PGCI& PGCList::Add(PGCI_SRP* pointer) {
    fPointers.emplace_back(pointer);
    fChains.push_back(std::make_unique<PGCI>(this));
    return *fChains.back();
}

unsigned long PGCList::GetLength() {
    if (fChains.empty()) return 0;
    unsigned long n = 8 + 8 * fChains.size();
    for (auto& chain : fChains) n += chain->GetLength();
    return n;
}

void PGCList::Write(BitIO* io) {
    Begin(io);
    const unsigned long length = GetLength();
    io->PutUInt16(static_cast<unsigned short>(fChains.size()));
    io->PutUInt16(0);
    io->PutUInt32(length - 1);
    // Chains begin after the header and all pointers. With two chains the first is at 8 + 16 = 24;
    // if it is 290 bytes long, the second is at 314.
    unsigned long offset = 8 + 8 * fChains.size();
    for (size_t i = 0; i < fChains.size(); ++i) {
        fPointers[i]->offset = offset;
        fPointers[i]->Write(io);
        offset += fChains[i]->GetLength();
    }
    for (auto& chain : fChains) chain->Write(io);
}

LU& PGCI_UT::AddLU(unsigned short language, unsigned char existence) {
    fPointers.push_back(LU_SRP{language, existence, 0});
    fUnits.push_back(std::make_unique<LU>(this));
    return *fUnits.back();
}

unsigned long PGCI_UT::GetLength() {
    if (fUnits.empty()) return 0;
    unsigned long n = 8 + 8 * fUnits.size();
    for (auto& unit : fUnits) n += unit->GetLength();
    return n;
}

void PGCI_UT::Write(BitIO* io) {
    Begin(io);
    const unsigned long length = GetLength();
    io->PutUInt16(static_cast<unsigned short>(fUnits.size()));
    io->PutUInt16(0);
    io->PutUInt32(length - 1);
    unsigned long offset = 8 + 8 * fUnits.size();
    for (size_t i = 0; i < fUnits.size(); ++i) {
        fPointers[i].offset = offset;
        io->PutUInt16(fPointers[i].languageCode);
        io->PutByte(0);
        io->PutByte(fPointers[i].menuExistence);
        io->PutUInt32(offset);
        offset += fUnits[i]->GetLength();
    }
    for (auto& unit : fUnits) unit->Write(io);
    // Neither the end field above nor GetLength includes this padding.
    PadToSector(io);
}
