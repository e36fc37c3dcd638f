/*
 * Lays out tables on sector boundaries and writes the small attribute records bit by bit.
 * PlaceTables gives each table its starting sector, and WriteTables later uses those numbers to
 * position the output. A start of 0 means that a table is absent, so the first sector handed to
 * PlaceTables must not be 0.
 */
#include "src/video/dvd/DVDUnit.h"

#include <algorithm>
#include <cstring>

void DVDUnit::PadToSector(BitIO* io) {
    const unsigned long at = io->GetBytePosition();
    const unsigned long end = Sectors(at) * kSectorBytes;
    io->ClearBytes(end - at);
}

unsigned long DVDUnit::PlaceTables(unsigned long first, std::span<unsigned long* const> starts,
                                   std::span<DVDUnit* const> tables) {
    // Starts and tables run in parallel. With 2048-byte sectors, first 1 and lengths 100, 0 and
    // 3000, the starts are 1, 0 and 2, and the result is 4, the next free sector.
    unsigned long s = first;
    for (size_t i = 0; i < tables.size(); ++i) {
        *starts[i] = 0;
        const unsigned long n = tables[i]->GetLength();
        if (n == 0) continue;
        *starts[i] = s;
        s += Sectors(n);
    }
    return s;
}

void DVDUnit::WriteTables(BitIO* io, std::span<const unsigned long> starts, std::span<DVDUnit* const> tables) {
    for (size_t i = 0; i < tables.size(); ++i) {
        if (!starts[i]) continue;
        io->SetBytePosition(starts[i] * kSectorBytes);
        tables[i]->Write(io);
    }
}

// The widths add up to 16 bits; a changed width would shift whatever is written after it.
void V_ATR::Write(BitIO* io) const {
    io->PutBits(2, codingMode);
    io->PutBits(2, tvSystem);
    io->PutBits(2, aspectRatio);
    io->PutBits(2, displayMode);
    io->PutBits(1, cc1);
    io->PutBits(1, cc2);
    io->PutBits(3, resolution);
    io->PutBits(1, letterboxed);
    io->PutBits(2, 0);
}

void AST_ATR::Write(BitIO* io) const {
    io->PutBits(3, codingMode);
    io->PutBits(1, multichannel);
    io->PutBits(2, languageType);
    io->PutBits(2, applicationMode);
    io->PutBits(2, quantization);
    io->PutBits(2, sampleFrequency);
    io->PutBits(1, 0);
    io->PutBits(3, channelsMinusOne);
    io->PutUInt16(languageCode);
    io->PutByte(0);
    io->PutByte(codeExtension);
    io->PutByte(0);
    io->PutByte(applicationInfo);
}

void SPST_ATR::Write(BitIO* io) const {
    io->PutBits(3, codingMode);
    io->PutBits(3, 0);
    io->PutBits(2, type);
    io->PutByte(0);
    io->PutUInt16(languageCode);
    io->PutByte(0);
    io->PutByte(codeExtension);
}

void VMG_CAT::Write(BitIO* io) const {
    io->PutByte(0);
    io->PutByte(regionMask);
    io->PutUInt16(0);
}

void VTS_CAT::Write(BitIO* io) const {
    io->PutBits(28, 0);
    io->PutBits(4, applicationType);
}

void VLMS_ID::Write(BitIO* io) const {
    io->PutUInt16(volumes);
    io->PutUInt16(volume);
    io->PutBits(6, 0);
    io->PutBits(2, side);
    io->PutBits(24, 0);
}

// Pads short text up to size and cuts longer text. Text that fills the field has no terminating
// zero.
void PutFixedText(BitIO* io, const char* text, unsigned long size) {
    const unsigned long n = std::min<unsigned long>(std::strlen(text), size);
    io->PutBytes(text, n);
    io->ClearBytes(size - n);
}
