// An emulated recorder seen as a source drive: its block-storage driver and
// disc, read through the device file with the same commands a real drive
// takes, compared with what the medium file holds.
#include "diskarbitration/DiskArbTesting.h"
#include "iokit/BlockStorage.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/CDDeviceFile.h"
#include "security/SecurityTesting.h"
#include "src/recording/devices/TDrive.h"
#include "src/recording/devices/XDrive.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UXDriver.h"
#include "src/recording/devices/XDriver.h"
#include "tests/platform/iokit/MmcSimTestSupport.h"
#include "tests/support/AuthOpenLauncher.h"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// Audio fills blocks 0 to 299, blocks 300 to 449 are the 150-block gap, and data fills 450 to 749.
// In the medium file every block takes 2352 bytes, whatever its track holds.
constexpr UInt32 kAudioBlocks = 300, kDataStart = 450, kDataBlocks = 300, kStride = 2352;
// Twelve characters here and thirteen digits in the catalogue number, which is why the tests read
// them into buffers of 13 and 14 bytes.
const char* const kISRC = "USABC0400001";
const char* const kMCN = "0123456789012";
const char* const kCDTextPacks = "800000004b61766f7200000000000000a1b2"
                                 "810000004f776e657200000000000000c3d4";

// The value depends on block and offset, so a read from the wrong place shows. Neighbouring bytes
// differ too, which makes a swap visible: block 10 starts 70, 71.
UInt8 AudioByte(UInt32 block, UInt32 i) { return UInt8(block * 7 + i); }
UInt8 DataByte(UInt32 block, UInt32 i) { return UInt8(block ^ (i * 3)); }

class EmulatedSourceDrive : public MmcSimTest {
protected:
    void SetUp() override {
        MmcSimTest::SetUp();
        // Puts an in-memory volume manager in place of the system's, so eject requests are
        // recorded and can be read back through Requests().
        DASetTestVolumeManager(&fManager);
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture is destroyed.
        DASetTestVolumeManager(nullptr);
        IOObjectRelease(fService);
        MmcSimTest::TearDown();
    }

    // An audio track and a mode 1 data track, with an ISRC, a catalogue
    // number and CD-Text, in the medium file and its layout.
    void MakeWrittenDisc(std::vector<std::string> faults = {}) {
        // Zero-filled for 750 blocks of 2352 bytes, so the gap between the tracks needs no further
        // writing.
        std::string medium((kDataStart + kDataBlocks) * kStride, '\0');
        for (UInt32 b = 0; b < kAudioBlocks; ++b)
            for (UInt32 i = 0; i < kStride; ++i) medium[b * kStride + i] = char(AudioByte(b, i));
        // Data blocks carry 2048 bytes at the start of their 2352-byte slot, and the rest of the
        // slot stays zero.
        for (UInt32 b = kDataStart; b < kDataStart + kDataBlocks; ++b)
            for (UInt32 i = 0; i < 2048; ++i) medium[b * kStride + i] = char(DataByte(b, i));
        WriteFile("medium.bin", medium);
        // The layout file sits beside the medium file under the same name plus ".layout". Each
        // CD-Text pack gets its own line, so the 72 hex digits are cut in two halves of 36, or 18
        // bytes each.
        WriteFile("medium.bin.layout", std::string("session 1 final 0\n") + "track 1 0 300 0 1\n" +
                                           "track 2 450 300 8 0\n" + "isrc 1 " + kISRC + "\n" + "catalog " +
                                           kMCN + "\n" + "cdtext " + std::string(kCDTextPacks, 36) + "\n" +
                                           "cdtext " + std::string(kCDTextPacks + 36) + "\n");
        Attach(MakeDrive(MmcSimMedium::CDR, std::move(faults)));
    }

    void Attach(std::shared_ptr<MmcSimDrive> drive) {
        fDrive = drive;
        // Moves the simulated clock past the spin-up time, so the drive is ready without a real
        // wait.
        fClock.Advance(2 * kMmcSimSpinUpNanos);
        // Attach may run twice in one test, as when a drive without a disc is followed by one with
        // a disc. The earlier service is released before its pointer is overwritten; on the first
        // call the pointer is null.
        IOObjectRelease(fService);
        fService = MakeEmulatedRecorderService(drive, MmcSimIdentity{}, 0);
        io_object_t object = UXDriver::GetDriverChildOf(fService);
        ASSERT_TRUE(object);
        fDriver.Adopt(new XDriver(object));
        IOObjectRelease(object);
    }

    // Counts over the whole command log of the current drive, so tests compare totals before and
    // after a call rather than expect zero.
    int Count(UInt8 opcode) {
        int n = 0;
        for (const std::vector<UInt8>& cdb : fDrive->CommandLog()) n += !cdb.empty() && cdb[0] == opcode;
        return n;
    }

    DAMemoryVolumeManager fManager;
    std::shared_ptr<MmcSimDrive> fDrive;
    io_object_t fService = nullptr;
    TDriver fDriver;
};

TEST_F(EmulatedSourceDrive, TOCAndDiscIdentitiesAreWhatWasWritten) {
    MakeWrittenDisc();
    ASSERT_TRUE(fDriver.HasMedia());
    EXPECT_TRUE(fDriver.IsCDDriver());
    DriverGestaltMediaInfoResponse info;
    ASSERT_EQ(fDriver.GetMediaInfo(info), 0);
    EXPECT_EQ(info.blockSize, 2048u);
    EXPECT_EQ(info.mediaType, kMediaTypeCDR);

    char toc[1024] = {};
    ASSERT_EQ(fDriver.GetTOC6(toc, sizeof toc), 0);
    // The same question put straight to the drive: READ TOC, format 2 for the full TOC, with an
    // allocation length of 0x0400, the 1024 bytes of the buffer above.
    std::vector<UInt8> full = Ask(*fDrive, {0x43, 0x02, 0x02, 0, 0, 0, 1, 0x04, 0x00, 0}, 1024);
    ASSERT_GE(full.size(), 4u);
    EXPECT_EQ(std::vector<UInt8>(toc, toc + full.size()), full) << "the medium's TOC is the drive's full TOC";
    long blocks = 0;
    ASSERT_EQ(fDriver.GetTOC2(&blocks), 0);
    // The disc's size is where its last track ends, 450 + 300 = 750 blocks, so the gap is counted
    // too.
    EXPECT_EQ(blocks, long(kDataStart + kDataBlocks));
    EXPECT_EQ(fDriver.GetTOC1(nullptr), -50);

    char mcn[14], isrc[13];
    ASSERT_EQ(fDriver.ReadMCN(mcn), 0);
    EXPECT_STREQ(mcn, kMCN);
    ASSERT_EQ(fDriver.ReadISRC(1, isrc), 0);
    EXPECT_STREQ(isrc, kISRC);

    // Sixteen bytes more than a 16-bit length can express. The filler 0x7F shows whether anything
    // was written past byte 65534.
    std::vector<char> text(65535 + 16, 0x7F);
    ASSERT_EQ(fDriver.GetCDText(text.data(), 65535 + 16), 0);
    // The length field does not count its own two bytes: 2 more header bytes and 36 bytes of packs
    // make 38. The packs therefore start at offset 4.
    EXPECT_EQ(ReadBE16(text.data()), 2u + 36u);
    std::string packs;
    for (int i = 0; i < 36; ++i) {
        char hex[3];
        // The cast matters where char is signed: without it a byte such as 0xA1 would be
        // sign-extended and print as more than two digits.
        std::snprintf(hex, sizeof hex, "%02x", UInt8(text[4 + i]));
        packs += hex;
    }
    EXPECT_EQ(packs, kCDTextPacks);
    EXPECT_EQ(text[65535], 0x7F) << "a reply never passes 65535 bytes";
}

TEST_F(EmulatedSourceDrive, AudioComesWithEachSamplesBytesSwapped) {
    MakeWrittenDisc();
    std::vector<char> audio(2 * 2352, 0);
    ASSERT_EQ(fDriver.ReadAudio(10, 2, audio.data()), 0);
    for (UInt32 i = 0; i < 2 * 2352; ++i) {
        UInt32 block = 10 + i / 2352, at = i % 2352;
        // Flipping the lowest bit pairs each even offset with the odd one after it, so output byte
        // 0 of block 10 must be 71 and byte 1 must be 70. As 2352 is even, no pair crosses a block
        // boundary.
        UInt32 from = at ^ 1; // 1-0-3-2
        ASSERT_EQ(UInt8(audio[i]), AudioByte(block, from)) << "byte " << i;
    }
    int reads = Count(0xBE);
    std::vector<char> untouched(16, 0x11);
    EXPECT_EQ(fDriver.ReadAudio(10, 0, untouched.data()), 0);
    EXPECT_EQ(untouched, std::vector<char>(16, 0x11)) << "nothing read, nothing swapped";
    EXPECT_LE(Count(0xBE), reads + 1);
}

TEST_F(EmulatedSourceDrive, RefusedCDReadsFallBackToBlockReadsOnlyFor2048) {
    // Every READ CD (0xBE) is refused as an illegal request, so data can arrive only through
    // another command.
    MakeWrittenDisc({"fail 0xBE sense 5/24/0"});
    std::vector<char> data(2 * 2048);
    // One refused READ CD, then the same blocks by READ(10), opcode 0x28. The caller sees success
    // and the right bytes.
    ASSERT_EQ(fDriver.RawRead(data.data(), kDataStart + 5, 2, 2048), 0);
    for (UInt32 i = 0; i < 2048; ++i) ASSERT_EQ(UInt8(data[i]), DataByte(kDataStart + 5, i));
    EXPECT_EQ(Count(0xBE), 1);
    ASSERT_EQ(fDriver.RawRead(data.data(), kDataStart + 7, 1, 2048), 0);
    EXPECT_EQ(Count(0xBE), 1) << "plain reads until the device file closes";
    // Closing the device file also drops the memory of the refusal, so the next read starts with
    // READ CD again.
    fDriver.Quiescence(true);
    ASSERT_EQ(fDriver.RawRead(data.data(), kDataStart + 7, 1, 2048), 0);
    EXPECT_EQ(Count(0xBE), 2) << "after closing, the CD read is tried again";

    int blockReads = Count(0x28);
    std::vector<char> mode2(2336);
    // READ(10) delivers just the 2048 user bytes of a block and cannot supply a 2336-byte sector,
    // so here the refusal reaches the caller.
    EXPECT_NE(fDriver.RawRead(mode2.data(), kDataStart, 1, 2336), 0);
    EXPECT_EQ(Count(0x28), blockReads) << "no plain reads for 2336-byte sectors";
    // A block size of 2000 is no known sector form and is rejected as a bad parameter.
    EXPECT_EQ(fDriver.RawRead(mode2.data(), kDataStart, 1, 2000), -50);
}

TEST_F(EmulatedSourceDrive, OpenTrayWithoutMediaOnlyMovesTheTray) {
    Attach(MakeDrive(MmcSimMedium::None));
    EXPECT_FALSE(fDriver.HasMedia());
    EXPECT_EQ(fDriver.OpenTray(), 0);
    EXPECT_TRUE(fDrive->GetState().trayOpen);
    EXPECT_TRUE(fManager.Requests().empty()) << "no disk arbitration request";

    // With a disc, the whole medium is unmounted and ejected.
    fManager.AddDisk("mmcsim0");
    MakeWrittenDisc();
    EXPECT_EQ(fDriver.OpenTray(), 0);
    // The earlier OpenTray left no request, so this list holds the one eject of the whole disk and
    // no separate unmount.
    EXPECT_EQ(fManager.Requests(), std::vector<std::string>{"eject mmcsim0"});
}

// Drivers as the registry shows them, with the features they report.
io_object_t FakeDriver(long cdFeatures, long dvdFeatures, const char* path) {
    auto* service = new IORegistryObject(path, "IOSCSIPeripheralDeviceNub", nullptr);
    auto* driver = new IORegistryObject(std::string(path) + "/driver", kIODVDBlockStorageDriverClass, service);
    // The driver node must hold its parent from here on, since service is still written to below.
    // The caller receives the driver's one reference and has to release it.
    service->Release();
    // The features belong to the driver node, the vendor and revision to its parent. No product
    // name is set, which is why the description reads "ACME 1.0" with a single space.
    driver->numberProperties[kIOPropertyCDFeatures] = cdFeatures;
    driver->numberProperties[kIOPropertyDVDFeatures] = dvdFeatures;
    service->stringProperties[kIOPropertyVendorNameKey] = "ACME";
    service->stringProperties[kIOPropertyProductRevisionLevelKey] = "1.0";
    return driver;
}

std::string Text(const TCFString& text) {
    char out[256];
    // 255 characters at most leave room for the terminator, and the returned std::string is made
    // before the local buffer goes away.
    return text.UTF8(255, out);
}

TEST(SourceDriveDescription, TypesFromFeatures) {
    struct Case {
        // Both are bit masks. When each yields a name, the two are joined as in "DVD-RAM/CD-R";
        // the DVD-R row shows no CD part although its CD mask is not zero.
        long cd, dvd;
        const char* type;
    } cases[] = {
        {2, 2 + 4 + 16, "DVD-R"},       // the DVD-R test comes last and wins
        {0, 2, "DVD-ROM"},              // reads only: no CD part
        {2 | 4 | 8, 0, "CD-RW"},
        {2 | 4, 2 | 8, "DVD-RAM/CD-R"},
        {0, 0, "CD-ROM"},
    };
    for (const Case& c : cases) {
        io_object_t object = FakeDriver(c.cd, c.dvd, "fake:drive");
        TDriver driver;
        driver.Adopt(new XDriver(object));
        EXPECT_EQ(Text(driver.GetDeviceType()), c.type) << c.cd << "/" << c.dvd;
        EXPECT_EQ(Text(driver.GetDeviceDescription()), "ACME 1.0") << "a missing part goes with its separator";
        EXPECT_EQ(driver.IsDVDRAM(), std::string(c.type).starts_with("DVD-RAM"));
        IOObjectRelease(object);
    }
}

TEST(SourceDriveDescription, EmptyHandlesAnswerWithoutFailing) {
    TDriver none;
    char buffer[64];
    long blocks = 0;
    DriverGestaltMediaInfoResponse info;
    TDrive drive;
    // The calls run while this array is built. Questions get a harmless answer, calls that need a
    // device give -56, and LockMedia and Quiescence give -50. UnmountAll returns a truth value, so
    // its 0 means false, not success.
    struct {
        const char* what;
        long got, expected;
    } answers[] = {
        {"HasMedia", none.HasMedia(), 0},
        {"CanSleep", none.CanSleep(), 1},
        {"UnmountAll", none.UnmountAll(), 0},
        {"CountDriverVolumes", none.CountDriverVolumes(), 0},
        {"GetTOC2", none.GetTOC2(&blocks), -56},
        {"GetCDText", none.GetCDText(buffer, 64), -56},
        {"RawRead", none.RawRead(buffer, 0, 1, 2048), -56},
        {"OpenTray", none.OpenTray(), -56},
        {"GetMediaInfo", none.GetMediaInfo(info), -56},
        {"ReadFromDrive", none.ReadFromDrive(drive, buffer, 0, 1), -56},
        {"LockMedia", none.LockMedia(true), -50},
        {"Quiescence", none.Quiescence(true), -50},
    };
    for (const auto& answer : answers) EXPECT_EQ(answer.got, answer.expected) << answer.what;
    EXPECT_TRUE(Text(none.GetDeviceType()).empty());
    EXPECT_TRUE(none == TDriver());
}

} // namespace

namespace {

// Replies that claim more than they carry, or carry less than asked.
TEST_F(EmulatedSourceDrive, RepliesStayInsideTheirBuffers) {
    // The length field claims 0xFFFF bytes, but the reply is 4 header bytes and 100 more. The
    // other fault cuts the sub-channel reply to 12 bytes.
    std::string big = "FFFF0101" + std::string(200, 'A');
    MakeWrittenDisc({"reply 0x43 " + big, "short 0x42 12"});
    std::vector<char> text(64 + 16, 0x55);
    ASSERT_EQ(fDriver.GetCDText(text.data(), 64), 0);
    // Of the 64 bytes asked for, the length field itself takes 2, which leaves 62. A caller that
    // trusts the field then stays inside its buffer.
    EXPECT_EQ(ReadBE16(text.data()), 62u) << "the length field is cut to what arrived";
    EXPECT_EQ(std::vector<char>(text.begin() + 64, text.end()), std::vector<char>(16, 0x55));

    char mcn[14];
    // The filler shows that a failed read leaves the caller's buffer as it was.
    std::memset(mcn, 0x33, sizeof mcn);
    EXPECT_EQ(fDriver.ReadMCN(mcn), -36) << "a short sub-channel reply is no catalogue number";
    EXPECT_EQ(mcn[0], 0x33);
    char isrc[13];
    EXPECT_EQ(fDriver.ReadISRC(1, isrc), -36);
}

} // namespace

namespace {

// A disk node the user has no rights to is opened by the privileged helper;
// any other refusal is not taken there.
TEST_F(EmulatedSourceDrive, AnOpenRefusedForRightsGoesThroughThePrivilegedHelper) {
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    MakeWrittenDisc();
    WriteFile("launcher", kavortest::kAuthOpenLauncher);
    chmod(Path("launcher").c_str(), 0755);
    WriteFile("mode", "ok");
    std::string payload(1024, 'a');
    // Block 0 is all 'a' and block 1 all 'b', so reading "bbb" proves that the read went to block
    // 1 of the file the helper opened.
    payload.replace(512, 512, std::string(512, 'b'));
    WriteFile("payload", payload);
    AuthorizationTestingSetPaths("/usr/bin/true", Path("launcher").c_str());
    io_object_t driver = UXDriver::GetDriverChildOf(fService);
    io_object_t medium = UXDriver::GetWholeMediaChild(driver);
    ASSERT_TRUE(medium);
    const std::string node = "/dev/" + UXDriver::GetObjectBSDName(medium);

    struct Case {
        int error;
        bool helped;
    } cases[] = {{EACCES, true}, {EPERM, true}, {EIO, false}};
    for (const Case& c : cases) {
        // Removes the arguments noted in the case before. A missing file reads as an empty string,
        // which is what the EIO case expects.
        std::remove(Path("args.json").c_str());
        DKTestingRefuseOpens(c.error);
        // A new drive object for each case, so the device node is opened again and meets the
        // refusal set just above.
        auto* drive = new XDrive(medium);
        drive->Retain();
        char block[512] = {};
        EXPECT_EQ(drive->Read(block, 1, 1), c.helped ? 0 : -36) << c.error;
        drive->Release();
        EXPECT_EQ(std::string(block, 3), c.helped ? "bbb" : std::string(3, '\0')) << c.error;
        std::ifstream args(Path("args.json"));
        std::string text((std::istreambuf_iterator<char>(args)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, c.helped ? "[\"/usr/bin/true\", \"open-device\", \"" + node + "\"]" : "") << c.error;
    }
    // These settings are global, so the refusals and the replaced paths are undone for the tests
    // that follow.
    DKTestingRefuseOpens(0);
    AuthorizationTestingSetPaths(nullptr, nullptr);
    IOObjectRelease(medium);
    IOObjectRelease(driver);
}

} // namespace
