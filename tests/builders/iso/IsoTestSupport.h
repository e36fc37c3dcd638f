// Helpers of the ISO volume tests: a builder's volume in memory, and a few
// readers of what the tests look at (descriptors, path tables, directory
// records), written from the ISO 9660 layout independently of the program.
#pragma once

#include "src/builders/iso/CISOBuilder.h"
#include "src/images/sectors/CMemSectorizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace isotest {

inline std::string BuildToMemory(CISOBuilder& builder, short sectorSize = 2048) {
    builder.PrepareToBuild();
    long sectors = builder.GetNumSectors() + (builder.GetWritePregap() ? 150 : 0);
    std::string image(size_t(sectors) * size_t(sectorSize) + 2352, '\0');
    std::vector<char> buffer(16 * 2352);
    CMemSectorizer sectorizer(image.data(), buffer.data(), 16, sectorSize);
    if (builder.Build(&sectorizer) != 0) return {};
    image.resize(size_t(sectorizer.BytesOutput()));
    return image;
}

inline const unsigned char* Sector(const std::string& image, long n) {
    return reinterpret_cast<const unsigned char*>(image.data()) + n * 2048;
}

inline std::uint32_t LE32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint32_t BE32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}
inline unsigned LE16(const unsigned char* p) {
    return p[0] | p[1] << 8;
}
inline unsigned BE16(const unsigned char* p) {
    return unsigned(p[0]) << 8 | p[1];
}

// A both-endian 32-bit field whose two copies agree; ~0 when they do not.
inline std::uint32_t Both32(const unsigned char* p) {
    return LE32(p) == BE32(p + 4) ? LE32(p) : ~0u;
}

struct Record {
    std::uint32_t location = 0;
    std::uint32_t length = 0;
    unsigned flags = 0;
    std::string identifier;
    std::string systemUse;
};

// The records of the directory extent at sector, over length bytes.
inline std::vector<Record> ReadDirectory(const std::string& image, std::uint32_t sector,
                                         std::uint32_t length) {
    std::vector<Record> records;
    for (std::uint32_t offset = 0; offset < length;) {
        const unsigned char* r = Sector(image, sector) + offset;
        if (r[0] == 0) { // the rest of the sector is empty
            offset = (offset / 2048 + 1) * 2048;
            continue;
        }
        Record rec;
        rec.location = Both32(r + 2);
        rec.length = Both32(r + 10);
        rec.flags = r[25];
        rec.identifier.assign(reinterpret_cast<const char*>(r + 33), r[32]);
        unsigned use = 33 + r[32] + (r[32] % 2 == 0 ? 1 : 0);
        rec.systemUse.assign(reinterpret_cast<const char*>(r + use), r[0] - use);
        records.push_back(rec);
        offset += r[0];
    }
    return records;
}

} // namespace isotest
