/*
 * Computes the size of the video manager's tables and writes their bytes in a fixed field order.
 * VMGI::GetLength starts behind the sectors of mat and hands PlaceTables the mat fields that hold
 * the other tables' start sectors. VMGI::Write puts out mat with those fields as they stand and
 * passes the same values to WriteTables, so the starts must be settled first and no table may
 * change size in between. Inside a table, offsets count bytes from its own start, and an end
 * address is the length less one.
 */
#include "src/video/dvd/VMGI.h"

#include "src/foundation/core/LException.h"

#include <algorithm>

// Sets both address fields as a side effect, so Write calls it before putting them out. Without a
// first-play chain they become 1023 and 0; a chain of 236 bytes gives 1259 and 1024.
unsigned long VMGI_MAT::GetLength() {
    const unsigned long p = firstPlay.GetLength();
    firstPlayAddress = p > 0 ? kFixedLength : 0;
    const unsigned long length = kFixedLength + (p > 0 ? p : 0);
    endAddress = length - 1;
    return length;
}

void VMGI_MAT::Write(BitIO* io) {
    Begin(io);
    GetLength();
    const unsigned long start = io->GetBytePosition();
    PutFixedText(io, identifier.c_str(), 12);
    io->PutUInt32(lastSectorOfVMG);
    io->ClearBytes(12);
    io->PutUInt32(lastSectorOfIFO);
    io->PutUInt16(version);
    category.Write(io);
    volumeSet.Write(io);
    io->PutUInt16(value2E);
    io->ClearBytes(14);
    io->PutUInt16(titleSets);
    PutFixedText(io, providerId.c_str(), 32);
    io->ClearBytes(8 + 24);
    io->PutUInt32(endAddress);
    io->PutUInt32(firstPlayAddress);
    io->ClearBytes(56);
    for (unsigned long sector : {menuVobStart, ttSrptStart, menuPgciUtStart, ptlMaitStart, vtsAtrtStart, txtdtMgStart,
                                 menuCAdtStart, menuVobuAdmapStart})
        io->PutUInt32(sector);
    io->ClearBytes(32);
    menuVideo.Write(io);
    io->PutUInt16(menuAudioStreams);
    menuAudio.Write(io);
    io->ClearBytes(72);
    io->PutUInt16(menuSubpictureStreams);
    menuSubpicture.Write(io);
    // Puts the chain at byte 1024 of the table, where firstPlayAddress points, however many bytes
    // the fields above took.
    io->SetBytePosition(start + kFixedLength);
    if (firstPlayAddress) firstPlay.Write(io);
}

void TT_SRPT::Write(BitIO* io) {
    Begin(io);
    io->PutUInt16(static_cast<unsigned short>(titles.size()));
    io->PutUInt16(0);
    // Three titles give 8 + 3 * 12 = 44 bytes, so 43. An empty list has length 0 and would wrap,
    // so a write needs at least one title.
    io->PutUInt32(GetLength() - 1);
    for (const TT_SRP& t : titles) {
        io->PutByte(t.titleType);
        io->PutByte(t.angles);
        io->PutUInt16(t.chapters);
        io->PutUInt16(t.parentalMask);
        io->PutByte(t.titleSet);
        io->PutByte(t.titleInSet);
        io->PutUInt32(t.titleSetStart);
    }
}

void VTS_ATRT::Write(BitIO* io) {
    Begin(io);
    io->PutUInt16(static_cast<unsigned short>(entries.size()));
    io->PutUInt16(0);
    io->PutUInt32(GetLength() - 1);
    // The entries follow the header and one offset each: with two title sets they lie at 16 and
    // 792.
    unsigned long offset = 8 + 4 * entries.size();
    for (size_t i = 0; i < entries.size(); ++i, offset += VTS_ATR::kLength) io->PutUInt32(offset);
    for (const VTS_ATR& entry : entries) {
        io->PutUInt32(VTS_ATR::kLength - 1);
        entry.category.Write(io);
        io->PutBytes(entry.attributes, sizeof entry.attributes);
    }
}

void TXTDT::AddText(const unsigned char* text, unsigned long length, unsigned char code) {
    // Leaves room for the terminator, so the text area ends at 32000 bytes at most; a throw here
    // leaves the items unchanged.
    if (fText.size() + length >= kMostTextBytes) LException::Throw(-50);
    // The new item pushes the text area back by 4 bytes. A zero offset marks an item without text
    // and must stay zero.
    for (Item& item : fItems)
        if (item.offset) item.offset = static_cast<unsigned short>(item.offset + 4);
    Item item{code, 0};
    // Codes below 0x30 store no text, so AddTitle can pass null. After one group item, a two-byte
    // text gets offset 8 + 4 + 0 = 12; a second text moves that to 16 and gets 8 + 8 + 3 = 19.
    if (code >= 0x30) {
        item.offset = static_cast<unsigned short>(8 + 4 * fItems.size() + fText.size());
        fText.insert(fText.end(), text, text + length);
        fText.push_back(0x09);
    }
    fItems.push_back(item);
}

unsigned long TXTDT::GetTextCount() const { return std::count(fText.begin(), fText.end(), 0x09); }

void TXTDT::Write(BitIO* io) {
    Begin(io);
    io->PutUInt16(static_cast<unsigned short>(fItems.size()));
    io->PutUInt16(0);
    for (const Item& item : fItems) {
        io->PutByte(item.code);
        io->PutByte(0);
        io->PutUInt16(item.offset);
    }
    if (!fText.empty()) io->PutBytes(fText.data(), fText.size());
}

int TXTDT_LU::GetTitleCount() const {
    // Slots fill from the front and a used one holds at least 208, so the first zero ends the
    // count.
    int i = 0;
    while (i < 100 && fItemPointers[i]) ++i;
    return i;
}

void TXTDT_LU::AddTitle() {
    const int i = GetTitleCount();
    if (i >= 100) LException::Throw(-50);
    // Points at the item added next, counted from the start of the language unit: 204 bytes of
    // header and pointers, then the 4-byte header of texts. With two texts in the first group, the
    // second pointer is 208 + 4 * 3 = 220.
    fItemPointers[i] = static_cast<unsigned short>(208 + 4 * texts.ItemCount());
    texts.AddText(nullptr, 0, i == 0 ? 1 : 2);
}

void TXTDT_LU::Write(BitIO* io) {
    Begin(io);
    io->PutUInt16(0);
    io->PutUInt16(static_cast<unsigned short>(GetLength() - 1));
    for (unsigned short pointer : fItemPointers) io->PutUInt16(pointer);
    texts.Write(io);
}

// Takes ownership of the unit; both lists grow together, so one index serves both.
void TXTDT_MG::AddLU(const TXTDT_LU_SRP& pointer, TXTDT_LU* unit) {
    fPointers.push_back(pointer);
    fUnits.emplace_back(unit);
}

unsigned long TXTDT_MG::GetLength() {
    if (fUnits.empty()) return 0;
    unsigned long n = 20 + 8 * fUnits.size();
    for (auto& unit : fUnits) n += unit->GetLength();
    return n;
}

void TXTDT_MG::Write(BitIO* io) {
    Begin(io);
    PutFixedText(io, identifier.c_str(), 12);
    io->PutUInt16(0);
    io->PutUInt16(static_cast<unsigned short>(fUnits.size()));
    io->PutUInt32(GetLength() - 1);
    unsigned long offset = 20 + 8 * fUnits.size();
    for (size_t i = 0; i < fUnits.size(); ++i) {
        // Replaces the offset given to AddLU with one derived from the units' present lengths.
        fPointers[i].offset = offset;
        io->PutUInt16(fPointers[i].languageCode);
        io->PutByte(0);
        io->PutByte(fPointers[i].characterSet);
        io->PutUInt32(offset);
        offset += fUnits[i]->GetLength();
    }
    for (auto& unit : fUnits) unit->Write(io);
}

void C_ADT::Write(BitIO* io) {
    Begin(io);
    io->PutUInt16(vobCount);
    io->PutUInt16(0);
    io->PutUInt32(GetLength() - 1);
    for (const CPI& cell : cells) {
        io->PutUInt16(cell.vobId);
        io->PutByte(cell.cellId);
        io->PutByte(0);
        io->PutUInt32(cell.firstSector);
        io->PutUInt32(cell.lastSector);
    }
}

void VOBU_ADMAP::Write(BitIO* io) {
    Begin(io);
    // The table holds no entry count; it follows from the end address: two sectors give 11, and
    // (11 + 1 - 4) / 4 = 2.
    io->PutUInt32(GetLength() - 1);
    for (unsigned long sector : sectors) io->PutUInt32(sector);
}

VMGI::VMGI(DVDUnit* parent)
    : DVDUnit(parent), mat(this), titles(this), menus(this), parental(this), titleSetAttributes(this), textData(this),
      menuCells(this), menuVobus(this) {}

unsigned long VMGI::GetLength() {
    unsigned long s = Sectors(mat.GetLength());
    // Each start field pairs with the table at the same index, and Write must keep the same order.
    unsigned long* starts[] = {&mat.ttSrptStart,  &mat.menuPgciUtStart, &mat.ptlMaitStart,      &mat.vtsAtrtStart,
                               &mat.txtdtMgStart, &mat.menuCAdtStart,   &mat.menuVobuAdmapStart};
    DVDUnit* tables[] = {&titles, &menus, &parental, &titleSetAttributes, &textData, &menuCells, &menuVobus};
    return PlaceTables(s, starts, tables) * kSectorBytes;
}

void VMGI::Write(BitIO* io) {
    Begin(io);
    mat.Write(io);
    const unsigned long starts[] = {mat.ttSrptStart,  mat.menuPgciUtStart, mat.ptlMaitStart,      mat.vtsAtrtStart,
                                    mat.txtdtMgStart, mat.menuCAdtStart,   mat.menuVobuAdmapStart};
    DVDUnit* tables[] = {&titles, &menus, &parental, &titleSetAttributes, &textData, &menuCells, &menuVobus};
    WriteTables(io, starts, tables);
}
