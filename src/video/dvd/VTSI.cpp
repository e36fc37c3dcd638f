/*
 * Sizes and writes the tables of one title set, with the title-set table first in a sector of its
 * own. VTSI::GetLength gives PlaceTables the start fields in mat, and VTSI::Write puts out mat
 * before passing those values to WriteTables, so placement must come before writing. The chapter
 * and time-map tables each write a list of byte offsets first and then the data, which makes their
 * GetLength and Write depend on the same entry sizes.
 */
#include "src/video/dvd/VTSI.h"

void VTSI_MAT::Write(BitIO* io) {
    Begin(io);
    const unsigned long start = io->GetBytePosition();
    PutFixedText(io, identifier.c_str(), 12);
    io->PutUInt32(lastSectorOfVTS);
    io->ClearBytes(12);
    io->PutUInt32(lastSectorOfIFO);
    io->PutUInt16(version);
    category.Write(io);
    // The fields so far take 38 bytes, so 90 zeros bring the end address to byte 128; after its 4
    // bytes, 60 more bring the sector list to byte 192.
    io->ClearBytes(90);
    io->PutUInt32(kSectorBytes - 1);
    io->ClearBytes(60);
    // VTSI::GetLength does not place menuVobStart and titleVobStart; they must be set separately.
    for (unsigned long sector : {menuVobStart, titleVobStart, pttSrptStart, pgcitStart, menuPgciUtStart, tmaptStart,
                                 menuCAdtStart, menuVobuAdmapStart, titleCAdtStart, titleVobuAdmapStart})
        io->PutUInt32(sector);
    io->ClearBytes(24);
    menuVideo.Write(io);
    io->PutUInt16(menuAudioStreams);
    menuAudio.Write(io);
    io->ClearBytes(72);
    io->PutUInt16(menuSubpictureStreams);
    menuSubpicture.Write(io);
    io->ClearBytes(164);
    titleVideo.Write(io);
    io->PutUInt16(titleAudioStreams);
    // All eight slots are written whatever titleAudioStreams says, as are the 32 subpicture slots
    // below, because the fields after them have fixed positions.
    for (const AST_ATR& a : titleAudio) a.Write(io);
    io->ClearBytes(16);
    io->PutUInt16(titleSubpictureStreams);
    for (const SPST_ATR& s : titleSubpictures) s.Write(io);
    io->ClearBytes(2);
    for (const MU_AST_ATR& m : multichannel) m.Write(io);
    // Ends the table exactly one sector after its start, matching GetLength.
    io->SetBytePosition(start + kSectorBytes);
}

unsigned long PTT_SRPT::GetLength() {
    if (titles.empty()) return 0;
    unsigned long n = 8;
    for (const auto& t : titles) n += 4 + 4 * t.size();
    return n;
}

void PTT_SRPT::Write(BitIO* io) {
    Begin(io);
    io->PutUInt16(static_cast<unsigned short>(titles.size()));
    io->PutUInt16(0);
    io->PutUInt32(GetLength() - 1);
    // Titles with three and two chapters get the offsets 16 and 28, and the whole table takes 36
    // bytes. A title without chapters shares its offset with the next one.
    unsigned long offset = 8 + 4 * titles.size();
    for (const auto& t : titles) {
        io->PutUInt32(offset);
        offset += 4 * t.size();
    }
    for (const auto& t : titles)
        for (const PTT& p : t) {
            io->PutUInt16(p.pgc);
            io->PutByte(0);
            io->PutByte(p.program);
        }
}

unsigned long VTS_TMAPT::GetLength() {
    if (maps.empty()) return 0;
    unsigned long n = 8;
    for (const VTS_TMAP& m : maps) n += 4 + m.Length();
    return n;
}

void VTS_TMAPT::Write(BitIO* io) {
    Begin(io);
    io->PutUInt16(static_cast<unsigned short>(maps.size()));
    io->PutUInt16(0);
    io->PutUInt32(GetLength() - 1);
    // Maps of ten and five entries start at 16 and 16 + 44 = 60, and the table ends after 84
    // bytes.
    unsigned long offset = 8 + 4 * maps.size();
    for (const VTS_TMAP& m : maps) {
        io->PutUInt32(offset);
        offset += m.Length();
    }
    for (const VTS_TMAP& m : maps) {
        io->PutByte(m.timeUnit);
        io->PutByte(0);
        io->PutUInt16(static_cast<unsigned short>(m.entries.size()));
        for (const TMAP_ENT& e : m.entries) {
            // The flag and the sector share one 32-bit word, so a sector number must stay below
            // 2^31.
            io->PutBits(1, e.discontinuity);
            io->PutBits(31, e.sector);
        }
    }
}

VTSI::VTSI(DVDUnit* parent, unsigned char number)
    : DVDUnit(parent), mat(this), chapters(this), chains(this), menus(this), timeMaps(this), menuCells(this),
      menuVobus(this), titleCells(this), titleVobus(this), fNumber(number) {}

unsigned long VTSI::GetLength() {
    unsigned long s = Sectors(mat.GetLength());
    // The eight start fields and the eight tables pair by index; a table added here needs its
    // place in both lists and in Write.
    unsigned long* starts[] = {&mat.pttSrptStart,  &mat.pgcitStart,         &mat.menuPgciUtStart, &mat.tmaptStart,
                               &mat.menuCAdtStart, &mat.menuVobuAdmapStart, &mat.titleCAdtStart,
                               &mat.titleVobuAdmapStart};
    DVDUnit* tables[] = {&chapters, &chains, &menus, &timeMaps, &menuCells, &menuVobus, &titleCells, &titleVobus};
    return PlaceTables(s, starts, tables) * kSectorBytes;
}

void VTSI::Write(BitIO* io) {
    Begin(io);
    mat.Write(io);
    const unsigned long starts[] = {mat.pttSrptStart,  mat.pgcitStart,         mat.menuPgciUtStart, mat.tmaptStart,
                                    mat.menuCAdtStart, mat.menuVobuAdmapStart, mat.titleCAdtStart,
                                    mat.titleVobuAdmapStart};
    DVDUnit* tables[] = {&chapters, &chains, &menus, &timeMaps, &menuCells, &menuVobus, &titleCells, &titleVobus};
    WriteTables(io, starts, tables);
}
