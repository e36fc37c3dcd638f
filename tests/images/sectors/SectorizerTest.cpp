#include "SectorDecoder.h"

#include "files/Files.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/sectors/CMemSectorizer.h"
#include "src/images/sectors/UChangedFiles.h"
#include "support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/time.h>

using namespace sectortest;

namespace {

// A sectorizer over a small buffer that keeps every sector in a string.
struct MemOutput {
    explicit MemOutput(short size, long capacity = 4)
        : buffer(size_t(capacity) * 2352), out(64 * 2352, '\0'),
          sectorizer(out.data(), buffer.data(), capacity, size), sectorSize(size) {}
    long Sectors() const { return sectorizer.BytesOutput() / sectorSize; }
    std::string Sector(long i) const { return out.substr(size_t(i * sectorSize), size_t(sectorSize)); }
    const unsigned char* Raw(long i) const {
        return reinterpret_cast<const unsigned char*>(out.data()) + i * 2352;
    }

    std::vector<char> buffer;
    std::string out;
    CMemSectorizer sectorizer;
    long sectorSize;
};

std::string Pattern(size_t length, int seed) {
    std::string s(length, '\0');
    for (size_t i = 0; i < length; ++i)
        s[i] = char((i * 31 + seed) ^ (i >> 8));
    return s;
}

} // namespace

// A file of 2 sectors and a byte, in raw sectors: every field as an outside
// reader sees it, the last subheader only on the last sector, and the
// address running on from 00:02:74 to 00:03:00.
TEST(Sectorizer, RawSectorsCarrySyncHeaderSubheaderAndErrorCodes) {
    MemOutput m(2352, 2);
    m.sectorizer.SetHeaderTime(0, 2, 73);
    std::string file = Pattern(4097, 1);
    m.sectorizer.CopyPtr(file.data(), long(file.size()), 0);
    ASSERT_EQ(m.Sectors(), 3);
    const int expected[3][3] = {{0, 2, 73}, {0, 2, 74}, {0, 3, 0}};
    for (long i = 0; i < 3; ++i) {
        RawSector s = Decode(m.Raw(i));
        SCOPED_TRACE(i);
        EXPECT_TRUE(s.syncOK);
        EXPECT_EQ(s.minute, expected[i][0]);
        EXPECT_EQ(s.second, expected[i][1]);
        EXPECT_EQ(s.frame, expected[i][2]);
        EXPECT_EQ(s.mode, 2);
        EXPECT_EQ(s.subheader, i == 2 ? 0x00008900u : 0x00000800u);
        EXPECT_TRUE(s.subheaderCopiesMatch);
        EXPECT_TRUE(s.edcOK);
        EXPECT_TRUE(s.parityOK);
        std::string want = file.substr(size_t(i * 2048), 2048);
        want.resize(2048, '\0');
        EXPECT_EQ(s.data, want);
    }
    EXPECT_EQ(m.sectorizer.GetCurrentSector(), 3);
}

// The decoder itself must see a damaged sector.
TEST(Sectorizer, DecoderSeesDamage) {
    MemOutput m(2352, 1);
    std::string file = Pattern(2048, 2);
    m.sectorizer.CopyPtr(file.data(), 2048, 0);
    std::string raw = m.Sector(0);
    raw[500] ^= 1;
    RawSector s = Decode(reinterpret_cast<const unsigned char*>(raw.data()));
    EXPECT_FALSE(s.edcOK);
    EXPECT_FALSE(s.parityOK);
}

// Subheader placement and padding in the three sizes: a 1-byte file gives
// one sector; 4096 bytes give two and only the second is the last.
TEST(Sectorizer, ItemsEndOnSectorsWithTheLastSubheader) {
    struct Case {
        short size;
        size_t length;
        long sectors;
    } cases[] = {{2048, 1, 1}, {2056, 1, 1}, {2352, 1, 1}, {2048, 4096, 2}, {2056, 4096, 2}, {2352, 4096, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.length);
        MemOutput m(c.size);
        std::string file = Pattern(c.length, 3);
        m.sectorizer.CopyPtr(file.data(), long(file.size()), 0);
        ASSERT_EQ(m.Sectors(), c.sectors);
        long dataOffset = c.size == 2048 ? 0 : c.size == 2056 ? 8 : 24;
        std::string data;
        for (long i = 0; i < c.sectors; ++i) {
            std::string sector = m.Sector(i);
            data += sector.substr(size_t(dataOffset), 2048);
            if (c.size == 2048) continue;
            auto* sub = reinterpret_cast<const unsigned char*>(sector.data()) + (c.size == 2056 ? 0 : 16);
            EXPECT_EQ(Be32(sub), i == c.sectors - 1 ? 0x8900u : 0x800u);
            EXPECT_EQ(Be32(sub + 4), Be32(sub));
        }
        std::string want = file;
        want.resize(size_t(c.sectors) * 2048, '\0');
        EXPECT_EQ(data, want);
    }
}

TEST(Sectorizer, FileHeaderCountsInThePaddingOfItsFile) {
    MemOutput m(2048);
    std::string header(100, 'h'), file = Pattern(1948, 4);
    m.sectorizer.CopyFileHeader(header.data(), 100);
    m.sectorizer.CopyPtr(file.data(), 1948, 0);
    ASSERT_EQ(m.Sectors(), 1);
    EXPECT_EQ(m.Sector(0), header + file);
    m.sectorizer.CopyPtr(file.data(), 1, 0); // the header does not count twice
    EXPECT_EQ(m.Sectors(), 2);
}

// Records: one that would cross a sector starts the next sector; one copied
// with CopyToFillSector crosses it. The flush answers bytes with padding.
TEST(Sectorizer, RecordsAndFlushes) {
    MemOutput m(2048);
    std::string a(2000, 'a'), b(100, 'b');
    m.sectorizer.CopyTo(a.data(), 2000);
    m.sectorizer.CopyTo(b.data(), 100);
    EXPECT_EQ(m.Sectors(), 1);
    EXPECT_EQ(m.Sector(0), a + std::string(48, '\0'));
    EXPECT_EQ(m.sectorizer.GetByteCount(), 2148);
    EXPECT_EQ(m.sectorizer.FlushSector(1), 4096);
    EXPECT_EQ(m.Sector(1), b + std::string(1948, '\0'));
    EXPECT_EQ(m.sectorizer.FlushSector(1), 0); // nothing started: no sector
    EXPECT_EQ(m.Sectors(), 2);

    m.sectorizer.CopyToFillSector(a.data(), 2000);
    m.sectorizer.CopyToFillSector(b.data(), 100);
    m.sectorizer.FlushSector(1);
    ASSERT_EQ(m.Sectors(), 4);
    EXPECT_EQ(m.Sector(2) + m.Sector(3), a + b + std::string(1996, '\0'));
    EXPECT_EQ(m.sectorizer.GetBytePos(), Int64(4 * 2048));
}

// With 512-byte input blocks, items pack back to back and the buffer goes
// out when full or flushed.
TEST(Sectorizer, SmallInputBlocksPackItems) {
    MemOutput m(2048, 1);
    m.sectorizer.SetInputBlocksize(512);
    std::string x = Pattern(700, 5), y = Pattern(10, 6);
    m.sectorizer.CopyPtr(x.data(), 700, 0);
    m.sectorizer.CopyPtr(y.data(), 10, 0);
    EXPECT_EQ(m.Sectors(), 0);
    m.sectorizer.WriteNullBlocks(1, 0);
    m.sectorizer.FlushBuffer();
    ASSERT_EQ(m.Sectors(), 1);
    std::string want =
        x + std::string(1024 - 700, '\0') + y + std::string(502, '\0') + std::string(512, '\0');
    EXPECT_EQ(m.Sector(0), want);
}

TEST(Sectorizer, ScramblingOnlyForRawSectors) {
    std::string file = Pattern(3000, 7);
    MemOutput plain(2352), scrambled(2352), small(2048);
    scrambled.sectorizer.SetScrambling(1);
    small.sectorizer.SetScrambling(1);
    plain.sectorizer.CopyPtr(file.data(), 3000, 0);
    scrambled.sectorizer.CopyPtr(file.data(), 3000, 0);
    small.sectorizer.CopyPtr(file.data(), 3000, 0);
    ASSERT_EQ(scrambled.Sectors(), 2);
    EXPECT_EQ(small.Sector(0), file.substr(0, 2048));
    for (long i = 0; i < 2; ++i) {
        std::string a = plain.Sector(i), b = scrambled.Sector(i);
        EXPECT_EQ(a.substr(0, 12), b.substr(0, 12));
        EXPECT_NE(a, b);
        // The scrambler is the sequence from a register preset to 1: the
        // first byte after the sync flips bit 0.
        EXPECT_EQ(char(a[12] ^ 0x01), b[12]);
    }
}

TEST(Sectorizer, MarkersRefuseAConflictingValue) {
    MemOutput m(2048);
    m.sectorizer.SetMarker(2, 40);
    m.sectorizer.SetMarker(2, 40);
    EXPECT_EQ(m.sectorizer.GetMarker(2), 40);
    try {
        m.sectorizer.SetMarker(2, 41);
        FAIL();
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -50);
    }
    m.sectorizer.ResetMarkers();
    m.sectorizer.SetMarker(2, 41);
}

// Real-time files are whole raw sectors: the sectorizer gives them their
// addresses (mode 2) and leaves the rest as it came.
TEST(Sectorizer, RealTimeSectorsKeepTheirContent) {
    MemOutput m(2352, 2);
    std::string sectors = Pattern(3 * 2352, 8);
    m.sectorizer.SetHeaderTime(1, 0, 0);
    m.sectorizer.CopyPtr(sectors.data(), long(sectors.size()), 1);
    ASSERT_EQ(m.Sectors(), 3);
    for (long i = 0; i < 3; ++i) {
        std::string got = m.Sector(i), want = sectors.substr(size_t(i * 2352), 2352);
        EXPECT_EQ(got.substr(16), want.substr(16));
        EXPECT_EQ(FromBCD(got[12]), 1);
        EXPECT_EQ(FromBCD(got[14]), i);
        EXPECT_EQ(got[15], 2);
    }
}

class SectorizerFileTest : public ScratchFolderTest {
protected:
    SectorizerFileTest() : ScratchFolderTest("sectorizer") {}
};

TEST_F(SectorizerFileTest, DataForkOfLengthZeroCopiesTheWholeFork) {
    std::string content = Pattern(5000, 9);
    WriteFile("f", content);
    FSSpec spec = TFSSpec(Path("f").c_str()).GetFSSpec();
    MemOutput m(2048);
    m.sectorizer.CopyDataFork(&spec, 0, 0);
    ASSERT_EQ(m.Sectors(), 3);
    EXPECT_EQ(m.out.substr(0, 5000), content);
    EXPECT_EQ(m.out.substr(5000, 3 * 2048 - 5000), std::string(3 * 2048 - 5000, '\0'));
}

namespace {

// Does something to a file once its first sector has gone out, that is while
// the file is being read.
class MidReadSectorizer : public CMemSectorizer {
public:
    MidReadSectorizer(char* buffer, std::function<void()> midRead)
        : CMemSectorizer(nullptr, buffer, 1, 2048), fMidRead(std::move(midRead)) {}

protected:
    void OutputSectors(char* data, long count) override {
        if (fMidRead) std::exchange(fMidRead, nullptr)();
        CMemSectorizer::OutputSectors(data, count);
    }

private:
    std::function<void()> fMidRead;
};

} // namespace

// The layout fixed the length before the read: a file that changes while it
// is read is named afterwards, one left alone is not.
TEST_F(SectorizerFileTest, AFileThatChangesWhileItIsReadIsNoted) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        bool noted;
    };
    const Case cases[] = {
        {"left alone", [](const std::string&) {}, false},
        {"grown", [](const std::string& path) { std::ofstream(path, std::ios::app) << "more"; }, true},
        {"rewritten", [](const std::string& path) { std::ofstream(path, std::ios::trunc) << Pattern(10240, 5); }, true},
        {"deleted", [](const std::string& path) { std::remove(path.c_str()); }, true},
        // Another file of the same length put in its place, with an older
        // date kept from where it came from, as an unpacked archive has.
        {"replaced",
         [](const std::string& path) {
             std::ofstream(path + ".new") << Pattern(10240, 6);
             const timeval dates[2] = {{1000000000, 0}, {1000000000, 0}};
             ASSERT_EQ(utimes((path + ".new").c_str(), dates), 0);
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         true},
    };
    UChangedFiles::Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("f", Pattern(10240, 4));
        const std::string path = Path("f");
        FSSpec spec = TFSSpec(path.c_str()).GetFSSpec();
        std::vector<char> buffer(2352);
        MidReadSectorizer sectorizer(buffer.data(), [&] { c.change(path); });
        sectorizer.CopyDataFork(&spec, Int64(10240), 0);
        std::vector<TFSSpec> noted = UChangedFiles::Take();
        ASSERT_EQ(noted.size(), c.noted ? 1u : 0u);
        if (c.noted) {
            EXPECT_EQ(noted[0].GetPosixPath(), path);
        }
    }
}
