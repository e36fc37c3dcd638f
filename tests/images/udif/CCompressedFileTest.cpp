// UDIF images as the public readers see them: dmg2img expands them back to
// the plain image, 7-Zip tests them, Python's plistlib reads their XML; and
// the trailer, chunk tables and partition list field by field.
#include "ImageDecryptor.h"
#include "ImageTestSupport.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "src/images/formats/CCompressedFile.h"
#include "src/images/checksums/UHDIChecksum.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The helpers chain together: WriteImage builds an image, ExpectReadersAgree has outside tools
// expand it and compares the result with Padded of the input, then checks that the chunk tables in
// the XML and in the resource fork are the same. Both table helpers print the same line format, so
// any difference shows up as a plain string mismatch.
class CCompressedFileTest : public ImageTest {
protected:
    // Writes bytes as an image in pieces of the given size.
    void WriteImage(const std::string& name, unsigned long type, const std::vector<uint8_t>& bytes,
                    const char* passPhrase = nullptr, size_t piece = 100003) {
        // Without a pass phrase the image comes out unencrypted, which dmg2img and the script in
        // TablesFromXML need in order to read it directly.
        CCompressedFile file(Spec(name), type, passPhrase);
        file.CreateNew('ddsk', 'devi');
        file.OpenFork(fsRdWrPerm, false);
        // The default piece of 100003 bytes is 195 blocks of 512 plus 163 bytes, so writes keep
        // ending in the middle of a block and the class has to carry the rest over to the next
        // write.
        for (size_t at = 0; at < bytes.size(); at += piece) {
            long n = long(std::min(piece, bytes.size() - at));
            // The position must be the current mark, since this class refuses a write anywhere
            // else; see WritesGoStrictlyInOrder.
            file.Write(const_cast<uint8_t*>(bytes.data() + at), n, file.GetMark());
        }
        // Before the close the length is still the number of bytes written; the padding to 2048 is
        // expected in the finished image only.
        EXPECT_EQ(file.GetLength(), Int64(bytes.size()));
        file.Close();
    }

    // The plain image as a reader expands it: padded to 2048 bytes.
    std::vector<uint8_t> Padded(std::vector<uint8_t> bytes) {
        // Rounds up to whole 2048-byte sectors: 100 bytes become 2048, while 2048 bytes and an
        // empty vector keep their length.
        bytes.resize((bytes.size() + 2047) / 2048 * 2048, 0);
        return bytes;
    }

    // Each 'blkx' as "id name size crc" lines, from the resource fork copy.
    std::string TablesFromResourceFork(UDIFImage& image) {
        CMemResource fork(reinterpret_cast<char*>(image.resources.data()), long(image.resources.size()),
                          long(image.resources.size()));
        std::string lines;
        short count = 0;
        // A failed count gives "none", which no line of the XML listing can equal, so the
        // comparison in ExpectReadersAgree fails instead of matching two empty strings.
        if (fork.CountResources('blkx', &count)) return "none";
        // Resource indexes start at 1, not 0.
        for (short i = 1; i <= count; ++i) {
            char* data = nullptr;
            short id = 0, attributes = 0;
            unsigned long type = 0;
            unsigned char name[256];
            long size = 0;
            fork.GetIndResource('blkx', i, &data);
            fork.GetResInfo(data, &id, &type, name);
            fork.GetResAttrs(data, &attributes);
            fork.GetResourceSize(data, &size);
            // This must be the same CRC-32 that zlib.crc32 computes in the script, as the two
            // numbers are compared as text.
            HDIChecksumStruct crc;
            UHDIChecksum::Init(crc, kHDIChecksumCRC32);
            UHDIChecksum::Update(crc, data, size);
            UHDIChecksum::Finalize(crc);
            char line[400];
            // The name is a Pascal string with its length in the first byte, hence the precision
            // argument and name + 1. Fields and separators must stay in step with the print call
            // in tables.py; the attributes take the 0x%04X form because the XML holds them as a
            // string.
            std::snprintf(line, sizeof line, "%d|%.*s|%ld|%u|0x%04X\n", id, name[0], name + 1, size,
                          ReadBE32(crc.data), attributes);
            lines += line;
        }
        return lines;
    }

    // The same lines from the XML copy, read by plistlib; every table's
    // data must begin with 'mish'.
    std::string TablesFromXML(const std::string& name) {
        // The script finds the XML through the trailer in the last 512 bytes of the file, by the
        // offset at 216 and the length at 224. A failed assert makes Python exit with a nonzero
        // status, which the check on Run reports.
        WriteFile("tables.py",
                  "import plistlib, sys, zlib\n"
                  "data = open(sys.argv[1], 'rb').read()\n"
                  "koly = data[-512:]\n"
                  "assert koly[:4] == b'koly'\n"
                  "off = int.from_bytes(koly[216:224], 'big'); n = int.from_bytes(koly[224:232], 'big')\n"
                  "fork = plistlib.loads(data[off:off + n])['resource-fork']\n"
                  "assert len(fork['plst']) == 1 and fork['plst'][0]['ID'] == '0'\n"
                  "for e in fork['blkx']:\n"
                  "    assert e['Data'][:4] == b'mish', 'not a chunk table'\n"
                  "    print('%s|%s|%d|%u|%s' % (e['ID'], e['Name'], len(e['Data']), zlib.crc32(e['Data']),"
                  " e['Attributes']))\n");
        std::string out;
        EXPECT_EQ(Run("python3 tables.py " + name, &out), 0) << out;
        return out;
    }

    // 7-Zip also opens the volume inside a partition it knows; a made-up
    // volume skips that.
    void ExpectReadersAgree(const std::string& name, const std::vector<uint8_t>& plain, bool test7z = true) {
        WriteBytes("plain.raw", Padded(plain));
        std::string out;
        // Without the expanded file there is nothing to compare, so a failure here leaves the
        // helper. Later steps only record their failures, so that one run shows what each reader
        // says.
        ASSERT_EQ(Run("dmg2img " + name + " expanded.raw", &out), 0) << out;
        EXPECT_EQ(Run("cmp plain.raw expanded.raw", &out), 0) << out;
        if (test7z) {
            EXPECT_EQ(Run("7z t " + name, &out), 0) << out;
        }
        UDIFImage image(ReadBytes(name));
        EXPECT_EQ(TablesFromXML(name), TablesFromResourceFork(image));
    }
};

// A disc image with text, an empty stretch, noise and a repeated pattern;
// its length is no multiple of 2048.
std::vector<uint8_t> MixedImage() {
    std::vector<uint8_t> bytes;
    const char* line = "Kavor writes disc images sector by sector. ";
    // Adds whole lines of 43 bytes until the limit is passed: 6977 lines, 300011 bytes. With the
    // parts below the image has 1301012 bytes, which pad to 1302528, or 2544 blocks of 512.
    while (bytes.size() < 300000)
        bytes.insert(bytes.end(), line, line + std::strlen(line));
    // These zeros are the stretch that TrailerAndTablesFieldByField expects to find as a single
    // zero run.
    bytes.insert(bytes.end(), 600000, 0);
    std::vector<uint8_t> noise = Noise(300000, 5);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    for (int i = 0; i < 100000; ++i)
        bytes.push_back(uint8_t(i % 251));
    bytes.resize(bytes.size() + 1001, 0x42);
    return bytes;
}

TEST_F(CCompressedFileTest, PublicReadersExpandZlibAndADCImages) {
    const std::vector<uint8_t> plain = MixedImage();
    for (unsigned long type : {static_cast<unsigned long>(kUDIFRunZlib), static_cast<unsigned long>(kUDIFRunADC)}) {
        SCOPED_TRACE(type == kUDIFRunZlib ? "zlib" : "ADC");
        WriteImage("c.dmg", type, plain);
        ExpectReadersAgree("c.dmg", plain);
        UDIFImage image(ReadBytes("c.dmg"));
        // Half of the image is 650506 bytes. The zeros need no stored data and the noise hardly
        // shrinks from its 300000 bytes, so the text and the pattern have to compress for this to
        // hold.
        EXPECT_LT(image.U64(32), plain.size() / 2) << "compressed";
        std::remove(Path("c.dmg").c_str());
    }
}

// Checks the file from the outside in: the trailer, then the partition list, then the one chunk
// table with its runs. The offsets must join without gaps: chunk data from 0, the XML, the
// resource fork copy, and the 512-byte trailer at the very end.
TEST_F(CCompressedFileTest, TrailerAndTablesFieldByField) {
    const std::vector<uint8_t> plain = MixedImage();
    WriteImage("c.dmg", kUDIFRunZlib, plain);
    UDIFImage image(ReadBytes("c.dmg"));
    const std::vector<uint8_t> padded = Padded(plain);
    ASSERT_NE(image.trailer, nullptr);
    EXPECT_EQ(image.U32(0), UInt32('koly'));
    EXPECT_EQ(image.U32(4), 4u);
    EXPECT_EQ(image.U32(8), 512u);
    EXPECT_EQ(image.U32(12), 1u);
    EXPECT_EQ(image.U64(24), 0u) << "chunk data from offset 0";
    EXPECT_EQ(image.U32(56), 1u);
    EXPECT_EQ(image.U32(60), 1u);
    EXPECT_EQ(image.U32(488), 2u) << "no driver descriptor map";
    EXPECT_EQ(image.U64(492), padded.size() / 512);
    const uint64_t dataLength = image.U64(32), xmlOffset = image.U64(216), xmlLength = image.U64(224);
    EXPECT_EQ(xmlOffset, dataLength);
    EXPECT_EQ(image.U64(40), xmlOffset + xmlLength);
    EXPECT_EQ(image.U64(40) + image.U64(48) + 512, image.file.size());

    // The data checksum covers the stored chunk bytes.
    HDIChecksumStruct crc;
    UHDIChecksum::Init(crc, kHDIChecksumCRC32);
    UHDIChecksum::Update(crc, image.file.data(), dataLength);
    UHDIChecksum::Finalize(crc);
    EXPECT_EQ(image.U32(80), 2u);
    EXPECT_EQ(image.U32(84), 32u);
    EXPECT_EQ(image.U32(88), ReadBE32(crc.data));

    CMemResource fork(reinterpret_cast<char*>(image.resources.data()), long(image.resources.size()),
                      long(image.resources.size()));
    char* list = nullptr;
    long size = 0;
    short attributes = 0;
    ASSERT_EQ(fork.GetResource('plst', 0, &list), noErr);
    fork.GetResourceSize(list, &size);
    fork.GetResAttrs(list, &attributes);
    EXPECT_EQ(size, 520 + 512 * 2);
    EXPECT_EQ(attributes, 0x50);
    EXPECT_EQ(ReadBE16(list + 2), 512);
    EXPECT_EQ(ReadBE32(list + 4), padded.size() / 512);
    EXPECT_EQ(ReadBE16(list + 512), 0x0201);
    EXPECT_EQ(ReadBE16(list + 518), 1);
    // The entry at 520 has the layout that PartitionedImage writes: block count at 12, name at 16,
    // type at 48. A disc without a partition map gets one made-up entry for the whole image.
    EXPECT_EQ(std::string(list + 520 + 16), "Single Volume");
    EXPECT_EQ(std::string(list + 520 + 48), "Apple_XXX");
    EXPECT_EQ(ReadBE32(list + 520 + 12), padded.size() / 512);

    char* table = nullptr;
    unsigned char name[256];
    ASSERT_EQ(fork.GetResource('blkx', 0, &table), noErr);
    fork.GetResInfo(table, nullptr, nullptr, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Single Volume (Apple_XXX : 0)");
    fork.GetResourceSize(table, &size);
    // The count includes the terminator. A table is a header of 204 bytes and 40 bytes for each
    // run, so 3 runs would make 324 bytes.
    const uint32_t runs = ReadBE32(table + 200);
    EXPECT_EQ(size, long(204 + 40 * runs));
    EXPECT_EQ(ReadBE32(table), UInt32('mish'));
    EXPECT_EQ(ReadBE64(table + 16), padded.size() / 512);
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ(ReadBE32(table + 40 + 4 * m), 0u) << "markers are cleared";
    // The table checksum covers the padded image.
    UHDIChecksum::Init(crc, kHDIChecksumCRC32);
    UHDIChecksum::Update(crc, padded.data(), padded.size());
    UHDIChecksum::Finalize(crc);
    EXPECT_EQ(ReadBE32(table + 72), ReadBE32(crc.data));

    // Runs cover the image in order; zlib chunks stay within 256 KB and save
    // at least 1 %; the empty stretch is one merged zero run.
    uint64_t next = 0;
    int zeroRuns = 0;
    // Stops before the last run, the terminator, which is checked by itself after the loop.
    for (uint32_t i = 0; i + 1 < runs; ++i) {
        const char* run = table + 204 + 40 * i;
        const uint32_t type = ReadBE32(run);
        EXPECT_EQ(ReadBE64(run + 8), next);
        next += ReadBE64(run + 16);
        if (type == kUDIFRunZlib) {
            EXPECT_LE(ReadBE64(run + 16), 512u);
            // The stored length is at offset 32 of the run. A full chunk of 512 blocks is 262144
            // bytes, so it may take at most 259522 bytes; a chunk that saves less must not be a
            // zlib run.
            EXPECT_LE(ReadBE64(run + 40 - 8), ReadBE64(run + 16) * 512 * 99 / 100);
        }
        if (type == kUDIFRunZero) {
            ++zeroRuns;
            EXPECT_EQ(ReadBE64(run + 32), 0u);
        }
    }
    // The runs have to end at the padded length, so the zeros added at the end are covered as
    // well.
    EXPECT_EQ(next, padded.size() / 512);
    EXPECT_EQ(zeroRuns, 1);
    EXPECT_EQ(ReadBE32(table + 204 + 40 * (runs - 1)), kUDIFRunTerminator);
}

// Two extremes: 100 MiB of zeros must leave the data fork empty, and noise that ADC can't shrink
// must be stored at exactly its own size. In both cases neighbouring runs of the same type have to
// merge.
TEST_F(CCompressedFileTest, EmptyImagesStoreNothingAndNoiseIsStoredRaw) {
    {
        CCompressedFile file(Spec("zero.dmg"), kUDIFRunZlib, nullptr);
        file.CreateNew('ddsk', 'devi');
        file.OpenFork(fsRdWrPerm, false);
        std::vector<uint8_t> mib(1 << 20, 0);
        for (int i = 0; i < 100; ++i)
            file.WriteSome(mib.data(), long(mib.size()));
        file.Close();
    }
    UDIFImage zero(ReadBytes("zero.dmg"));
    EXPECT_EQ(zero.U64(32), 0u) << "the data fork is empty";
    EXPECT_EQ(zero.U64(492), 100u * 2048);
    // The bound fails if zero runs are not merged: one run for each 256 KB would be 400 runs of 40
    // bytes, 16000 bytes in a single copy of the table.
    EXPECT_LT(zero.file.size(), 8000u);

    const std::vector<uint8_t> noise = Noise(1 << 20, 11);
    WriteImage("noise.dmg", kUDIFRunADC, noise);
    UDIFImage raw(ReadBytes("noise.dmg"));
    // 1 MiB is already a multiple of 2048, so no padding is added and the two sizes match exactly.
    EXPECT_EQ(raw.U64(32), noise.size());
    CMemResource fork(reinterpret_cast<char*>(raw.resources.data()), long(raw.resources.size()),
                      long(raw.resources.size()));
    char* table = nullptr;
    ASSERT_EQ(fork.GetResource('blkx', 0, &table), noErr);
    ASSERT_EQ(ReadBE32(table + 200), 2u) << "one merged raw run and the terminator";
    EXPECT_EQ(ReadBE32(table + 204), kUDIFRunRaw);
    EXPECT_EQ(ReadBE64(table + 204 + 32), noise.size());
    ExpectReadersAgree("noise.dmg", noise);
}

TEST_F(CCompressedFileTest, WritesGoStrictlyInOrder) {
    CCompressedFile file(Spec("order.dmg"), kUDIFRunZlib, nullptr);
    file.CreateNew('ddsk', 'devi');
    file.OpenFork(fsRdWrPerm, false);
    char bytes[100] = {1};
    file.Write(bytes, 100, Int64(0));
    // The mark is now at 100, so going back is refused, and so are changing the length and
    // reading. CodeOf gives the error code of the call, or 0 if nothing was thrown.
    EXPECT_EQ(CodeOf([&] { file.Write(bytes, 10, Int64(0)); }), paramErr);
    EXPECT_EQ(CodeOf([&] { file.SetMark(Int64(5)); }), paramErr);
    EXPECT_EQ(CodeOf([&] { file.SetLength(Int64(5)); }), paramErr);
    EXPECT_EQ(CodeOf([&] { file.Read(bytes, 10, Int64(0)); }), paramErr);
    // Setting the mark to where it already stands is allowed.
    file.SetMark(Int64(100));
    EXPECT_TRUE(file.IsOpenEncoded());
    file.Close();
    EXPECT_EQ(UDIFImage(ReadBytes("order.dmg")).U64(492), 4u) << "100 bytes padded to 2048";
}

// A disc with a driver descriptor map and an Apple partition map of the
// given entries (name, type, start, blocks), in 512-byte blocks.
std::vector<uint8_t> PartitionedImage(const std::vector<std::tuple<std::string, std::string, uint32_t, uint32_t>>&
                                          entries,
                                      size_t blocks) {
    // The zero fill also ends the names and types copied in below, which are written without a
    // terminator. The image needs more blocks than there are entries, as block 0 is taken as well.
    std::vector<uint8_t> image(blocks * 512, 0);
    WriteBE16(&image[0], 'ER');
    WriteBE16(&image[2], 512);
    WriteBE32(&image[4], uint32_t(blocks));
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entry i sits in block i + 1, after the driver descriptor map in block 0, and each one
        // repeats the total number of entries.
        uint8_t* e = &image[512 * (i + 1)];
        auto& [name, type, start, count] = entries[i];
        WriteBE16(e, 'PM');
        WriteBE32(e + 4, uint32_t(entries.size()));
        WriteBE32(e + 8, start);
        WriteBE32(e + 12, count);
        // There are 32 bytes before the type at offset 48; a longer name would run into it.
        std::memcpy(e + 16, name.data(), name.size());
        std::memcpy(e + 48, type.data(), type.size());
        WriteBE32(e + 84, count);
    }
    return image;
}

// The three partitions follow each other without a gap: 1 to 64, 64 to 1064 and 1064 to 2048.
// Block 0 lies outside them and gets its own table with ID -1, so the partitions are numbered from
// 0.
TEST_F(CCompressedFileTest, PartitionMapsGetATablePerPartition) {
    std::vector<uint8_t> image = PartitionedImage(
        {{"Apple", "Apple_partition_map", 1, 63}, {"Data", "Apple_UNIX_SVR2", 64, 1000}, {"Extra", "Apple_Free", 1064, 984}},
        2048);
    std::vector<uint8_t> fill = Noise(100000, 3);
    // The noise starts with the Data partition at block 64 and takes less than 196 of its 1000
    // blocks.
    std::copy(fill.begin(), fill.end(), image.begin() + 64 * 512);
    WriteImage("map.dmg", kUDIFRunZlib, image);
    ExpectReadersAgree("map.dmg", image);
    UDIFImage written(ReadBytes("map.dmg"));
    EXPECT_EQ(written.U32(488), 1u) << "image variant with a driver descriptor map";
    std::string tables = TablesFromResourceFork(written);
    EXPECT_NE(tables.find("-1|DDM|"), std::string::npos) << tables;
    EXPECT_NE(tables.find("0|Apple (Apple_partition_map : 0)|"), std::string::npos) << tables;
    EXPECT_NE(tables.find("1|Data (Apple_UNIX_SVR2 : 1)|"), std::string::npos) << tables;
    EXPECT_NE(tables.find("2|Extra (Apple_Free : 2)|"), std::string::npos) << tables;
}

TEST_F(CCompressedFileTest, APartitionListBeyondSixtyFourTablesIsRefused) {
    // 63 map entries and an ISO 9660 volume beside them: block 0 and 64
    // partitions would need 65 tables.
    std::vector<std::tuple<std::string, std::string, uint32_t, uint32_t>> entries;
    entries.push_back({"Apple", "Apple_partition_map", 1, 63});
    // Adds 62 entries to the first one. The 63 entries fill blocks 1 to 63, right up to the volume
    // descriptor at byte 32768, which is block 64.
    for (uint32_t i = 1; i < 63; ++i)
        entries.push_back({"P", "Apple_Free", 64 + 8 * i, 8});
    std::vector<uint8_t> image = PartitionedImage(entries, 2048);
    image[32768] = 1;
    std::memcpy(&image[32769], "CD001", 5);
    // The volume claims 512 blocks of 2048 bytes, exactly the 1 MiB of the image. Only the
    // big-endian halves of the two fields are filled in.
    WriteBE32(&image[32768 + 84], 512);
    WriteBE16(&image[32768 + 130], 2048);

    CCompressedFile file(Spec("many.dmg"), kUDIFRunZlib, nullptr);
    file.CreateNew('ddsk', 'devi');
    file.OpenFork(fsRdWrPerm, false);
    SInt32 code = CodeOf([&] { file.Write(image.data(), long(image.size()), Int64(0)); });
    // The refusal may come from the write or, if that goes through, from the close; either will
    // do.
    if (code == 0) code = CodeOf([&] { file.Close(); });
    EXPECT_EQ(code, paramErr);

    entries.pop_back();  // 62 entries and the ISO volume: 64 tables fit
    std::vector<uint8_t> fits = PartitionedImage(entries, 2048);
    // PartitionedImage starts from an empty disc, so the 2048-byte volume descriptor has to be
    // copied over from the first image.
    std::copy(image.begin() + 32768, image.begin() + 34816, fits.begin() + 32768);
    WriteImage("fits.dmg", kUDIFRunZlib, fits);
    UDIFImage written(ReadBytes("fits.dmg"));
    std::string tables = TablesFromResourceFork(written);
    // With block 0 as -1 and the map entries as 0 to 61, the ISO volume is number 62, which makes
    // 64 tables.
    EXPECT_NE(tables.find("62|"), std::string::npos) << tables;
}

// An HFS volume wrapping an HFS Plus volume, in 512-byte allocation blocks:
// allocation blocks from sector 8, 380 of them; the embedded volume at
// allocation block 10 for 300 blocks (sectors 18 to 318), its alternate
// header at sector 316; the alternate master directory block at sector 390.
std::vector<uint8_t> WrappedHFSImage() {
    std::vector<uint8_t> image;
    const char* text = "wrapped volume contents ";
    while (image.size() < 400 * 512)
        image.insert(image.end(), text, text + std::strlen(text));
    image.resize(400 * 512);
    uint8_t* mdb = &image[1024];
    // Clears the text from the master directory block, so that fields not set below read as zero.
    std::memset(mdb, 0, 512);
    WriteBE16(mdb, 'BD');
    WriteBE16(mdb + 18, 380);
    WriteBE32(mdb + 20, 512);
    WriteBE16(mdb + 28, 8);
    mdb[36] = 7;
    std::memcpy(mdb + 37, "Wrapped", 7);
    WriteBE16(mdb + 124, 'H+');
    // Counted from the first allocation block at sector 8: 8 + 10 = 18 is the start and 18 + 300 =
    // 318 the end, with the alternate header two sectors before it. Changing one of these numbers
    // moves the blocks the test looks for.
    WriteBE16(mdb + 126, 10);
    WriteBE16(mdb + 128, 300);
    WriteBE16(&image[316 * 512], 'H+');
    WriteBE16(&image[390 * 512], 'BD');
    return image;
}

TEST_F(CCompressedFileTest, WrappedHFSPlusVolumesAreMarkedAndTheirAlternateHeadersStandAlone) {
    const std::vector<uint8_t> image = WrappedHFSImage();
    WriteImage("hfs.dmg", kUDIFRunZlib, image);
    ExpectReadersAgree("hfs.dmg", image, false);
    UDIFImage written(ReadBytes("hfs.dmg"));
    CMemResource fork(reinterpret_cast<char*>(written.resources.data()), long(written.resources.size()),
                      long(written.resources.size()));
    char* table = nullptr;
    ASSERT_EQ(fork.GetResource('blkx', 0, &table), noErr);
    unsigned char name[256];
    fork.GetResInfo(table, nullptr, nullptr, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Wrapped (Apple_HFS : 0)");
    std::string runs;
    // Turns the runs into text so that their order can be searched: a comment run as its
    // four-character tag and block, any other run as start+count.
    for (uint32_t i = 0; i < ReadBE32(table + 200); ++i) {
        const char* run = table + 204 + 40 * i;
        char text[64];
        if (ReadBE32(run) == kUDIFRunComment)
            std::snprintf(text, sizeof text, "%.4s@%llu ", run + 4, (unsigned long long)ReadBE64(run + 8));
        else
            std::snprintf(text, sizeof text, "%llu+%llu ", (unsigned long long)ReadBE64(run + 8),
                          (unsigned long long)ReadBE64(run + 16));
        runs += text;
    }
    EXPECT_NE(runs.find("+beg@18 18+"), std::string::npos) << runs;
    // Sectors 316 and 317 each need a run of their own. The end marker takes up no blocks, so the
    // next run starts at the same 318.
    EXPECT_NE(runs.find("310+6 316+1 317+1 +end@318 318+"), std::string::npos) << runs;
    EXPECT_NE(runs.find("388+2 390+1 391+"), std::string::npos) << runs;
}

TEST_F(CCompressedFileTest, CompressedAndEncryptedImagesOpenWithPublicTools) {
    const std::vector<uint8_t> plain = MixedImage();
    // A throwaway pass phrase: the decryption tool takes it on its command line.
    WriteImage("enc.dmg", kUDIFRunZlib, plain, "test-pass-phrase");
    WriteFile("decrypt.py", kDecryptorScript);
    std::string out;
    // Encryption wraps the finished compressed image, so decrypting has to give a file that
    // dmg2img opens like any other. Each step needs the output of the one before.
    ASSERT_EQ(Run("python3 decrypt.py enc.dmg test-pass-phrase dec.dmg", &out), 0) << out;
    WriteBytes("plain.raw", Padded(plain));
    ASSERT_EQ(Run("dmg2img dec.dmg expanded.raw", &out), 0) << out;
    EXPECT_EQ(Run("cmp plain.raw expanded.raw", &out), 0) << out;
}

} // namespace
