/*
 * Cuts the incoming bytes into whole sectors for the file and holds each navigation pack back
 * until the next sector arrives to supply its clock. ConsumeData gathers bytes in fPartial, and
 * TakeSector settles and writes the held pack before it looks at the new sector. Finish has to be
 * called after the last data, because the destructor writes neither a held pack nor a partial
 * sector.
 */
#include "src/media/conversion/CNavPackStreamFile.h"

#include "src/media/conversion/CBlankNavPackConverter.h"

#include <algorithm>

namespace {

constexpr long kSector = CBlankNavPackConverter::kSectorSize;

// The 27 MHz clock of an MPEG-2 pack header.
SInt64 ReadSCR(const unsigned char* p) {
    // The base is a 33-bit count at 90 kHz, split around marker bits; the extension counts the 300
    // steps within one base tick.
    const SInt64 base = (SInt64(p[4] & 0x38) << 27) | (SInt64(p[4] & 0x03) << 28) | (SInt64(p[5]) << 20) |
                        (SInt64(p[6] & 0xF8) << 12) | (SInt64(p[6] & 0x03) << 13) | (SInt64(p[7]) << 5) |
                        (SInt64(p[8]) >> 3);
    const SInt64 extension = (SInt64(p[8] & 0x03) << 7) | (p[9] >> 1);
    return base * 300 + extension;
}

// Sets the marker bits together with the fields. A clock of 43885 splits into base 146 and
// extension 85, which gives the bytes 44 00 04 04 94 AB.
void WriteSCR(unsigned char* p, SInt64 scr) {
    // A following pack whose clock is less than one sector's time would otherwise give the held
    // pack a negative clock.
    if (scr < 0) scr = 0;
    const SInt64 base = scr / 300, extension = scr % 300;
    p[4] = UInt8(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 0x03));
    p[5] = UInt8(base >> 20);
    p[6] = UInt8(((base >> 12) & 0xF8) | 0x04 | ((base >> 13) & 0x03));
    p[7] = UInt8(base >> 5);
    p[8] = UInt8(((base << 3) & 0xF8) | 0x04 | ((extension >> 7) & 0x03));
    p[9] = UInt8(((extension << 1) & 0xFE) | 0x01);
}

} // namespace

CNavPackStreamFile::CNavPackStreamFile(const TFSSpec& spec, UInt32 fileType, UInt32 creator, SInt32 muxRate)
    : CMediaConverterDataConsumerFile(spec, fileType, creator, false), fMuxRate(muxRate > 0 ? muxRate : 10080000) {}

CNavPackStreamFile::~CNavPackStreamFile() = default;

void CNavPackStreamFile::ConsumeData(const void* data, SInt32 length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const long take = std::min<long>(length, kSector - long(fPartial.size()));
        fPartial.insert(fPartial.end(), bytes, bytes + take);
        bytes += take;
        length -= SInt32(take);
        if (long(fPartial.size()) == kSector) {
            TakeSector(fPartial.data());
            fPartial.clear();
        }
    }
}

void CNavPackStreamFile::TakeSector(const unsigned char* sector) {
    // The time one sector takes at the mux rate, in 27 MHz ticks: 2048 bytes at 10080000 bits per
    // second take 43885.
    const SInt64 sectorTime = SInt64(kSector) * 8 * 27000000 / fMuxRate;
    const bool packed = sector[0] == 0 && sector[1] == 0 && sector[2] == 1 && sector[3] == 0xBA;
    if (!fHeld.empty()) {
        // A sector without a pack header has no clock to read, so the held pack counts on from the
        // last clock kept.
        SInt64 scr = packed ? ReadSCR(sector) - sectorTime : fLastSCR + sectorTime;
        WriteSCR(fHeld.data(), scr);
        if (packed) std::copy(sector + 10, sector + 14, fHeld.begin() + 10);
        CMediaConverterDataConsumerFile::ConsumeData(fHeld.data(), SInt32(fHeld.size()));
        fHeld.clear();
    }
    if (CBlankNavPackConverter::IsNavPack(sector)) {
        fHeld.assign(sector, sector + kSector);
        return;
    }
    if (packed) fLastSCR = ReadSCR(sector);
    CMediaConverterDataConsumerFile::ConsumeData(const_cast<unsigned char*>(sector), SInt32(kSector));
}

void CNavPackStreamFile::Finish() {
    if (!fPartial.empty()) {
        CMediaConverterDataConsumerFile::ConsumeData(fPartial.data(), SInt32(fPartial.size()));
        fPartial.clear();
    }
    if (fHeld.empty()) return;
    WriteSCR(fHeld.data(), fLastSCR + SInt64(kSector) * 8 * 27000000 / fMuxRate);
    CMediaConverterDataConsumerFile::ConsumeData(fHeld.data(), SInt32(fHeld.size()));
    fHeld.clear();
}
