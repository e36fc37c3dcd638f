#include "iokit/mmcsim/MmcSimRawSector.h"

#include "iokit/mmcsim/MmcSimDisc.h"

#include <array>
#include <cstring>

namespace {

constexpr int kHeaderAt = 12;
constexpr int kSubheaderAt = 16;
constexpr UInt8 kForm2Bit = 0x20; // in the subheader's submode byte

// EDC: CRC-32 with the polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, bits reversed.
const std::array<UInt32, 256>& EdcTable() {
    static const std::array<UInt32, 256> table = [] {
        std::array<UInt32, 256> t{};
        for (UInt32 i = 0; i < 256; ++i) {
            UInt32 value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value >> 1) ^ (value & 1 ? 0xD8018001u : 0);
            t[i] = value;
        }
        return t;
    }();
    return table;
}

void PutEdc(UInt8* sector, int from, int count, int at) {
    UInt32 edc = 0;
    for (int i = from; i < from + count; ++i)
        edc = EdcTable()[(edc ^ sector[i]) & 0xFF] ^ (edc >> 8);
    for (int i = 0; i < 4; ++i)
        sector[at + i] = UInt8(edc >> (8 * i)); // least significant byte first
}

// Multiplication by the primitive element of GF(2^8) over x^8 + x^4 + x^3 + x^2 + 1,
// and the division that makes the two parity bytes of one code word.
struct GaloisTables {
    std::array<UInt8, 256> forward{}, backward{};
    GaloisTables() {
        for (int i = 0; i < 256; ++i) {
            int j = (i << 1) ^ (i & 0x80 ? 0x11D : 0);
            forward[i] = UInt8(j);
            backward[i ^ j] = UInt8(i);
        }
    }
};

const GaloisTables& Galois() {
    static const GaloisTables tables;
    return tables;
}

// One of the two product codes over the sector from its header on:
// `majors` code words of `minors` symbols each, taken `minorStep` bytes
// apart and wrapping around the span they cover.
void ComputeParity(UInt8* sector, int majors, int minors, int majorStep, int minorStep, int parityAt) {
    const GaloisTables& gf = Galois();
    const int span = majors * minors;
    UInt8* data = sector + kHeaderAt;
    UInt8* parity = sector + parityAt;
    for (int major = 0; major < majors; ++major) {
        int index = (major >> 1) * majorStep + (major & 1);
        UInt8 a = 0, b = 0;
        for (int minor = 0; minor < minors; ++minor) {
            UInt8 value = data[index];
            index += minorStep;
            if (index >= span) index -= span;
            a ^= value;
            b ^= value;
            a = gf.forward[a];
        }
        a = gf.backward[gf.forward[a] ^ b];
        parity[major] = a;
        parity[major + majors] = a ^ b;
    }
}

void PutEcc(UInt8* sector) {
    ComputeParity(sector, 86, 24, 2, 86, 2076);  // P: 172 bytes
    ComputeParity(sector, 52, 43, 86, 88, 2248); // Q: 104 bytes
}

UInt8 Bcd(int value) {
    return UInt8((value / 10) << 4 | value % 10);
}

void PutSyncAndHeader(UInt8* raw, UInt32 block, UInt8 mode) {
    std::memset(raw, 0, kMmcSimRawSectorSize);
    std::memset(raw + 1, 0xFF, 10);
    UInt8 msf[3];
    MmcSimPutMsf(msf, block);
    for (int i = 0; i < 3; ++i)
        raw[kHeaderAt + i] = Bcd(msf[i]);
    raw[kHeaderAt + 3] = mode;
}

void MakeMode1(const UInt8* data, UInt32 block, UInt8* raw) {
    PutSyncAndHeader(raw, block, 1);
    std::memcpy(raw + 16, data, 2048);
    PutEdc(raw, 0, 2064, 2064);
    PutEcc(raw);
}

// A mode 2 sector from its subheader and data (2056 bytes for form 1, or
// 2332 with the form in the subheader).
void MakeMode2(const UInt8* subheaderAndData, UInt32 size, UInt32 block, UInt8* raw) {
    PutSyncAndHeader(raw, block, 2);
    std::memcpy(raw + kSubheaderAt, subheaderAndData, size);
    if (raw[kSubheaderAt + 2] & kForm2Bit) {
        PutEdc(raw, kSubheaderAt, 2332, 2348);
        return;
    }
    PutEdc(raw, kSubheaderAt, 2056, 2072);
    // The header takes no part in a mode 2 sector's ECC.
    UInt8 header[4];
    std::memcpy(header, raw + kHeaderAt, 4);
    std::memset(raw + kHeaderAt, 0, 4);
    PutEcc(raw);
    std::memcpy(raw + kHeaderAt, header, 4);
}

} // namespace

bool MmcSimMakeRawSector(UInt8 blockType, const UInt8* written, UInt32 block, UInt8* raw) {
    switch (blockType) {
    case kMmcSimRaw2352:
        std::memcpy(raw, written, kMmcSimRawSectorSize);
        return true;
    case kMmcSimMode1:
        MakeMode1(written, block, raw);
        return true;
    case kMmcSimMode2Form1: {
        UInt8 form1[2056] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
        std::memcpy(form1 + 8, written, 2048);
        MakeMode2(form1, sizeof form1, block, raw);
        return true;
    }
    case kMmcSimMode2Form1Subheader:
        MakeMode2(written, 2056, block, raw);
        return true;
    case kMmcSimMode2Mixed:
        MakeMode2(written, 2332, block, raw);
        return true;
    default:
        return false;
    }
}

int MmcSimUserDataOffset(UInt8 blockType, const UInt8* written) {
    switch (blockType) {
    case kMmcSimMode1:
    case kMmcSimMode2Form1:
        return 0;
    case kMmcSimMode2Form1Subheader:
        return 8;
    case kMmcSimMode2Mixed:
        return written[2] & kForm2Bit ? -1 : 8;
    case kMmcSimRaw2352:
        if (written[15] == 1) return 16;
        if (written[15] == 2 && !(written[18] & kForm2Bit)) return 24;
        return -1;
    default:
        return -1;
    }
}
