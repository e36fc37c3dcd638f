// Compressed and encrypted images read back: the image file writer's zlib,
// ADC, encrypted and encrypted-compressed images give, through the
// program's own readers, the bytes that dmg2img and 7-Zip give; older
// compressed images with a 'bcem' chunk list; and malformed images refused.
#include "tests/images/udif/ImageDecryptor.h"
#include "tests/images/udif/ImageTestSupport.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "files/Files.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/images/formats/ADCDecompress.h"
#include "src/images/formats/CCompressedFile.h"
#include "src/images/readers/CCompressedImageReader.h"
#include "src/images/formats/UDIFReading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <array>
#include <algorithm>

namespace {

// Expand puts the phrase into a shell command without quotes, so it must hold no spaces or
// characters special to the shell.
constexpr const char* kPassPhrase = "reader-test-pass-phrase";

// A disc image: text, a zero run of several 256 KB windows, noise (stored
// raw), a repeated pattern; 2048-byte blocks.
std::vector<uint8_t> DiscImage() {
    // The line is 40 characters long, so the text ends at exactly 300000, the zeros at 1100000,
    // the noise at 1400000 and the pattern at 1500000. The spans in the chunk test depend on these
    // places.
    std::vector<uint8_t> bytes;
    const char* line = "Kavor reads disc images block by block. ";
    while (bytes.size() < 300000)
        bytes.insert(bytes.end(), line, line + std::strlen(line));
    bytes.insert(bytes.end(), 800000, 0);
    std::vector<uint8_t> noise = Noise(300000, 9);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    for (int i = 0; i < 100000; ++i)
        bytes.push_back(uint8_t(i % 253));
    // Rounds up to whole blocks: 1500000 becomes 733 * 2048 = 1501184, and the last 1184 bytes are
    // 0x42. Not being zero, they can be told from a reader's padding.
    bytes.resize((bytes.size() + 2047) / 2048 * 2048, 0x42);
    return bytes;
}

class UDIFReadingTest : public ImageTest {
protected:
    // A key set by one test would otherwise still be known in the next, which may count on having
    // none.
    void TearDown() override { CCompressedImageReader::ForgetKey(); }

    void WriteImage(const std::string& name, unsigned long type, const std::vector<uint8_t>& bytes,
                    const char* passPhrase = nullptr) {
        // The tests write several images under one name, and each must start as a new file with
        // nothing left of the one before.
        std::remove(Path(name).c_str());
        // Type 0 stores the bytes uncompressed, and a null pass phrase leaves them unencrypted.
        CCompressedFile file(Spec(name), type, passPhrase);
        file.CreateNew('ddsk', 'devi');
        file.OpenFork(fsRdWrPerm, false);
        file.Write(const_cast<uint8_t*>(bytes.data()), long(bytes.size()), Int64(0));
        file.Close();
    }

    // The program's reading of the whole image, in pieces that straddle
    // chunk and window boundaries.
    std::vector<uint8_t> ReadAll(const std::string& name, const char* passPhrase = nullptr) {
        CCompressedFile file(Spec(name), 1, passPhrase);
        file.OpenFork(fsRdPerm, false);
        // Were the image taken for a plain file, the loop below would return its stored bytes
        // instead of its contents.
        EXPECT_TRUE(file.IsOpenEncoded());
        std::vector<uint8_t> out(size_t(file.GetLength().Value()));
        // 77777 divides neither the block nor the 256 KB chunk. The fourth piece, from 233331 to
        // 311108, crosses the first chunk boundary at 262144; the twentieth and last has only
        // 23421 bytes.
        for (size_t at = 0; at < out.size(); at += 77777) {
            const long n = long(std::min<size_t>(77777, out.size() - at));
            file.Read(out.data() + at, n, Int64(at));
        }
        return out;
    }

    // What the public tools expand the image to. An encrypted image is
    // first decrypted by the independent decryptor; one without compression
    // is then the plain image.
    std::vector<uint8_t> Expand(const std::string& name, const char* passPhrase, bool compressed = true) {
        std::string out;
        std::string source = name;
        if (passPhrase) {
            WriteFile("decrypt.py", kDecryptorScript);
            EXPECT_EQ(Run("python3 decrypt.py " + name + " " + passPhrase + " dec.dmg", &out), 0) << out;
            source = "dec.dmg";
            // Without compression the decrypted file is already the disc's contents, and dmg2img
            // has nothing to expand.
            if (!compressed) return ReadBytes(source);
        }
        // The old output is removed first, so the result of an earlier case can't be taken for
        // this one.
        EXPECT_EQ(Run("rm -f expanded.raw && dmg2img " + source + " expanded.raw", &out), 0) << out;
        return ReadBytes("expanded.raw");
    }

    std::vector<uint8_t> Extract7z(const std::string& name) {
        std::string out;
        // An archive may unpack into several files. Listed by size, the largest comes first and is
        // taken for the disc's contents. Its name is written outside x7, so the list doesn't
        // contain itself.
        EXPECT_EQ(Run("rm -rf x7 && 7z x -y -ox7 " + name + " && ls -S x7 | head -n 1 > x7.name", &out), 0) << out;
        std::string first = ReadFile("x7.name");
        // The name was written by a shell pipeline and ends in a newline, which is no part of the
        // path.
        if (!first.empty() && first.back() == '\n') first.pop_back();
        return ReadBytes("x7/" + first);
    }
};

TEST_F(UDIFReadingTest, OwnReaderAgreesWithPublicReaders) {
    const std::vector<uint8_t> disc = DiscImage();
    struct Case {
        const char* name;
        unsigned long type;
        const char* passPhrase;
    } cases[] = {
        {"zlib", kUDIFRunZlib, nullptr},
        {"adc", kUDIFRunADC, nullptr},
        {"encrypted", 0, kPassPhrase},
        {"encrypted-zlib", kUDIFRunZlib, kPassPhrase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteImage("image.dmg", c.type, disc, c.passPhrase);
        const std::vector<uint8_t> own = ReadAll("image.dmg", c.passPhrase);
        EXPECT_TRUE(own == disc);
        // The third argument is false for type 0 only, which makes Expand stop after decryption.
        // Comparing with what the program's reader gave, itself just compared with the source,
        // shows which side is at fault.
        EXPECT_TRUE(Expand("image.dmg", c.passPhrase, c.type != 0) == own) << "dmg2img";
        if (!c.passPhrase) {
            EXPECT_TRUE(Extract7z("image.dmg") == own) << "7z";
        }
    }
}

TEST_F(UDIFReadingTest, ReadsAcrossChunksAndInsideZeroRuns) {
    const std::vector<uint8_t> disc = DiscImage();
    WriteImage("image.dmg", kUDIFRunADC, disc);
    CCompressedFile file(Spec("image.dmg"), 1, nullptr);
    file.OpenFork(fsRdPerm, false);
    struct Span {
        long at, count;
    } spans[] = {
        {0x40000 - 7, 20},          // across the first two chunks
        {0xC0000 - 3, 9},           // across two windows of the zero run
        {600000, 450000},           // inside the zero run, several windows
        {1100000 - 100, 200},       // from zeros into stored noise
        {long(disc.size()) - 5, 5}, // the last bytes
    };
    // Each span is read by its own position, not in order, so a chunk kept from the last read must
    // not be served for the next. The long one, 600000 to 1050000, passes the window boundaries at
    // 786432 and 1048576.
    for (const Span& s : spans) {
        SCOPED_TRACE(s.at);
        std::vector<uint8_t> got(size_t(s.count), 0xEE);
        file.Read(got.data(), s.count, Int64(s.at));
        EXPECT_TRUE(std::equal(got.begin(), got.end(), disc.begin() + s.at));
        // A read at a given position also moves the mark to the end of what was read.
        EXPECT_EQ(file.GetMark(), Int64(s.at + s.count));
    }
    std::vector<uint8_t> one(1);
    // Reading at the very end is an error, not a read of no bytes, so callers have to keep within
    // GetLength themselves.
    EXPECT_EQ(CodeOf([&] { file.Read(one.data(), 1, Int64(disc.size())); }), paramErr) << "at the end";
    EXPECT_EQ(CodeOf([&] { file.Read(one.data(), 1, Int64(disc.size() + 1)); }), paramErr) << "beyond";
    // An image opened this way can be neither written nor resized.
    EXPECT_EQ(CodeOf([&] { file.Write(one.data(), 1, Int64(0)); }), paramErr);
    EXPECT_EQ(CodeOf([&] { file.SetLength(Int64(0)); }), paramErr);
}

TEST_F(UDIFReadingTest, EncryptedImagesReadAfterTheirPassPhraseIsKnown) {
    const std::vector<uint8_t> disc = DiscImage();
    // An encrypted image without compression, and one with.
    for (unsigned long type : {0ul, static_cast<unsigned long>(kUDIFRunZlib)}) {
        SCOPED_TRACE(type);
        // Each pass has to start without a key, or the reader constructed below would not fail for
        // want of someone to ask.
        CCompressedImageReader::ForgetKey();
        WriteImage("secret.dmg", type, disc, kPassPhrase);
        const TFSSpec spec = Spec("secret.dmg");
        ASSERT_TRUE(CCompressedImageReader::IsEncryptedImage(spec));
        // Without a size to fill in, the question is answered before any key is known. The size is
        // asked for only after SetKey.
        EXPECT_TRUE(CCompressedImageReader::IsCompressedImage(spec, nullptr)) << "asks nothing";
        EXPECT_FALSE(CCompressedImageReader::IsValidPassword(spec, "wrong"));
        // A right phrase is confirmed but not kept: the constructor below still finds no key.
        EXPECT_TRUE(CCompressedImageReader::IsValidPassword(spec, kPassPhrase));

        CBigFile file(spec, true);
        file.OpenFork(fsRdPerm, false);
        // Nobody can be asked for the pass phrase.
        EXPECT_EQ(CodeOf([&] { CCompressedImageReader reader(file); }), paramErr);

        // SetKey needs the image's own encryption header along with the phrase, so the header is
        // read from the file first.
        CryptHdr header;
        ASSERT_EQ(CCompressedImageReader::GetCryptHdr(spec, &header), noErr);
        CCompressedImageReader::SetKey(header.bytes, kPassPhrase, nullptr, false);
        unsigned long long size = 0;
        EXPECT_TRUE(CCompressedImageReader::IsCompressedImage(spec, &size));
        // The size reported is that of the contents, 1501184 bytes, not that of the file.
        EXPECT_EQ(size, disc.size());
        std::unique_ptr<CReader> reader(CReader::CreateFileReader(&file, 2048));
        std::vector<char> blocks(disc.size());
        reader->ReadBlocks(0, long(disc.size() / 2048), blocks.data());
        EXPECT_EQ(std::memcmp(blocks.data(), disc.data(), disc.size()), 0);
    }
    char text[37];
    const unsigned char identifier[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                          0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // Two uppercase digits for each byte, leading zeros kept, with a dash after bytes 4, 6, 8 and
    // 10.
    CCompressedImageReader::GetIdentifierText(identifier, text);
    EXPECT_STREQ(text, "12345678-9ABC-DEF0-0123-456789ABCDEF");
}

TEST_F(UDIFReadingTest, CompressedImageReaderPadsPastTheEndAndPlainImagesStayPlain) {
    std::vector<uint8_t> disc = DiscImage();
    WriteImage("image.dmg", kUDIFRunZlib, disc);
    CBigFile file(Spec("image.dmg"), true);
    file.OpenFork(fsRdPerm, false);
    unsigned long long size = 0;
    EXPECT_TRUE(CCompressedImageReader::IsCompressedImage(&file, &size));
    EXPECT_EQ(size, disc.size());
    std::unique_ptr<CReader> reader(CReader::CreateFileReader(&file, 2048));
    ASSERT_EQ(typeid(*reader), typeid(CCompressedImageReader));
    // The last of the 733 blocks, number 732.
    const long last = long(disc.size() / 2048) - 1;
    std::vector<uint8_t> got(3 * 2048, 0xEE);
    // Only the first of the three blocks exists; the other two must be written as zeros over the
    // 0xEE filling.
    reader->ReadBlocks(last, 3, reinterpret_cast<char*>(got.data()));
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 2048, disc.end() - 2048));
    EXPECT_TRUE(std::all_of(got.begin() + 2048, got.end(), [](uint8_t b) { return b == 0; }));
    // The buffer still holds the last block of the disc, so zeros here show that a read starting
    // wholly past the end writes its block too and doesn't fail.
    reader->ReadBlocks(last + 10, 1, reinterpret_cast<char*>(got.data()));
    EXPECT_TRUE(std::all_of(got.begin(), got.begin() + 2048, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(CodeOf([&] { reader->SetBlocksize(2352); }), paramErr);

    // Noise does not compress: the image is as large as its contents.
    WriteImage("noise.dmg", kUDIFRunZlib, Noise(600 * 1024, 3));
    // Two separate questions: the file is a valid image of the format, yet IsCompressedImage says
    // no because it saves no space.
    EXPECT_TRUE(CCompressedFile::IsValidCompressedFile(Spec("noise.dmg"), nullptr, nullptr));
    EXPECT_FALSE(CCompressedImageReader::IsCompressedImage(Spec("noise.dmg"), &size));

    // A plain file opens as itself.
    WriteBytes("plain.iso", disc);
    CCompressedFile plain(Spec("plain.iso"), 1, nullptr);
    plain.OpenFork(fsRdPerm, false);
    // A file that isn't an encoded image is no error for CCompressedFile. It opens as it is, with
    // its own length.
    EXPECT_FALSE(plain.IsOpenEncoded());
    EXPECT_EQ(plain.GetLength(), Int64(disc.size()));
    EXPECT_FALSE(CCompressedImageReader::IsCompressedImage(Spec("plain.iso"), nullptr));
}

// Image bytes with one field of the trailer or of the first chunk table's
// resource-fork copy changed.
class MalformedImageTest : public UDIFReadingTest {
protected:
    // One good image serves all the cases of a test. Each changes a copy of its bytes, so a
    // refusal is due to that one change.
    void SetUp() override {
        UDIFReadingTest::SetUp();
        WriteImage("good.dmg", kUDIFRunZlib, DiscImage());
        fGood = ReadBytes("good.dmg");
    }

    // Offset in the file of the first run of the first chunk table.
    size_t FirstRun() const {
        // The trailer gives the offset of the resource fork at byte 40. The search runs over the
        // fork's bytes for the signature of a chunk table, whose runs begin 204 bytes after it,
        // right behind the 4-byte run count. 0 means no table was found and can't be a real
        // offset, as that is at least 204.
        UDIFImage image(fGood);
        const size_t forkAt = size_t(image.U64(40));
        for (size_t i = 0; i + 4 <= image.resources.size(); ++i)
            if (std::memcmp(image.resources.data() + i, "mish", 4) == 0) return forkAt + i + 204;
        return 0;
    }

    SInt32 OpenCode(const std::vector<uint8_t>& bytes) {
        WriteBytes("bad.dmg", bytes);
        // The validity check must answer false without throwing, since it stands outside CodeOf.
        // Opening the same bytes must throw, and the code of that is returned; 0 would mean the
        // file had opened.
        EXPECT_FALSE(CCompressedFile::IsValidCompressedFile(Spec("bad.dmg"), nullptr, nullptr));
        return CodeOf([&] {
            CCompressedFile file(Spec("bad.dmg"), 1, nullptr);
            file.OpenFork(fsRdPerm, false);
            EXPECT_FALSE(file.IsOpenEncoded());
        });
    }

    std::vector<uint8_t> fGood;
};

TEST_F(MalformedImageTest, MalformedTrailersAndTablesAreRefused) {
    // The trailer is the last 512 bytes of the file, and the offsets in the cases count from its
    // start or from the first run.
    const size_t trailer = fGood.size() - 512;
    const size_t run = FirstRun();
    // The cases write relative to this offset, so going on without a table would damage unrelated
    // bytes.
    ASSERT_NE(run, 0u);
    // A field of the given number of bytes at offset at is replaced by value. The limits are
    // passed by little where that is enough: 0x40001 is one byte more than the 256 KB a chunk may
    // have.
    struct Case {
        const char* what;
        size_t at;
        int bytes;
        uint64_t value;
    } cases[] = {
        {"segment count 2", trailer + 60, 4, 2},
        {"data fork past the end", trailer + 32, 8, fGood.size()},
        {"data fork offset past the end", trailer + 24, 8, uint64_t(1) << 63},
        {"resource fork past the end", trailer + 40, 8, fGood.size() - 100},
        {"resource fork length huge", trailer + 48, 8, ~uint64_t(0)},
        {"unknown run type", run, 4, 0x80000006},
        {"run count beyond the table", run - 4, 4, 0x10000000},
        {"compressed chunk over 256 KB", run + 32, 8, 0x40001},
        {"sector count that overflows", run + 16, 8, ~uint64_t(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = fGood;
        // Fields are big-endian: a value of 2 in 4 bytes is written as 0, 0, 0, 2, with shifts of
        // 24, 16, 8 and 0.
        for (int i = 0; i < c.bytes; ++i)
            bytes[c.at + size_t(i)] = uint8_t(c.value >> (8 * (c.bytes - 1 - i)));
        EXPECT_EQ(OpenCode(bytes), paramErr);
    }
    // The last 4000 bytes still include the whole trailer, so the file is refused although its end
    // looks like that of an image.
    EXPECT_EQ(OpenCode(std::vector<uint8_t>(fGood.end() - 4000, fGood.end())), paramErr) << "shorter than 4096";
}

TEST_F(MalformedImageTest, AStoredChunkOutsideTheDataForkFailsTheRead) {
    std::vector<uint8_t> bytes = fGood;
    const size_t run = FirstRun();
    // The first chunk's stored offset moves past the data fork.
    for (int i = 0; i < 8; ++i)
        bytes[run + 24 + size_t(i)] = uint8_t(uint64_t(fGood.size()) >> (8 * (7 - i)));
    WriteBytes("bad.dmg", bytes);
    CCompressedFile file(Spec("bad.dmg"), 1, nullptr);
    // Opening succeeds here: where a chunk is stored is checked only when the chunk is read.
    // Callers must therefore expect paramErr from Read as well as from OpenFork.
    file.OpenFork(fsRdPerm, false);
    std::vector<uint8_t> block(2048);
    EXPECT_EQ(CodeOf([&] { file.Read(block.data(), 2048, Int64(0)); }), paramErr);
}

// ---- older compressed images ----

// A chunk list with entries of (first sector, kind, stored offset, length).
Handle MakeBcem(uint32_t totalSectors, const std::vector<std::array<uint32_t, 4>>& entries) {
    // The list has a 128-byte header and 12 bytes for each entry. Clearing it leaves the header
    // fields that aren't set below at zero.
    Handle h = NewHandleClear(long(128 + 12 * entries.size()));
    UInt8* b = reinterpret_cast<UInt8*>(*h);
    WriteBE32(b + 68, totalSectors);
    // The count includes the closing entry of kind 0xFF, which callers pass like any other.
    WriteBE32(b + 124, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        // Sector and kind share one word, the kind in the low byte: sector 5 of kind 0x83 is
        // stored as 0x583. The sector therefore has to fit in 24 bits.
        WriteBE32(b + 128 + 12 * i, (entries[i][0] << 8) | entries[i][1]);
        WriteBE32(b + 132 + 12 * i, entries[i][2]);
        WriteBE32(b + 136 + 12 * i, entries[i][3]);
    }
    return h;
}

class OlderImageTest : public UDIFReadingTest {
protected:
    void WriteOlderImage(const std::string& name, const std::vector<uint8_t>& data, Handle bcem) {
        // The chunks go into the data fork and the list that describes them into the resource
        // fork, so the file is written first and its resource fork added to it.
        WriteBytes(name, data);
        const FSSpec spec = Spec(name).GetFSSpec();
        FSpCreateResFile(&spec, 'ddsk', 'dimg', 0);
        // The current resource file is global state; it is noted here and set again at the end for
        // the code that runs afterwards.
        const short saved = CurResFile();
        const short refNum = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(refNum, -1);
        // AddResource adds to the current resource file, so the new one must be made current
        // first.
        UseResFile(refNum);
        AddResource(bcem, 'bcem', 128, reinterpret_cast<const unsigned char*>("\0"));
        ASSERT_EQ(ResError(), noErr);
        // Closing writes the list to the file and releases the handle, which has belonged to the
        // resource file since AddResource. A handle can therefore be passed to this method only
        // once.
        CloseResFile(refNum);
        UseResFile(saved);
    }
};

// 512 bytes of "AB" as ADC: a 2-byte literal, then 3-byte matches at
// distance 2 (stored as 1) that repeat it.
std::vector<uint8_t> ADCOfAB() {
    // 0x81 announces a literal of 1 + 1 = 2 bytes.
    std::vector<uint8_t> adc = {0x81, 'A', 'B'};
    for (int left = 510; left > 0;) {
        // A three-byte match holds its length less 4 in six bits, so it copies at most 63 + 4 = 67
        // bytes. The 510 bytes left take seven matches of 67 and one of 41, making the whole
        // stream 3 + 8 * 3 = 27 bytes.
        const int n = std::min(left, 67);
        adc.insert(adc.end(), {uint8_t(0x40 | (n - 4)), 0x00, 0x01});
        left -= n;
    }
    return adc;
}

TEST_F(OlderImageTest, ZeroRawAndADCChunksRead) {
    // Sectors 0-1 raw, 2-4 zero, 5 ADC, 6-7 raw; 8 in all.
    std::vector<uint8_t> raw = Noise(4 * 512, 21);
    std::vector<uint8_t> adc = ADCOfAB();
    std::vector<uint8_t> data(raw.begin(), raw.begin() + 1024);
    data.insert(data.end(), adc.begin(), adc.end());
    data.insert(data.end(), raw.begin() + 1024, raw.end());
    data.resize(std::max<size_t>(data.size(), 4096), 0); // a file is at least 4096 bytes
    const uint32_t adcAt = 1024, tailAt = 1024 + uint32_t(adc.size());
    // An entry has no sector count: a chunk reaches to the first sector of the next entry, so the
    // zero chunk covers sectors 2 to 4, and the closing entry at 8 ends the last one. Stored
    // offsets count from the start of the data fork, here 1024 for the ADC chunk and 1051 for the
    // last raw one.
    WriteOlderImage("old.img", data,
                    MakeBcem(8, {{0, 2, 0, 1024}, {2, 0, 0, 0}, {5, 0x83, adcAt, uint32_t(adc.size())},
                                 {6, 2, tailAt, 1024}, {8, 0xFF, 0, 0}}));

    std::vector<uint8_t> want(raw.begin(), raw.begin() + 1024);
    // Grows the 1024 raw bytes to 2560, which adds the three zero sectors. With 512 bytes of "AB"
    // and 1024 more raw bytes the total is 4096, or 8 sectors.
    want.resize(5 * 512, 0);
    for (int i = 0; i < 256; ++i)
        want.insert(want.end(), {'A', 'B'});
    want.insert(want.end(), raw.begin() + 1024, raw.end());

    unsigned long long length = 0;
    EXPECT_TRUE(CCompressedFile::IsValidCompressedFile(Spec("old.img"), &length, nullptr));
    EXPECT_EQ(length, want.size());
    EXPECT_TRUE(ReadAll("old.img") == want);

    CBigFile file(Spec("old.img"), true);
    file.OpenFork(fsRdPerm, false);
    std::unique_ptr<CReader> reader(CReader::CreateFileReader(&file, 2048));
    std::vector<uint8_t> blocks(4096);
    // Two blocks of 2048 bytes cover all 8 sectors, so this one read joins chunks of every kind in
    // the list.
    reader->ReadBlocks(0, 2, reinterpret_cast<char*>(blocks.data()));
    EXPECT_TRUE(blocks == want);
}

TEST_F(OlderImageTest, KindsThatCannotBeReadAndShortListsAreRefused) {
    const std::vector<uint8_t> data(4096, 0);
    struct Case {
        const char* what;
        Handle bcem;
        SInt32 code;
    } cases[] = {
        {"kind 0x80", MakeBcem(2, {{0, 0x80, 0, 512}, {2, 0xFF, 0, 0}}), paramErr},
        {"kind 0xF0", MakeBcem(2, {{0, 0xF0, 0, 512}, {2, 0xFF, 0, 0}}), paramErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteOlderImage("old.img", data, c.bcem);
        // The kinds are checked when the fork is opened; no read is needed to have them refused.
        EXPECT_EQ(CodeOf([&] {
                      CCompressedFile file(Spec("old.img"), 1, nullptr);
                      file.OpenFork(fsRdPerm, false);
                  }),
                  c.code);
        std::remove(Path("old.img").c_str());
        // The resource fork is kept in a companion file with the prefix "._". Both go, so the next
        // case doesn't find the list of this one.
        std::remove(Path("._old.img").c_str());
    }
    Handle shortList = MakeBcem(2, {{0, 0, 0, 0}, {2, 0xFF, 0, 0}});
    // The count now claims 3 entries, which need 128 + 36 = 164 bytes, while the handle has only
    // 152 with its two. This gives a code of its own, not the paramErr of an unreadable kind.
    WriteBE32(reinterpret_cast<UInt8*>(*shortList) + 124, 3);
    WriteOlderImage("short.img", data, shortList);
    EXPECT_EQ(CodeOf([&] {
                  CCompressedFile file(Spec("short.img"), 1, nullptr);
                  file.OpenFork(fsRdPerm, false);
              }),
              SInt32(kNilObjectErr));
}

TEST(ADCDecompressTest, BrokenStreamsGive1000) {
    std::vector<uint8_t> out(512);
    const std::vector<uint8_t> good = ADCOfAB();
    EXPECT_EQ(ADCDecompressData(good.data(), long(good.size()), out.data(), 512), 0);
    // The last field is the output size passed to the decoder. In the first case 0x85 announces 6
    // literal bytes and 2 follow; in the second the match reaches 5 + 1 = 6 bytes back when only
    // one has been written; in the fourth the input is sound but yields 1 byte of the 2 expected,
    // which is an error as well.
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        long expected;
    } cases[] = {
        {"literal cut short", {0x85, 1, 2}, 6},
        {"match before the start", {0x80, 7, 0x40, 0x00, 0x05}, 5},
        {"output overflow", {0x83, 1, 2, 3, 4}, 2},
        {"runs out of tokens", {0x80, 7}, 2},
        {"two-byte token cut short", {0x80, 7, 0x04}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ADCDecompressData(c.in.data(), long(c.in.size()), out.data(), c.expected), 1000);
    }
    // A match overlapping its own output: one byte repeated.
    const std::vector<uint8_t> overlap = {0x80, 'x', 0x00, 0x00};
    // After the literal 'x', the two-byte match copies 3 bytes from distance 1, the stored 0 plus
    // 1. Each byte copied is the source of the next, so the decoder must copy forward one byte at
    // a time; a block copy would take bytes not yet written.
    EXPECT_EQ(ADCDecompressData(overlap.data(), 4, out.data(), 4), 0);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "xxxx");
}

} // namespace
