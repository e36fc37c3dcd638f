// Readers of plain image files: 2048-, 2056- and 2352-byte sectors, raw
// Mode 1 detection with and without scrambling, segmented files, block
// sizes, pregaps and 512-byte sectors.
#include "tests/images/udif/ImageTestSupport.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "src/contents/ScrambleBlock.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CSegmentedFile.h"
#include "src/images/readers/C2352FileReader.h"
#include "src/images/readers/C2352Mode1Reader.h"
#include "src/images/readers/CCompressedImageReader.h"
#include "src/images/readers/CXAFileReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <typeinfo>

namespace {

// Valid blocks are 0 to 4. The tests rely on this when a pregap of 2 makes blocks 1 and 2 land on
// the last two, and when a read of 2 blocks from block 4 runs past the end.
constexpr long kBlocks = 5;
// The sync pattern that opens a raw CD sector: a zero, ten 0xFF bytes and a zero.
const uint8_t kSync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};

// User data of block b: a pattern unique to the block.
std::vector<uint8_t> UserData(long block) {
    // Images and expected bytes are generated by separate calls, so the pattern must depend on the
    // block number alone. Blocks 0 to 4 use the seeds 11 to 15, and a reader that returns the
    // wrong block is noticed.
    return Noise(2048, uint32_t(block + 11));
}

// A sector of the given size around block b's user data: 2056 adds an
// 8-byte subheader; 2352 adds sync, header and (Mode 2) subheader.
std::vector<uint8_t> Sector(long block, long size, int mode) {
    const std::vector<uint8_t> user = UserData(block);
    // Zero filling leaves what follows the user data empty: in a Mode 1 sector that is 2352 - 16 -
    // 2048 = 288 bytes, so no error correction codes are present.
    std::vector<uint8_t> sector(size_t(size), 0);
    size_t at = 0;
    if (size == 2352) {
        std::memcpy(sector.data(), kSync, 12);
        // Minute 0, second 2, frame b: the address of block b on a disc, whose block 0 lies at
        // second 2. Frames 0 to 4 are the same number in BCD as in binary.
        sector[13] = 0x02;
        sector[14] = uint8_t(block);
        sector[15] = uint8_t(mode);
        at = 16;
    }
    // After this step the user data starts at 0 for 2048, 8 for 2056, 16 for raw Mode 1 and 24 for
    // raw Mode 2, the offsets that the block size test expects.
    if (size == 2056 || (size == 2352 && mode == 2))
        for (int i = 0; i < 8; ++i)
            sector[at++] = uint8_t(0x20 + i);
    std::memcpy(sector.data() + at, user.data(), std::min(user.size(), sector.size() - at));
    return sector;
}

class ImageReaderTest : public ImageTest {
protected:
    // An image of kBlocks sectors; scrambled sectors go through the
    // program's scrambler, whose own tests check it against ECMA-130.
    void MakeImage(const std::string& name, long size, int mode, bool scrambled = false) {
        std::vector<uint8_t> bytes;
        for (long b = 0; b < kBlocks; ++b) {
            std::vector<uint8_t> sector = Sector(b, size, mode);
            // Scrambling works in place on one sector at a time and is asked for only with
            // 2352-byte sectors.
            if (scrambled) ScrambleBlock(reinterpret_cast<char*>(sector.data()));
            bytes.insert(bytes.end(), sector.begin(), sector.end());
        }
        WriteBytes(name, bytes);
    }

    // A reader is given only the bare pointer, so the tests declare the file before the reader,
    // which is then destroyed first.
    std::unique_ptr<CBigFile> Open(const std::string& name) {
        auto file = std::make_unique<CBigFile>(Spec(name), true);
        file->OpenFork(fsRdPerm, false);
        return file;
    }

    static std::vector<uint8_t> Read(CReader& reader, long block, long count) {
        // The buffer is sized by the reader's present block size, so SetBlocksize has to come
        // before this call. The 0xEE filling makes bytes that the reader leaves unwritten show up
        // in the comparison.
        std::vector<uint8_t> out(size_t(count * reader.GetBlocksize()), 0xEE);
        reader.ReadBlocks(block, count, reinterpret_cast<char*>(out.data()));
        return out;
    }

    // The sectors as stored before scrambling. With size 2048 this is the bare user data, which is
    // what a reader of raw sectors must deliver at that block size.
    static std::vector<uint8_t> Expected(long first, long count, long size, int mode) {
        std::vector<uint8_t> out;
        for (long b = first; b < first + count; ++b) {
            std::vector<uint8_t> s = Sector(b, size, mode);
            out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }
};

TEST_F(ImageReaderTest, ChoiceOfReaderByContentsThenSectorSize) {
    MakeImage("plain.iso", 2048, 1);
    MakeImage("xa.img", 2056, 2);
    MakeImage("mode2.raw", 2352, 2);
    MakeImage("mode1.raw", 2352, 1);
    MakeImage("mode1-scrambled.raw", 2352, 1, true);
    std::vector<uint8_t> cut = Expected(0, 1, 2352, 1);
    // One byte short of a sector, 2351 in all, though the sync word and header are intact.
    cut.pop_back();
    WriteBytes("short.raw", cut);
    struct Case {
        const char* file;
        short sectorSize;
        const std::type_info& reader;
    } cases[] = {
        {"plain.iso", 2048, typeid(CImageFileReader)},
        {"xa.img", 2056, typeid(CXAFileReader)},
        {"mode2.raw", 2352, typeid(C2352FileReader)},
        // Raw Mode 1 is found whatever size the caller names.
        {"mode1.raw", 2352, typeid(C2352Mode1Reader)},
        {"mode1.raw", 2048, typeid(C2352Mode1Reader)},
        // Scrambling keeps the sync word: the header tells.
        {"mode1-scrambled.raw", 2048, typeid(C2352Mode1Reader)},
        // Not a whole number of raw sectors: never raw Mode 1.
        {"short.raw", 2048, typeid(CImageFileReader)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto file = Open(c.file);
        std::unique_ptr<CReader> reader(CReader::CreateFileReader(file.get(), c.sectorSize));
        EXPECT_EQ(typeid(*reader), c.reader);
        // The Mode 1 reader delivers 2048-byte blocks without being told to, from scrambled and
        // unscrambled sectors alike.
        if (c.reader == typeid(C2352Mode1Reader)) {
            EXPECT_TRUE(Read(*reader, 1, 2) == Expected(1, 2, 2048, 1));
        }
    }
    auto file = Open("plain.iso");
    // A sector size that has no reader is refused by an exception, so the delete is not reached.
    EXPECT_EQ(CodeOf([&] { delete CReader::CreateFileReader(file.get(), 2340); }), paramErr);
    // Constructed directly, the Mode 1 reader checks the contents itself and refuses a file of
    // plain 2048-byte sectors.
    EXPECT_EQ(CodeOf([&] { C2352Mode1Reader reader(file.get()); }), paramErr);
}

TEST_F(ImageReaderTest, EveryReaderGivesTheBlockSizesItSupports) {
    struct Case {
        long sectorSize;
        int mode;
        bool scrambled;
        long blockSize;
        // Where the delivered bytes start in the stored sector.
        long from;
    } cases[] = {
        {2048, 1, false, 2048, 0},  {2056, 2, false, 2056, 0},  {2056, 2, false, 2048, 8},
        {2352, 2, false, 2352, 0},  {2352, 2, false, 2056, 16}, {2352, 2, false, 2048, 24},
        {2352, 2, true, 2048, 24},  {2352, 2, true, 2056, 16},  {2352, 1, false, 2048, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sectorSize) + " mode " + std::to_string(c.mode) +
                     (c.scrambled ? " scrambled" : "") + " as " + std::to_string(c.blockSize));
        MakeImage("image", c.sectorSize, c.mode, c.scrambled);
        auto file = Open("image");
        std::unique_ptr<CReader> reader(CReader::CreateFileReader(file.get(), short(c.sectorSize)));
        // The expected bytes are cut from unscrambled sectors, so a reader told of scrambling has
        // to undo it before it takes its part.
        reader->SetIsScrambled(c.scrambled);
        reader->SetBlocksize(c.blockSize);
        std::vector<uint8_t> got = Read(*reader, 1, 3);
        std::vector<uint8_t> want;
        for (long b = 1; b < 4; ++b) {
            std::vector<uint8_t> s = Sector(b, c.sectorSize, c.mode);
            // The part is cut from the stored sector at c.from: a raw Mode 2 sector read as 2056
            // starts at 16 and keeps the subheader, while read as 2048 it starts at 24 and drops
            // it.
            want.insert(want.end(), s.begin() + c.from, s.begin() + c.from + c.blockSize);
        }
        EXPECT_TRUE(got == want);
        if (c.blockSize != 2048) continue;
        // A quarter sector comes through the reader's own work buffer.
        char quarter[512];
        // Quarter 4 * 2 + 3 = 11 is the last quarter of block 2. The expected bytes begin at block
        // 1, so it lies 2048 + 3 * 512 = 2048 + 1536 bytes into them.
        reader->Read512(4 * 2 + 3, quarter);
        EXPECT_EQ(std::memcmp(quarter, want.data() + 2048 + 1536, 512), 0);
    }
}

TEST_F(ImageReaderTest, UnsupportedBlockSizesPregapsAndQuarterSectors) {
    MakeImage("plain.iso", 2048, 1);
    MakeImage("xa.img", 2056, 2);
    auto plain = Open("plain.iso");
    auto xa = Open("xa.img");
    CImageFileReader reader(plain.get());
    CXAFileReader xaReader(xa.get());
    EXPECT_EQ(CodeOf([&] { reader.SetBlocksize(2056); }), paramErr);
    EXPECT_EQ(CodeOf([&] { xaReader.SetBlocksize(2352); }), paramErr);
    // A refused size must leave the former one in force.
    EXPECT_EQ(reader.GetBlocksize(), 2048);

    // The pregap is added to the block asked for: block 1 becomes stored block 3.
    reader.SetPregap(2);
    EXPECT_TRUE(Read(reader, 1, 2) == Expected(3, 2, 2048, 1));
    // Without the reset, quarter 4 * 3 + 2 = 14 would not be found in stored block 3, at byte 2 *
    // 512 = 1024 of it.
    reader.SetPregap(0);
    char quarter[512];
    reader.Read512(4 * 3 + 2, quarter);
    EXPECT_EQ(std::memcmp(quarter, UserData(3).data() + 1024, 512), 0);

    // Block 4 exists and block 5 does not. A reader of plain files fails here, where the
    // compressed image reader fills up with zeros.
    EXPECT_NE(CodeOf([&] { Read(reader, kBlocks - 1, 2); }), 0) << "reading past the end fails";
}

TEST_F(ImageReaderTest, SegmentedImagesReadAcrossTheirSegments) {
    std::vector<uint8_t> image = Expected(0, kBlocks, 2048, 1);
    // Segments of a series are split wherever the writer split them; here
    // inside block 2.
    WriteBytes("disc.001", std::vector<uint8_t>(image.begin(), image.begin() + 5000));
    // Block 2 begins at 4096, so the cut at 5000 leaves 904 of its bytes in the first segment. The
    // other 5240 bytes of the image go into the second.
    WriteBytes("disc.002", std::vector<uint8_t>(image.begin() + 5000, image.end()));
    // Only the first segment is named; the file finds the next one by itself, and its length is
    // the sum of both, 10240 bytes.
    CSegmentedFile file(Spec("disc.001"));
    file.Open(fsRdPerm);
    ASSERT_EQ(file.GetLength(), Int64(image.size()));
    std::unique_ptr<CReader> reader(CReader::CreateFileReader(&file, 2048));
    EXPECT_TRUE(Read(*reader, 0, kBlocks) == image);
}

} // namespace
