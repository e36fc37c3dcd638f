// Helpers of the session tests and the session fuzz harness: a block reader
// over an image held in memory, and a tiny ISO 9660 volume put together
// record by record, so that a test can damage exactly the field it means to.
#pragma once

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/images/readers/CReader.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace sessiontest {

constexpr long kSector = 2048;

// Blocks of 2048 bytes out of a string; a block past the end fails with -39.
class MemoryReader : public CReader {
public:
    explicit MemoryReader(std::string image) : fImage(std::move(image)) {}

protected:
    void ReadPreferred(long block, long count, char* buffer) override {
        if (block < 0 || count < 0 || size_t(block + count) * kSector > fImage.size()) Fail(eofErr);
        std::memcpy(buffer, fImage.data() + size_t(block) * kSector, size_t(count) * kSector);
    }

private:
    std::string fImage;
};

inline void Both32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + size_t(i)] = char(v >> (8 * i));
        s[at + 7 - size_t(i)] = char(v >> (8 * i));
    }
}

inline void Both16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v);
    s[at + 1] = char(v >> 8);
    s[at + 2] = char(v >> 8);
    s[at + 3] = char(v);
}

// A directory record: 2020-01-02 03:04:05, volume sequence 1.
inline std::string Record(uint32_t extent, uint32_t length, uint8_t flags, const std::string& name,
                          const std::string& systemUse = std::string()) {
    size_t base = 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0);
    std::string r(base + systemUse.size(), '\0');
    r[0] = char(r.size());
    Both32(r, 2, extent);
    Both32(r, 10, length);
    const char date[7] = {120, 1, 2, 3, 4, 5, 0};
    std::memcpy(&r[18], date, 7);
    r[25] = char(flags);
    Both16(r, 28, 1);
    r[32] = char(name.size());
    std::memcpy(&r[33], name.data(), name.size());
    std::memcpy(&r[base], systemUse.data(), systemUse.size());
    return r;
}

inline std::string OwnRecord(uint32_t extent) { return Record(extent, kSector, 0x02, std::string(1, '\0')); }
inline std::string ParentRecord(uint32_t extent) { return Record(extent, kSector, 0x02, std::string(1, '\1')); }

inline void Put(std::string& image, long sector, long offset, const std::string& bytes) {
    size_t at = size_t(sector) * kSector + size_t(offset);
    if (image.size() < at + bytes.size()) image.resize(((at + bytes.size() + kSector - 1) / kSector) * kSector);
    image.replace(at, bytes.size(), bytes);
}

// A volume descriptor of the given type: identifier padded to 32 bytes,
// space size, root record, modification date as 16 digits.
inline std::string Descriptor(uint8_t type, const std::string& volumeId, uint32_t spaceSize, uint32_t rootExtent,
                              const std::string& date = "2020010203040500") {
    std::string d(kSector, '\0');
    d[0] = char(type);
    std::memcpy(&d[1], "CD001", 5);
    d[6] = 1;
    if (type == 255) return d;
    std::string id = volumeId;
    id.resize(32, ' ');
    std::memcpy(&d[40], id.data(), 32);
    Both32(d, 80, spaceSize);
    Both16(d, 128, kSector);
    std::string root = OwnRecord(rootExtent);
    std::memcpy(&d[156], root.data(), root.size());
    std::memcpy(&d[830], date.data(), 16);
    d[881] = 1;
    return d;
}

// 24 sectors: descriptors at 16 and 17, "A.TXT" (5 bytes) at sector 18 and
// the root directory at sector 19, which lists it. Room behind for more.
inline std::string TinyImage(const std::string& volumeId = "TINY", const std::string& date = "2020010203040500") {
    std::string image(24 * kSector, '\0');
    Put(image, 16, 0, Descriptor(1, volumeId, 24, 19, date));
    Put(image, 17, 0, Descriptor(255, "", 0, 0));
    Put(image, 18, 0, "hello");
    Put(image, 19, 0, OwnRecord(19) + ParentRecord(19) + Record(18, 5, 0, "A.TXT;1"));
    return image;
}

} // namespace sessiontest
