// Disc images written through the whole write pipeline and read back by the
// public tools: plain, compressed, encrypted, segmented and raw images, and
// what remains when a write fails or is refused.
#include "tests/images/recorder/RecorderTestSupport.h"

#include "images/udif/ImageDecryptor.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CSegmentedFile.h"
#include "src/images/formats/CCompressedFile.h"
#include "src/images/formats/CEncryptedFile.h"
#include "support/FailureCode.h"
#include "resources/ResourceForkCodec.h"
#include "security/Keychain.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/tracks/CDataAudio.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/images/formats/CSd2RegionDataArray.h"
#include "src/images/formats/SDIIResources.h"

#include <map>
#include <set>

#include <sys/stat.h>

namespace {

using namespace rectest;

// The 2048 user bytes of each raw Mode 2 Form 1 sector.
std::string UserData(const std::string& raw) {
    std::string data;
    // A trailing piece shorter than 2352 bytes is dropped. The user bytes start at 24, behind 12
    // sync bytes, 4 header bytes and 8 subheader bytes; the error correction bytes after them are
    // left out.
    for (size_t at = 0; at + 2352 <= raw.size(); at += 2352)
        data.append(raw, at + 24, 2048);
    return data;
}

// ECMA-130 scrambling, from its definition: bytes 12 to 2351 are added to
// the output of the register x^15 + x + 1, started at 1, least significant
// bit first.
void Descramble(std::string& raw) {
    for (size_t sector = 0; sector + 2352 <= raw.size(); sector += 2352) {
        // The register starts again for each sector, so a sector can be descrambled without the
        // ones before it. The 12 sync bytes keep their values and do not advance the register.
        unsigned reg = 1;
        for (size_t i = 12; i < 2352; ++i) {
            unsigned char key = 0;
            // With the register at 1, the first bit out is 1 and the feedback makes it 0x4000,
            // whose single bit needs 14 more shifts to come back down. The first two key bytes are
            // therefore 0x01 and 0x80.
            for (int bit = 0; bit < 8; ++bit) {
                key |= (reg & 1) << bit;
                unsigned feedback = (reg ^ (reg >> 1)) & 1;
                reg = (reg >> 1) | (feedback << 14);
            }
            // Exclusive-or is its own inverse, so the same loop would also scramble a plain
            // sector.
            raw[sector + i] = char(raw[sector + i] ^ key);
        }
    }
}

// Minute, second and frame of a raw sector's header, from BCD.
std::string HeaderTime(const std::string& raw, long block) {
    // The bytes are not converted: printed in hex, a BCD byte shows its decimal digits, so 0x74
    // gives "74". Byte 15 is the mode, printed after the slash. The block must lie wholly inside
    // raw, since nothing checks the index.
    auto bcd = [&](int at) { return int(UInt8(raw[size_t(block) * 2352 + size_t(at)])); };
    char text[16];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x/%d", bcd(12), bcd(13), bcd(14), bcd(15));
    return text;
}

std::string ReadWhole(CBigFile& file) {
    // The file has to come in closed, because it is opened and closed here. The length is asked
    // for after the opening, and it sizes the buffer for one single read.
    file.Open(fsRdPerm);
    std::string bytes(size_t(file.GetLength().Value()), '\0');
    file.Read(bytes.data(), long(bytes.size()), Int64(0));
    file.Close();
    return bytes;
}

class ImageFileRecorderTest : public RecorderTest {
protected:
    // The recorder lives for this one call: it makes itself gRecorder when constructed and must
    // give the place back when destroyed. If CreateDiscImage throws, failed keeps the caller's
    // value. The target is a copy, so a change made to it by the recorder does not reach the test.
    short Create(CDisc& disc, TFSSpec target, DiskImageOptions options, bool* failed = nullptr) {
        CImageFileRecorder recorder;
        EXPECT_EQ(gRecorder, &recorder);
        short result = recorder.CreateDiscImage(&disc, nullptr, target, options);
        if (failed) *failed = recorder.Failed();
        return result;
    }
};

TEST_F(ImageFileRecorderTest, ADataDiscBecomesAnImageThatThePublicToolsRead) {
    std::string volume = MakeVolume(2048);
    PipelineDisc disc;
    VolumeContent* content = AddVolumeTrack(disc, volume, 2048);
    // The name is taken before the write, so success here also means that an existing file gives
    // way to the new image.
    Write("out.iso", "an older image");
    // Starts as the opposite of the expected answer, so the check below fails if Create does not
    // set it.
    bool failed = true;
    EXPECT_EQ(Create(disc, Spec("out.iso"), DiskImageOptions(), &failed), 0);
    EXPECT_FALSE(failed);
    EXPECT_EQ(gRecorder, &fRecorder);
    EXPECT_TRUE(content->fSavedTarget == Spec("out.iso"));
    // The listing is compared whole, so a working file left behind would fail the test as well.
    // The "._" file beside the image carries its Finder data and resource fork in AppleDouble
    // form.
    EXPECT_EQ(Listing(), "._out.iso out.iso tree ");
    EXPECT_TRUE(Read("out.iso") == PaddedTrack(volume, 2048));

    std::string out;
    ASSERT_EQ(Run("isoinfo -d -i out.iso", &out), 0) << out;
    EXPECT_NE(out.find("Volume id: IMAGED"), std::string::npos) << out;
    ASSERT_EQ(Run("xorriso -osirrox on -indev out.iso -extract / by-xorriso", &out), 0) << out;
    EXPECT_EQ(Run("diff -r tree by-xorriso", &out), 0) << out;
    ASSERT_EQ(Run("mkdir by-bsdtar && bsdtar -xf out.iso -C by-bsdtar", &out), 0) << out;
    EXPECT_EQ(Run("diff -r tree by-bsdtar", &out), 0) << out;
}

// One way to store the same volume. The name is both the file name and, up to its dot, the name of
// the test. An encryption of 1 stands for none, and a kind of 0 means that the file has no chunks:
// its bytes, once decrypted, are the plain image.
struct StoredForm {
    const char* name;
    SInt32 compression, encryption;
    unsigned long kind;
};

class StoredFormTest : public ImageFileRecorderTest, public ::testing::WithParamInterface<StoredForm> {};

// The volume is written once and then read by two independent routes, the public tools and this
// program's own file classes. Both must arrive at the same padded track, so an error shared by our
// writer and our reader still shows up.
TEST_P(StoredFormTest, ThePublicReadersAndOursExpandTheSameVolume) {
    const StoredForm& c = GetParam();
    std::string volume = MakeVolume(2048);
    std::string plain = PaddedTrack(volume, 2048);
    Write("plain.raw", plain);
    Write("decrypt.py", kDecryptorScript);
    PipelineDisc disc;
    AddVolumeTrack(disc, volume, 2048);
    DiskImageOptions options;
    options.compression = c.compression;
    options.encryption = c.encryption;
    bool failed = true;
    EXPECT_EQ(Create(disc, Spec(c.name), options, &failed), 0);
    EXPECT_FALSE(failed);
    bool encrypted = c.encryption != 1;
    // This must stop the test on a mismatch, because the next block indexes the first request.
    ASSERT_EQ(fImageUser.fPassphraseRequests.size(), encrypted ? 1u : 0u);
    if (encrypted) {
        EXPECT_TRUE(fImageUser.fPassphraseRequests[0].isNew);
        // Only a keyring that answers can keep the pass phrase.
        EXPECT_EQ(fImageUser.fPassphraseRequests[0].offersRemember, SecKeychainGetStatus(nullptr, nullptr) == noErr);
    }

    std::string image = c.name, out;
    if (encrypted) {
        // The tools work on a decrypted copy under another name. The encrypted original stays as
        // it is for our own readers further down.
        ASSERT_EQ(Run("python3 decrypt.py " + image + " 'correct horse' dec-" + image, &out), 0) << out;
        image = "dec-" + image;
    }
    // A chunked image is first expanded by dmg2img and then compared, while 7z checks it
    // separately. Without chunks the bytes can be compared directly.
    if (c.kind != 0) {
        ASSERT_EQ(Run("dmg2img " + image + " " + image + ".raw", &out), 0) << out;
        EXPECT_EQ(Run("cmp plain.raw " + image + ".raw", &out), 0) << out;
        EXPECT_EQ(Run("7z t " + image, &out), 0) << out;
    } else {
        EXPECT_EQ(Run("cmp plain.raw " + image, &out), 0) << out;
    }
    // A null pass phrase tells the reader below that the file is not encrypted. For encrypted.dmg
    // and both.dmg it is the same phrase that the decryptor script was given.
    const char* secret = encrypted ? "correct horse" : nullptr;
    std::unique_ptr<CBigFile> ours;
    // The kind picks the class in the same way as above: chunks go through CCompressedFile, which
    // also gets the pass phrase for both.dmg, and a file that is only encrypted goes through
    // CEncryptedFile.
    if (c.kind != 0)
        ours = std::make_unique<CCompressedFile>(Spec(c.name), c.kind, secret);
    else
        ours = std::make_unique<CEncryptedFile>(Spec(c.name), secret);
    EXPECT_TRUE(ReadWhole(*ours) == plain);
}

INSTANTIATE_TEST_SUITE_P(Forms, StoredFormTest,
                         ::testing::Values(StoredForm{"zlib.dmg", 3, 1, kUDIFRunZlib},
                                           StoredForm{"adc.dmg", 2, 1, kUDIFRunADC},
                                           StoredForm{"encrypted.dmg", 1, 2, 0},
                                           StoredForm{"both.dmg", 3, 2, kUDIFRunZlib}),
                         [](const ::testing::TestParamInfo<StoredForm>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the dot and what follows it must go: "zlib.dmg" becomes
                             // "zlib".
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(ImageFileRecorderTest, AnEncryptedImageIsNeverWrittenInTheClear) {
    std::string volume = MakeVolume(2048);
    // Two ways to end up without a pass phrase: the user cancels, or asking for it fails.
    for (OSStatus answer : {OSStatus(userCanceledErr), OSStatus(paramErr)}) {
        SCOPED_TRACE(answer);
        PipelineDisc disc;
        AddVolumeTrack(disc, volume, 2048);
        fImageUser.fPassphraseStatus = answer;
        DiskImageOptions options;
        options.encryption = 2;
        // A cancel arrives as the code 1, while any other error comes through unchanged, here
        // paramErr.
        EXPECT_EQ(CodeOf([&] { Create(disc, Spec("secret.dmg"), options); }), answer == userCanceledErr ? 1 : answer);
        // Just the fixture folder is left: neither an image nor a working file with readable
        // contents may remain.
        EXPECT_EQ(Listing(), "tree ");
    }
}

TEST_F(ImageFileRecorderTest, RawImagesCountTheirHeadersAndMayBeScrambled) {
    std::string volume = MakeVolume(2352);
    long sectors = long(volume.size() / 2352);
    std::string plainData = UserData(volume);
    // A track takes at least 300 blocks, so a smaller volume is expected with zero bytes behind
    // it, up to 300 * 2048 = 614400 bytes.
    plainData.resize(std::max<size_t>(plainData.size(), 300 * 2048), '\0');

    // Without scrambling, as the save dialog leaves it.
    {
        PipelineDisc disc;
        AddVolumeTrack(disc, volume, 2352);
        fImageUser.fSavePath = Path("raw.bin");
        fImageUser.fCheck = false;
        // An empty target makes the recorder ask for a place to save. The path and the state of
        // the check box come from the fake user set up above.
        TFSSpec none;
        EXPECT_EQ(Create(disc, none, DiskImageOptions()), 0);
        ASSERT_EQ(fImageUser.fSaveRequests.size(), 1u);
        EXPECT_TRUE(fImageUser.fSaveRequests[0].hasCheckBox);
        EXPECT_EQ(fImageUser.fSaveRequests[0].defaultName.substr(fImageUser.fSaveRequests[0].defaultName.size() - 4),
                  ".img");
    }
    std::string raw = Read("raw.bin");
    ASSERT_EQ(raw.size() % 2352, 0u);
    // Block 0 of the data lies 150 blocks into the disc, which is two seconds at 75 blocks a
    // second. Block 74 is thus the last one of second 2 and block 75 the first of second 3. The
    // trailing 2 is the mode.
    EXPECT_EQ(HeaderTime(raw, 0), "00:02:00/2");
    EXPECT_EQ(HeaderTime(raw, 74), "00:02:74/2");
    EXPECT_EQ(HeaderTime(raw, 75), "00:03:00/2");
    // bchunk learns the sector layout from this sheet and strips each sector to its 2048 user
    // bytes. It adds the track number to the given base name, hence conv01.iso.
    Write("raw.cue", "FILE \"raw.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    std::string out;
    ASSERT_EQ(Run("bchunk raw.bin raw.cue conv", &out), 0) << out;
    std::string converted = Read("conv01.iso");
    EXPECT_EQ(converted.size(), plainData.size());
    EXPECT_TRUE(converted == plainData) << out;

    // Scrambled, with the 150 blocks before the data.
    fImageUser.fSaveRequests.clear();
    {
        PipelineDisc disc;
        AddVolumeTrack(disc, volume, 2352);
        fImageUser.fSavePath = Path("scrambled.bin");
        fImageUser.fCheck = true;
        TFSSpec none;
        EXPECT_EQ(Create(disc, none, DiskImageOptions()), 0);
    }
    std::string scrambled = Read("scrambled.bin");
    // The size has to be right before going on, because the lines below cut the file at block 150.
    ASSERT_EQ(scrambled.size(), raw.size() + 150 * 2352);
    // Compared before descrambling: if the check box had no effect, the first data sector would
    // equal the plain one.
    EXPECT_NE(scrambled.substr(150 * 2352, 2352), raw.substr(0, 2352));
    Descramble(scrambled);
    // The file now starts with the 150 blocks before the data, so the time counts from zero and
    // reaches two seconds at block 150, where the plain image began.
    EXPECT_EQ(HeaderTime(scrambled, 0), "00:00:00/2");
    EXPECT_EQ(HeaderTime(scrambled, 150), "00:02:00/2");
    EXPECT_TRUE(UserData(scrambled.substr(0, 150 * 2352)) == std::string(150 * 2048, '\0'));
    EXPECT_TRUE(scrambled.substr(150 * 2352) == raw);
    // The padding would let an empty volume pass every comparison above, so the volume must have
    // had at least one sector.
    EXPECT_GT(sectors, 0);
}

// A disc of the given image type.
class TypedDisc : public PipelineDisc {
public:
    explicit TypedDisc(OSType type) : fType(type) {}
    // The recorder asks the disc for this type, and the answer decides between 2048-byte sectors
    // and the sectors as they are.
    OSType GetImageFileType() override { return fType; }

private:
    OSType fType;
};

// The 2048 user bytes of each 2056-byte sector.
std::string WithoutSubheaders(const std::string& xa) {
    std::string data;
    // Each sector is an 8-byte subheader followed by the user bytes. A piece too short for a whole
    // sector at the end is left out.
    for (size_t at = 0; at + 2056 <= xa.size(); at += 2056)
        data.append(xa, at + 8, 2048);
    return data;
}

// The XA volume padded to the 300 blocks a track takes at least, each empty
// block with the subheader of plain data.
std::string XAPaddedTrack(const std::string& xa) {
    std::string track = xa;
    // The length 8 is given because the literal starts with a zero byte and would otherwise end
    // there. The subheader is a group of four bytes, 0, 0, 8, 0, stored twice.
    const std::string empty = std::string("\0\0\x08\0\0\0\x08\0", 8) + std::string(2048, '\0');
    // A volume of 300 blocks or more is returned unchanged. A shorter one must consist of whole
    // sectors, or the total would miss 300 * 2056.
    while (track.size() < 300 * 2056)
        track += empty;
    return track;
}

// An ISO volume in XA sectors is saved as the 2048-byte image that every
// reader takes, and its proposed name says so; an image of another kind
// keeps the sectors as the disc has them.
TEST_F(ImageFileRecorderTest, AnISOVolumeIsSavedInTheFormEveryReaderTakes) {
    const std::string xa = MakeVolume(2056);
    const struct {
        OSType type;
        std::string image;
        const char* suffix;
    } cases[] = {
        {'iImg', PaddedTrack(WithoutSubheaders(xa), 2048), ".iso"},
        {'HImg', PaddedTrack(WithoutSubheaders(xa), 2048), ".iso"},
        {'GImg', XAPaddedTrack(xa), ".img"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.type), 4));
        // The fake user is shared by all rounds, so the old requests must go for the count of one
        // below to hold.
        fImageUser.fSaveRequests.clear();
        fImageUser.fSavePath = Path("saved");
        fImageUser.fCheck = false;
        {
            TypedDisc disc(c.type);
            AddVolumeTrack(disc, xa, 2056);
            TFSSpec none;
            EXPECT_EQ(Create(disc, none, DiskImageOptions()), 0);
        }
        ASSERT_EQ(fImageUser.fSaveRequests.size(), 1u);
        const std::string& name = fImageUser.fSaveRequests[0].defaultName;
        EXPECT_EQ(name.substr(name.size() - 4), c.suffix);
        EXPECT_TRUE(Read("saved") == c.image);
        // This image keeps its 2056-byte sectors, so the ISO tools, which expect 2048, are not run
        // on it.
        if (c.type == 'GImg') continue;
        std::string out;
        ASSERT_EQ(Run("isoinfo -d -i saved", &out), 0) << out;
        EXPECT_NE(out.find("Volume id: IMAGED"), std::string::npos) << out;
        // The first two cases extract into the same folder, so what the earlier round left is
        // removed before the comparison.
        ASSERT_EQ(Run("rm -rf by-xorriso && xorriso -osirrox on -indev saved -extract / by-xorriso", &out), 0) << out;
        EXPECT_EQ(Run("diff -r tree by-xorriso", &out), 0) << out;
    }
}

TEST_F(ImageFileRecorderTest, AFailedOrCancelledWriteLeavesNoImageAndTheOldOneAsItWas) {
    std::string big(2000 * 2048, 'x');
    for (bool oldImage : {true, false}) {
        SCOPED_TRACE(oldImage);
        if (oldImage) Write("out.iso", "an older image");
        PipelineDisc disc;
        VolumeContent* content = AddVolumeTrack(disc, big, 2048);
        // The track has 2000 sectors, so the write stops in the middle, after part of the image
        // has been produced.
        content->fCancelAt = 600;
        // Starts as false so that the check proves it was set. That also shows that the cancelled
        // write returned normally, since a throw would skip the assignment in Create.
        bool failed = false;
        Create(disc, Spec("out.iso"), DiskImageOptions(), &failed);
        EXPECT_TRUE(failed);
        // No volume folder is made in this test, so the old image is all that may be found, or
        // nothing at all.
        EXPECT_EQ(Listing(), oldImage ? "out.iso " : "");
        if (oldImage) {
            EXPECT_EQ(Read("out.iso"), "an older image");
        }
        // The first round keeps the old image, and the second must begin without one.
        RunCommand("rm -f '" + Path("out.iso") + "'");
    }
}

TEST_F(ImageFileRecorderTest, AFileTheDiscReadsFromIsNotReplaced) {
    std::string volume = MakeVolume(2048);
    PipelineDisc disc;
    VolumeContent* content = AddVolumeTrack(disc, volume, 2048);
    Write("source.iso", "the disc's own source");
    // The disc now claims to read from the very file that is named as the target below.
    content->fSource = Spec("source.iso");
    // The refusal is thrown as 1 after an alert that names the file. It has to come before the
    // target is touched, which the contents and the listing confirm.
    EXPECT_EQ(CodeOf([&] { Create(disc, Spec("source.iso"), DiskImageOptions()); }), 1);
    EXPECT_TRUE(fAlerts.AnyTextContains("cannot replace \"source.iso\""));
    EXPECT_EQ(Read("source.iso"), "the disc's own source");
    EXPECT_EQ(Listing(), "source.iso tree ");
}

TEST_F(ImageFileRecorderTest, ASegmentNameMakesAPlainSeries) {
    std::string volume = MakeVolume(2048);
    PipelineDisc disc;
    AddVolumeTrack(disc, volume, 2048);
    DiskImageOptions options;
    // Both options are set on purpose: a name ending in ".001" overrides them. No pass phrase is
    // asked for, and the segment holds the plain track bytes.
    options.compression = 3;
    options.encryption = 2;
    EXPECT_EQ(Create(disc, Spec("series.001"), options), 0);
    EXPECT_TRUE(fImageUser.fPassphraseRequests.empty());
    EXPECT_EQ(Listing(), "._series.001 series.001 tree ");
    EXPECT_TRUE(Read("series.001") == PaddedTrack(volume, 2048));
}

// Makes every series two segments long, the first one full and sparse, so
// that a small disc tries the commit of a series of more than one segment.
class TwoSegmentRecorder : public CImageFileRecorder {
public:
    CBigFile* OpenImageFile(CDisc* disc, TFSSpec& target, Int64 size, OSType creator, OSType type,
                            DiskImageOptions& options) override {
        CBigFile* file = CImageFileRecorder::OpenImageFile(disc, target, size, creator, type, options);
        // A segment holds 1 GiB, so this length fills the first and puts the last size bytes into
        // the second. Other kinds of file fail the cast and keep their length.
        if (auto* series = dynamic_cast<CSegmentedFile*>(file)) series->SetLength(Int64(1LL << 30) + size);
        return file;
    }
};

// The new series replaces the old one whole or not at all. The failure is
// the second segment's: a folder holds its name, and a folder is never
// exchanged with a file.
TEST_F(ImageFileRecorderTest, ASeriesReplacesTheOldOneWholeOrNotAtAll) {
    std::string volume = MakeVolume(2048);
    // The free round comes first and the blocked one second. Each begins by removing all files of
    // the series, because both leave some behind.
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        RunCommand("cd '" + fFolder + "' && rm -rf series.* ._series.*");
        Write("series.001", "old first");
        if (blocked)
            RunCommand("mkdir '" + Path("series.002") + "'");
        else
            Write("series.002", "old second");
        // The new series has two segments, so on success this third one is a leftover that must
        // disappear; on failure it must stay.
        Write("series.003", "old third");
        PipelineDisc disc;
        AddVolumeTrack(disc, volume, 2048);
        TwoSegmentRecorder recorder;
        TFSSpec target = Spec("series.001");
        const int code = CodeOf([&] { recorder.CreateDiscImage(&disc, nullptr, target, DiskImageOptions()); });
        // A few bytes at most: a new first segment is 1 GiB long.
        std::string first, second;
        Run("head -c 64 series.001", &first);
        // tail counts from 1, so this takes 32768 bytes from offset 32768, where ISO 9660 places
        // its first volume descriptor. The bytes there are not all zero, so a segment that was
        // merely stretched and not written would not match.
        Run("tail -c +32769 series.001 | head -c 32768", &second);
        if (blocked) {
            EXPECT_EQ(code, notAFileErr);
            EXPECT_TRUE(recorder.Failed());
            // The first segment could be replaced without trouble, yet the failure of the second
            // must leave the old one in its place.
            EXPECT_EQ(first, "old first");
            EXPECT_EQ(Read("series.003"), "old third");
            EXPECT_EQ(Listing(), "series.001 series.002 series.003 tree ") << "no part of the new series is left";
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_FALSE(recorder.Failed());
            EXPECT_EQ(Listing(), "._series.001 ._series.002 series.001 series.002 tree ");
            EXPECT_TRUE(second == PaddedTrack(volume, 2048).substr(32768, 32768));
        }
    }
}

// Sees the new image right after it was made, before anything is written.
class ProbingRecorder : public CImageFileRecorder {
public:
    CBigFile* OpenImageFile(CDisc* disc, TFSSpec& target, Int64 size, OSType creator, OSType type,
                            DiskImageOptions& options) override {
        // The base class creates the file first, since the probe needs it on the disk. The working
        // name is looked up, not the target, because the image gets its final name later.
        CBigFile* file = CImageFileRecorder::OpenImageFile(disc, target, size, creator, type, options);
        fSize = size;
        char path[1024];
        struct stat info;
        std::string working = fFolder + "/" + WorkingSpec().GetName().UTF8(1000, path);
        if (stat(working.c_str(), &info) == 0) {
            fLength = info.st_size;
            // st_blocks counts units of 512 bytes whatever the file system's own block size is,
            // which shows the room really taken rather than the apparent length.
            fReserved = static_cast<long long>(info.st_blocks) * 512;
        }
        return file;
    }
    std::string fFolder;
    Int64 fSize = 0;
    // The length stays at -1 if the working file is not found, so a probe that looked in the wrong
    // place fails the test instead of passing it.
    long long fLength = -1, fReserved = 0;
};

// A save that is killed holds no more room than it wrote: the image takes
// its room as it is written, not all of it up front.
TEST_F(ImageFileRecorderTest, TheImageTakesItsRoomAsItIsWritten) {
    PipelineDisc disc;
    AddVolumeTrack(disc, std::string(10 * 2048, 'a'), 2048);
    ProbingRecorder recorder;
    recorder.fFolder = fFolder;
    TFSSpec target = Spec("small.iso");
    EXPECT_EQ(recorder.CreateDiscImage(&disc, nullptr, target, DiskImageOptions()), 0);
    // Ten sectors are padded to the 300 blocks of the smallest track. The recorder thus knows the
    // full 614400 bytes, yet the file it has just made is empty.
    EXPECT_EQ(recorder.fSize, Int64(300 * 2048));
    EXPECT_EQ(recorder.fLength, 0);
    EXPECT_EQ(recorder.fReserved, 0);
    EXPECT_EQ(Read("small.iso").size(), 300u * 2048);
}

} // namespace

namespace {

// Numbered audio sectors, as a sound file delivers them.
class AudioContent : public CDataAudio {
public:
    AudioContent(long sectors, long track) : fSectors(sectors), fTrack(track) {}
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    long GetNumSectors() override { return fSectors; }
    // The caller may pass no extra string, so that pointer is tested before use; name and info are
    // references and are filled in every time.
    void GetDescription(TCFString& name, TCFString& info, TCFString* extra) override {
        name = TCFString(("Song " + std::to_string(fTrack)).c_str());
        info = TCFString();
        if (extra) *extra = TCFString();
    }
    // Starts over at sector 0, while ReadSectors goes on from where the last read ended. A reader
    // therefore has to call this one first and then read in order, as SeekTo does nothing.
    OSErr ReadFirstSectors(char* buffer, long count) override {
        fNext = 0;
        return ReadSectors(buffer, count);
    }
    OSErr ReadSectors(char* buffer, long count) override {
        for (long s = 0; s < count; ++s)
            for (long i = 0; i < 2352; ++i)
                buffer[s * 2352 + i] = PatternByte(fTrack, fNext + s, i);
        // Advanced after the loop, because the loop counts from the old position.
        fNext += count;
        return noErr;
    }
    void SetOffsets(short, short) override {}
    void DoneWriting() override {}
    void SeekTo(long) override {}
    short GetMarkers(short, unsigned long*) override { return 0; }
    void SetFadeIn(unsigned char) override {}
    void SetFadeOut(unsigned char) override {}
    void AdjustDABlocks(CDataAudio*) override {}

    long fSectors, fTrack, fNext = 0;
};

// The resource fork that an AppleDouble file holds (entry 2).
std::vector<UInt8> ResourceForkOf(const std::string& appleDouble) {
    // An empty result stands for data that is too short, a wrong signature or a missing entry 2.
    // The header takes 26 bytes, with the number of entries in its last two.
    auto* p = reinterpret_cast<const UInt8*>(appleDouble.data());
    if (appleDouble.size() < 26 || ReadBE32(p) != 0x00051607) return {};
    UInt16 entries = ReadBE16(p + 24);
    // An entry is 12 bytes long and is read only if it lies wholly in the data: the second one
    // covers bytes 38 to 49, so 50 bytes are needed for it.
    for (size_t i = 0; i < entries && 26 + 12 * (i + 1) <= appleDouble.size(); ++i) {
        const UInt8* entry = p + 26 + 12 * i;
        UInt32 offset = ReadBE32(entry + 4), length = ReadBE32(entry + 8);
        // The fork's range must end within the data too. The offset is widened before the
        // addition, so that two large 32-bit values do not wrap around where size_t has 64 bits.
        if (ReadBE32(entry) == 2 && size_t(offset) + length <= appleDouble.size())
            return std::vector<UInt8>(p + offset, p + offset + length);
    }
    return {};
}

TEST_F(ImageFileRecorderTest, AnAudioDiscBecomesASoundFileWithItsTrackResources) {
    // The expectations below hold for a disc written in one go, so the test stops if that default
    // has changed.
    ASSERT_TRUE(CRecorder::cPreferDAO);
    PipelineDisc disc;
    disc.AddTrack(new CCDDATrack(new AudioContent(400, 1)), 32000);
    disc.AddTrack(new CCDDATrack(new AudioContent(350, 2)), 32000);
    disc.AdjustTrackPauses(false);
    // Kept for the region check at the end, since the start of the first region depends on it.
    long firstPause = disc.NthTrack(1)->GetPauseBeforeTrack();
    bool failed = true;
    EXPECT_EQ(Create(disc, Spec("audio.Sd2f"), DiskImageOptions(), &failed), 0);
    EXPECT_FALSE(failed);
    // The cue sheet beside it names it and its two tracks.
    EXPECT_EQ(Listing(), "._audio.Sd2f audio.Sd2f audio.cue ");
    const std::string sheet = Read("audio.cue");
    EXPECT_EQ(sheet.rfind("FILE \"audio.Sd2f\" MOTOROLA\n", 0), 0u) << sheet;
    EXPECT_NE(sheet.find("TRACK 02 AUDIO"), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("TRACK 03"), std::string::npos) << sheet;

    // The image starts with the first sector of track 1.
    std::string image = Read("audio.Sd2f");
    ASSERT_GE(image.size(), 2352u);
    // Track 1 must begin at byte 0 of the file, without its pause in front. Two sectors are
    // compared so that the step from one to the next is covered too.
    EXPECT_TRUE(image.substr(0, 2352 * 2) == [] {
        std::string first;
        for (long s = 0; s < 2; ++s)
            for (long i = 0; i < 2352; ++i)
                first += PatternByte(1, s, i);
        return first;
    }());

    ResourceForkModel model;
    std::vector<UInt8> fork = ResourceForkOf(Read("._audio.Sd2f"));
    ASSERT_EQ(ResourceForkCodec::Parse(fork.data(), fork.size(), model, nullptr), noErr);
    std::map<std::pair<ResType, SInt16>, const ResourceItem*> found;
    std::set<ResType> types;
    for (const ResourceItem& item : model.items) {
        // The pointers refer to items inside the model, which must stay unchanged while the map is
        // in use.
        found[{item.type, item.id}] = &item;
        types.insert(item.type);
    }
    struct Format {
        SInt16 id;
        const char* name;
        const char* value;
    } formats[] = {{1000, "sample-size", "2"}, {1001, "sample-rate", "44100"}, {1002, "channels", "2"}};
    for (const Format& f : formats) {
        // Looking up a missing resource adds a null entry to the map, which the next check
        // catches.
        const ResourceItem* item = found[{'STR ', f.id}];
        ASSERT_NE(item, nullptr) << f.id;
        EXPECT_EQ(item->name, f.name);
        // A 'STR ' resource is a Pascal string: the first byte is the length and the text follows,
        // so "44100" is stored behind a 5.
        EXPECT_EQ(std::string(item->data.begin() + 1, item->data.end()), f.value);
        EXPECT_EQ(size_t(item->data[0]), std::strlen(f.value));
    }
    for (ResType type : {'ddRL', 'sdML', 'KAit', 'KAid', 'KAat'})
        EXPECT_EQ(types.count(type), 1u) << std::string(1, char(type >> 24));

    CSd2RegionDataArray regions(Spec("audio.Sd2f"));
    SDII_RegionRec first;
    ASSERT_TRUE(regions.GetRegionFromID(&first, 1));
    // A sector holds 588 stereo samples of 4 bytes, which makes 2352. With a pause of 150 blocks
    // the region starts at sample 0; each block more moves it by 588.
    EXPECT_EQ(first.start, (-150 + firstPause) * 588);
    unsigned long creator = 0, type = 0;
    UFSSpec::GetCreatorAndType(Spec("audio.Sd2f"), creator, type);
    EXPECT_EQ(type, 'Sd2f');
    EXPECT_EQ(creator, 'ZAv3');
}

} // namespace
