// Encrypted files: the layout of blocks and header, reading and writing
// across blocks, pass phrases right and wrong, fresh keys per file, and an
// independent reader's decryption of what we write.
#include "ImageDecryptor.h"
#include "ImageTestSupport.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "src/foundation/core/Fail.h"
#include "src/images/formats/CEncryptedFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A throwaway pass phrase for tests only.
constexpr const char* kPass = "test-pass-phrase";

// Each test encrypts bytes into a scratch file through Write, then looks at the result in one of
// two ways: raw, through ReadBytes, or decrypted, through a new CEncryptedFile on the same path.
// Data blocks come first and the 1276-byte header last, so raw checks find the header by stepping
// over the blocks. An object must be opened before its length, mark or data are used, and it is
// closed before anything else looks at the file, so that the finished file is what gets checked.
class CEncryptedFileTest : public ImageTest {
protected:
    void Write(const std::string& name, const std::vector<uint8_t>& bytes, const char* pass = kPass) {
        CEncryptedFile file(Spec(name), pass);
        file.CreateNew('ddsk', 'devi');
        file.OpenFork(fsRdWrPerm, false);
        EXPECT_TRUE(file.IsOpenEncoded());
        file.Write(const_cast<uint8_t*>(bytes.data()), long(bytes.size()), Int64(0));
        file.Close();
    }
};

TEST_F(CEncryptedFileTest, OneByteTakesABlockAndTheHeader) {
    Write("one.img", {0x5A});
    std::vector<uint8_t> file = ReadBytes("one.img");
    ASSERT_EQ(file.size(), 4096u + 1276u);
    // The header follows the single block. Its numbers are big-endian, and the Python reader uses
    // the same offsets: 48 is the PBKDF2 iteration count, 52 the salt length, 996 the length of
    // the header's HMAC and 1256 the length of the plain data.
    const uint8_t* h = file.data() + 4096;
    EXPECT_EQ(ReadBE32(h + 16), 4096u);
    EXPECT_EQ(ReadBE32(h + 20), 17u);
    EXPECT_EQ(ReadBE32(h + 48), 1000u);
    EXPECT_EQ(ReadBE32(h + 52), 20u);
    EXPECT_EQ(ReadBE32(h + 96), 0x80000001u);
    EXPECT_EQ(ReadBE32(h + 996), 20u);
    EXPECT_EQ(ReadBE64(h + 1256), 1u);
    EXPECT_EQ(ReadBE32(h + 1264), 1u);
    EXPECT_EQ(ReadBE32(h + 1268), UInt32('cdsa'));
    EXPECT_EQ(ReadBE32(h + 1272), UInt32('encr'));
    // A random key makes the first byte alone match once in 256 runs: the
    // whole block is what must differ from the plain one.
    std::vector<uint8_t> plainBlock(4096, 0);
    plainBlock[0] = 0x5A;
    EXPECT_NE(std::vector<uint8_t>(file.begin(), file.begin() + 4096), plainBlock) << "stored encrypted";

    CEncryptedFile back(Spec("one.img"), kPass);
    back.OpenFork(fsRdPerm, false);
    // The length comes from the header, not from the file size; otherwise the block's padding
    // would count as data.
    EXPECT_EQ(back.GetLength(), Int64(1));
    uint8_t byte = 0;
    back.Read(&byte, 1, Int64(0));
    EXPECT_EQ(byte, 0x5A);
    EXPECT_EQ(CodeOf([&] { back.Read(&byte, 1, Int64(1)); }), paramErr) << "past the data";
    EXPECT_EQ(CodeOf([&] { back.Write(&byte, 1, Int64(0)); }), paramErr) << "read only";
    back.Close();
}

TEST_F(CEncryptedFileTest, ReadsAndWritesSpanBlocks) {
    std::vector<uint8_t> bytes = Noise(5000, 1);
    Write("two.img", bytes);
    // 5000 bytes are one full block and 904 bytes of a second, which still takes 4096 on disk.
    EXPECT_EQ(ReadBytes("two.img").size(), 2 * 4096u + 1276u);

    CEncryptedFile file(Spec("two.img"), kPass);
    file.OpenFork(fsRdWrPerm, false);
    uint8_t ten[10];
    // Bytes 4090 to 4099: six from the end of block 0 and four from the start of block 1.
    file.Read(ten, 10, Int64(4090));
    EXPECT_EQ(std::memcmp(ten, &bytes[4090], 10), 0);
    EXPECT_EQ(file.GetMark(), Int64(4100));

    // Patch across the boundary, append at the end, refuse a gap.
    std::vector<uint8_t> patch = Noise(40000, 2);
    // The patch covers 4000 to 43999, from inside block 0 into block 10. The first 4000 bytes must
    // survive the re-encryption of block 0, and the length grows from 5000 to 44000.
    file.Write(patch.data(), long(patch.size()), Int64(4000));
    bytes.resize(std::max(bytes.size(), size_t(44000)));
    std::copy(patch.begin(), patch.end(), bytes.begin() + 4000);
    EXPECT_EQ(file.GetLength(), Int64(44000));
    // Offset 44001 would leave byte 44000 undefined. Offset 44000 is exactly the end, so the next
    // write appends.
    EXPECT_EQ(CodeOf([&] { file.Write(ten, 10, Int64(44001)); }), paramErr);
    file.Write(ten, 10, Int64(44000));
    bytes.insert(bytes.end(), ten, ten + 10);
    EXPECT_EQ(CodeOf([&] { file.SetMark(Int64(44011)); }), paramErr);
    file.Close();

    CEncryptedFile again(Spec("two.img"), kPass);
    again.OpenFork(fsRdPerm, false);
    std::vector<uint8_t> back(bytes.size());
    again.Read(back.data(), long(back.size()), Int64(0));
    EXPECT_EQ(back, bytes);
    again.Close();
}

TEST_F(CEncryptedFileTest, PassPhrasesDecide) {
    Write("enc.img", Noise(10000, 4));
    CEncryptedFile wrong(Spec("enc.img"), "not-the-pass-phrase");
    // The wrong phrase is already refused on opening, not at the first read, and the object stays
    // closed, so no Close follows.
    EXPECT_EQ(CodeOf([&] { wrong.OpenFork(fsRdPerm, false); }), SInt32(kNilObjectErr));
    EXPECT_FALSE(wrong.IsOpen());

    // Without a pass phrase the file opens as raw bytes: 10000 bytes take three blocks, so the
    // length is 12288 + 1276 = 13564.
    CEncryptedFile none(Spec("enc.img"), nullptr);
    none.OpenFork(fsRdPerm, false);
    EXPECT_FALSE(none.IsOpenEncoded());
    EXPECT_EQ(none.GetLength(), Int64(3 * 4096 + 1276));
    none.Close();

    WriteFile("plain.img", "plain contents");
    CEncryptedFile plain(Spec("plain.img"), kPass);
    // A pass phrase given for a file that is not encrypted is ignored. Opening it for writing and
    // closing it must not add a header.
    plain.OpenFork(fsRdWrPerm, false);
    EXPECT_FALSE(plain.IsOpenEncoded());
    unsigned char guid[16];
    EXPECT_FALSE(plain.GetGuid(guid));
    plain.Close();
    EXPECT_EQ(ReadFile("plain.img"), "plain contents");
}

TEST_F(CEncryptedFileTest, EachImageGetsItsOwnSaltKeysAndIdentifier) {
    Write("a.img", {1, 2, 3});
    Write("b.img", {1, 2, 3});
    std::vector<uint8_t> a = ReadBytes("a.img"), b = ReadBytes("b.img");
    ASSERT_EQ(a.size(), b.size());
    // Offsets count from the header, which starts at 4096 because three bytes fill one block.
    auto differ = [&](long at, long n) { return std::memcmp(&a[4096 + at], &b[4096 + at], size_t(n)) != 0; };
    EXPECT_TRUE(differ(0, 16)) << "identifier";
    EXPECT_TRUE(differ(56, 20)) << "salt";
    EXPECT_TRUE(differ(140, 40)) << "wrapped data key";
    EXPECT_NE(std::memcmp(a.data(), b.data(), 4096), 0) << "the same bytes encrypt differently";

    CEncryptedFile file(Spec("a.img"), kPass);
    file.OpenFork(fsRdPerm, false);
    unsigned char guid[16];
    EXPECT_TRUE(file.GetGuid(guid));
    EXPECT_EQ(std::memcmp(guid, &a[4096], 16), 0);
    file.Close();
}

TEST_F(CEncryptedFileTest, ShrinkingKeepsTheHeaderAtTheEnd) {
    Write("shrink.img", Noise(3 * 4096, 6));
    {
        CEncryptedFile file(Spec("shrink.img"), kPass);
        file.OpenFork(fsRdWrPerm, false);
        // Three blocks shrink to one, so the header has to move down from offset 12288 to 4096 and
        // the file must be cut behind it.
        file.SetLength(Int64(100));
        file.Close();
    }
    EXPECT_EQ(ReadBytes("shrink.img").size(), 4096u + 1276u);
    CEncryptedFile file(Spec("shrink.img"), kPass);
    file.OpenFork(fsRdWrPerm, false);
    EXPECT_TRUE(file.IsOpenEncoded());
    EXPECT_EQ(file.GetLength(), Int64(100));
    file.SetLength(Int64(9000));
    std::vector<uint8_t> tail(9000 - 4096);
    // Reading starts at 4096, so just the two blocks gained by growing to 9000 are compared, not
    // the rest of block 0.
    file.Read(tail.data(), long(tail.size()), Int64(4096));
    EXPECT_EQ(tail, std::vector<uint8_t>(tail.size(), 0)) << "added blocks read as zeros";
    file.Close();
}

TEST_F(CEncryptedFileTest, AnIndependentReaderDecryptsWhatWeWrite) {
    // The last of the four blocks holds just 100 bytes, so the reader must use the stored length
    // to drop the padding.
    std::vector<uint8_t> bytes = Noise(3 * 4096 + 100, 8);
    Write("enc.img", bytes);
    WriteFile("decrypt.py", kDecryptorScript);
    std::string out;
    // A throwaway pass phrase on the reader's command line.
    ASSERT_EQ(Run(std::string("python3 decrypt.py enc.img ") + kPass + " dec.raw", &out), 0) << out;
    EXPECT_EQ(ReadBytes("dec.raw"), bytes);
    EXPECT_NE(Run("python3 decrypt.py enc.img wrong-pass wrong.raw", &out), 0) << out;
}

} // namespace
