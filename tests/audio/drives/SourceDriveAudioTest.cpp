// An audio CD made from WAV files in an emulated drive, read as a source
// drive: its table of contents and identity, and its audio through the
// extractor compared with the WAVs' own samples.
#include "diskarbitration/DiskArbTesting.h"
#include "iokit/EmulatedRecorders.h"
#include "src/audio/CTOC.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/extraction/CAudioExtractor.h"
#include "src/audio/titles/UCDDB.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UXDriver.h"
#include "src/recording/devices/XDriver.h"
#include "tests/platform/iokit/MmcSimTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Collects the command's standard output as raw bytes, so zero bytes in sample data survive. The
// exit status is dropped, and a pipe that cannot open gives the same empty string as a silent
// command; callers have to judge by what came back.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

class SourceDriveAudio : public MmcSimTest {
protected:
    void SetUp() override {
        MmcSimTest::SetUp();
        // The manager is installed by address and is a member of this fixture, so TearDown has to
        // take it out again before the fixture is destroyed, or the next test would meet a
        // dangling pointer.
        DASetTestVolumeManager(&fManager);
    }
    void TearDown() override {
        DASetTestVolumeManager(nullptr);
        // fService is still null here in the tests that plug their drive into a registry instead
        // of making a service.
        IOObjectRelease(fService);
        MmcSimTest::TearDown();
    }

    // Two WAVs of 300 and 150 sectors as the two audio tracks of a CD; false
    // when sox cannot make them.
    bool MakeDiscFromWAVs() {
        std::string medium;
        for (const char* wave : {"sine 440", "square 1000"}) {
            // The first four letters give sine.wav and squa.wav, so the second WAV does not
            // overwrite the first.
            std::string path = Path(std::string(wave).substr(0, 4) + ".wav");
            // An empty medium marks the first pass: 4 seconds at 75 sectors make 300 sectors, then
            // 2 seconds make 150.
            double seconds = medium.empty() ? 4.0 : 2.0;
            Shell("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) + " " + wave +
                  " vol 0.5 2>/dev/null");
            // The disc holds the little-endian samples; the WAVs' big-endian form is what reading gives.
            std::string little = Shell("sox '" + path + "' -L -t raw - 2>/dev/null");
            fBigEndian += Shell("sox '" + path + "' -B -t raw - 2>/dev/null");
            // One second is 44100 frames of 4 bytes, which is 75 * 2352 = 176400 bytes, so the
            // first WAV must give 705600. A sox that failed gives an empty string and is caught
            // here as well.
            if (little.size() != size_t(seconds * 75 * 2352)) return false;
            medium += little;
        }
        WriteFile("medium.bin", medium);
        // Start and length of the tracks must agree with the WAVs: 0 + 300 = 300 and 300 + 150 =
        // 450, the lead-out expected below.
        WriteFile("medium.bin.layout", "session 1 final 0\ntrack 1 0 300 0 1\ntrack 2 300 150 0 1\n");
        fDrive = MakeDrive(MmcSimMedium::CDR);
        // Moves the test's own clock past the spin-up time without any real waiting. It has to
        // come before the first question to the drive.
        fClock.Advance(2 * kMmcSimSpinUpNanos);
        fService = MakeEmulatedRecorderService(fDrive, MmcSimIdentity{}, 0);
        io_object_t object = UXDriver::GetDriverChildOf(fService);
        if (!object) return false;
        fDriver.Adopt(new XDriver(object));
        IOObjectRelease(object);
        return true;
    }

    // Comparing this count before and after a call shows whether the call sent the drive anything.
    int Commands() const { return int(fDrive->CommandLog().size()); }

    DAMemoryVolumeManager fManager;
    std::shared_ptr<MmcSimDrive> fDrive;
    io_object_t fService = nullptr;
    TDriver fDriver;
    std::string fBigEndian;
};

TEST_F(SourceDriveAudio, TheDriveKnowsItsDiscAndReadsTheWAVsSamples) {
    if (system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    ASSERT_TRUE(MakeDiscFromWAVs());
    CCDDriver driver(fDriver);
    // CheckCD reports a change, not mere presence: true for a disc this driver has not seen yet,
    // false on the second call below.
    EXPECT_TRUE(driver.CheckCD());
    CTOC* toc = driver.GetTOC();
    ASSERT_EQ(toc->NumTracks(), 2);
    EXPECT_EQ(toc->TrackStart(2), 300);
    EXPECT_EQ(toc->LeadOutStart(1), 450);
    EXPECT_EQ(driver.GetDiscID(), toc->GetDiscID());
    EXPECT_EQ(driver.GetDiscID() >> 24, 2u);
    char text[UCDDB::kTOCTextSize];
    UCDDB::GetCddbTOC(toc, text);
    // The text counts from 150 sectors (2 seconds) before sector 0: 0 + 150, 300 + 150 and the
    // lead-out 450 + 150.
    EXPECT_STREQ(text, "150 450 600");
    EXPECT_FALSE(driver.CheckCD()) << "the same disc again";

    // 450 sectors take several blocks, so both ways of joining them, plain and with overlap, must
    // give the same bytes.
    for (unsigned char overlap : {0, 1}) {
        CAudioExtractor extractor;
        extractor.SetOverlapFlag(overlap);
        extractor.SetDiscSegment(fDriver, 0, 450);
        std::string read(450 * 2352, '\0');
        extractor.ReadSampleFrames(read.data(), 450 * 588);
        EXPECT_TRUE(read == fBigEndian) << "overlap " << int(overlap);
    }

    // A quiesced drive is left alone.
    int before = Commands();
    // The count is taken before this call, so Quiescence itself may not send a command either.
    driver.Quiescence(true);
    EXPECT_FALSE(driver.CheckCD());
    EXPECT_EQ(Commands(), before);
}

} // namespace

#include "src/audio/drives/UCDDriverPool.h"
#include "src/recording/cdtext/CDTextGroup.h"
#include "tests/support/FakeRegistrySource.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/foundation/messages/CMessenger.h"

namespace {

// Counts the questions and answers none of them.
class CountingMessenger : public CMessenger {
public:
    CountingMessenger() : CMessenger(128, 128) {}
    bool RequestInteraction(unsigned char, long) override {
        ++asked;
        return false;
    }
    int asked = 0;
};

// One byte of the 256 is kept back for the terminating zero that the conversion to std::string
// relies on.
std::string U(const TCFString& text) {
    char out[256];
    text.UTF8(sizeof out - 1, out);
    return out;
}

TEST_F(SourceDriveAudio, TheDrivePoolFindsTheDiscAndItsCDTextNamesIt) {
    // The disc's CD-Text as the program writes it.
    CDTextGroup written(short(2));
    // Index 0 stands for the disc as a whole: these two come back below as the disc's title and
    // artist, not a track's.
    written.SetTitle(0, TCFString("Kavor"));
    written.SetArtist(0, TCFString("Owner"));
    std::vector<UInt8> bytes(2 * CDTextBlock::kBlockBytes);
    long length = written.BuildCDTextGroup(bytes.data());
    std::string layout = "session 1 final 0\ntrack 1 0 300 0 1\ntrack 2 300 150 0 1\n";
    // Writes one layout line of 36 hex digits for each 18-byte pack. The condition leaves out an
    // incomplete pack at the end: a length of 36 gives packs at 0 and 18.
    for (long at = 0; at + 18 <= length; at += 18) {
        layout += "cdtext ";
        for (long i = 0; i < 18; ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", bytes[size_t(at + i)]);
            layout += hex;
        }
        layout += "\n";
    }
    // Silence is enough, because this test looks at the table of contents and the CD-Text, which
    // come from the layout.
    WriteFile("medium.bin", std::string(450 * 2352, '\0'));
    WriteFile("medium.bin.layout", layout);
    fDrive = MakeDrive(MmcSimMedium::CDR);
    fClock.Advance(2 * kMmcSimSpinUpNanos);
    auto registry = std::make_shared<FakeRegistrySource>();
    registry->PlugEmulated(fDrive, MmcSimIdentity{}, 0);
    IORegistrySetSource(registry);

    // The pool is static and outlives a test. It is emptied first and filled only after the
    // registry source is in place, so that it finds this test's drive.
    UCDDriverPool::DisposePool();
    UCDDriverPool::InitPool(true);
    ASSERT_GE(UCDDriverPool::NumDrivers(), 1);
    CCDDriver* driver = nullptr;
    unsigned long id = 0;
    // Stops at the first drive with a nonzero id and leaves driver pointing at it; 0 means that no
    // disc was identified.
    for (short i = 0; i < UCDDriverPool::NumDrivers() && !id; ++i) {
        driver = UCDDriverPool::NthDriver(i);
        id = UCDDriverPool::DiscIDFromDriver(driver->GetDriver());
    }
    ASSERT_NE(id, 0u);
    EXPECT_EQ(UCDDriverPool::CDDriverFromDiscID(id), driver);
    EXPECT_EQ(UCDDriverPool::CDDriverFromDiscID(0), nullptr);
    long start = 0, stop = 0;
    ASSERT_TRUE(UCDDriverPool::GetTrackStartStop(id, 2, start, stop));
    EXPECT_EQ(start, 300);
    // The stop is the sector after the track's last one: 300 + 150 = 450.
    EXPECT_EQ(stop, 450);
    EXPECT_FALSE(UCDDriverPool::GetTrackStartStop(id, 3, start, stop));

    CountingMessenger user;
    // Titles are kept by disc id, and the id counts only the lead-out. Other discs of 450 sectors
    // share it, so titles left by an earlier test could answer for this one.
    UTitlePool::DisposeForTesting();
    UAudioCDTitles::ResetForTesting();
    UAudioCDTitles::CheckDiscTitle(id);
    EXPECT_EQ(user.asked, 0) << "a disc with CD-Text is never asked about";
    EXPECT_EQ(U(UTitlePool::GetDiscTitle(id)), "Kavor");
    EXPECT_EQ(U(UTitlePool::GetDiscArtist(id)), "Owner");
    UTitlePool::DisposeForTesting();
    UCDDriverPool::DisposePool();
    // An empty source replaces the one holding the drive, so later tests do not find it.
    IORegistrySetSource(std::make_shared<FakeRegistrySource>());
}

} // namespace

namespace {

TEST_F(SourceDriveAudio, ThePreferredDriveIsFoundAgainByItsRecord) {
    WriteFile("medium.bin", std::string(450 * 2352, '\0'));
    WriteFile("medium.bin.layout", "session 1 final 0\ntrack 1 0 450 0 1\n");
    fDrive = MakeDrive(MmcSimMedium::CDR);
    auto registry = std::make_shared<FakeRegistrySource>();
    registry->PlugEmulated(fDrive, MmcSimIdentity{}, 0);
    IORegistrySetSource(registry);
    UCDDriverPool::DisposePool();
    UCDDriverPool::InitPool(true);
    ASSERT_EQ(UCDDriverPool::NumDrivers(), 1);

    TDriver drive;
    tCDDriverIdentification record;
    UCDDriverPool::GetPreferredDriverInfo(drive, record);
    EXPECT_FALSE(drive.IsEmpty());
    EXPECT_GT(record.deviceDescription[0], 0);
    // FindDriver gives an index into the pool, here the sole drive at 0, and -1 when nothing fits.
    EXPECT_EQ(UCDDriverPool::FindDriver(drive, record), 0);

    // Without the drive, its record alone finds it; a record of nothing finds none.
    TDriver none;
    EXPECT_EQ(UCDDriverPool::FindDriver(none, record), 0);
    tCDDriverIdentification typeOnly;
    std::memcpy(typeOnly.deviceType, record.deviceType, sizeof record.deviceType);
    // The type alone is enough to find the drive, unless the drive reported an empty type; the
    // record then says nothing and must find none.
    EXPECT_EQ(UCDDriverPool::FindDriver(none, typeOnly), record.deviceType[0] ? 0 : -1);
    tCDDriverIdentification empty;
    EXPECT_EQ(UCDDriverPool::FindDriver(none, empty), -1);
    tCDDriverIdentification other;
    // The description is a length byte followed by its letters, with no terminating zero: 5, then
    // "Other".
    other.deviceDescription[0] = 5;
    std::memcpy(other.deviceDescription + 1, "Other", 5);
    EXPECT_EQ(UCDDriverPool::FindDriver(none, other), -1);

    // A drive gone since the last refresh leaves the pool.
    registry->UnplugAll();
    // InitPool runs without DisposePool before it, so the refresh itself has to drop the missing
    // drive.
    UCDDriverPool::InitPool(true);
    EXPECT_EQ(UCDDriverPool::NumDrivers(), 0);
    EXPECT_EQ(UCDDriverPool::NthDriver(0), nullptr);
    UCDDriverPool::DisposePool();
    IORegistrySetSource(std::make_shared<FakeRegistrySource>());
}

} // namespace

namespace {

// Two discs of the same length but other tracks: the second is seen.
TEST_F(SourceDriveAudio, ANewDiscOfTheOldLengthIsSeen) {
    WriteFile("medium.bin", std::string(450 * 2352, '\0'));
    WriteFile("medium.bin.layout", "session 1 final 0\ntrack 1 0 300 0 1\ntrack 2 300 150 0 1\n");
    // Both media hold the same 450 sectors of zeros; just the layouts tell them apart.
    WriteFile("other.bin", std::string(450 * 2352, '\0'));
    WriteFile("other.bin.layout", "session 1 final 0\ntrack 1 0 200 0 1\ntrack 2 200 250 0 1\n");
    MmcSimConfig config;
    config.mediumPath = Path("medium.bin");
    config.medium = MmcSimMedium::CDR;
    config.nextMedia = {Path("other.bin")};
    std::string error;
    fDrive = MmcSimDrive::Create(config, &error, &fClock);
    ASSERT_TRUE(fDrive) << error;
    fClock.Advance(2 * kMmcSimSpinUpNanos);
    fService = MakeEmulatedRecorderService(fDrive, MmcSimIdentity{}, 0);
    io_object_t object = UXDriver::GetDriverChildOf(fService);
    ASSERT_TRUE(object);
    fDriver.Adopt(new XDriver(object));
    IOObjectRelease(object);

    CCDDriver driver(fDriver);
    ASSERT_TRUE(driver.CheckCD());
    EXPECT_EQ(driver.GetTOC()->TrackStart(2), 300);
    unsigned long first = driver.GetDiscID();
    // The two presses take the first disc out and bring in the one from nextMedia. The new disc
    // needs its own spin-up time before CheckCD.
    fDrive->PressTrayButton();
    fDrive->PressTrayButton();
    fClock.Advance(2 * kMmcSimSpinUpNanos);
    // The change must be seen although lead-out and id are unchanged, so comparing ids alone would
    // miss it.
    EXPECT_TRUE(driver.CheckCD());
    EXPECT_EQ(driver.GetTOC()->TrackStart(2), 200);
    EXPECT_EQ(driver.GetTOC()->DiscSize(), 450);
    // The identity of the disc counts only the lead-out: both discs share it.
    EXPECT_EQ(driver.GetDiscID(), first);
}

} // namespace
