// Tracks and segments of an audio CD in an emulated drive: the number a
// file of the CD stands for, fades at the ends of a whole read and none in
// the middle, the silence strip that spares the session's last track and
// runs once, pauses kept from the CD, records that open without their CD,
// which is then asked for, and dragged regions checked before they are read.
#include "tests/support/LoopApplicationTest.h"
#include "tests/support/FailureCode.h"

#include "base/Endian.h"
#include "carbon/HeadlessPresenter.h"
#include "files/volumes/FSVolumeDevice.h"
#include "iokit/EmulatedRecorders.h"
#include "src/audio/CTOC.h"
#include "src/foundation/collections/CArray.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/contents/sound/CDataAudioDiscSegment.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/UDisc.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/threads/LXThread.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/CRecorder.h"
#include "tests/disc/DiscTestSupport.h"
#include "tests/foundation/threads/ThreadTestSupport.h"
#include "tests/support/FakeRegistrySource.h"
#include "tests/support/FixedRegistry.h"
#include "tests/support/Utf8.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr UInt16 kVK_Escape = 0x35;
// One CD audio sector holds 588 stereo frames of two 16-bit samples, and 588 * 4 = 2352 bytes. The
// sample positions below rest on this.
constexpr long kSector = 2352;
// A loud sample, as the disc holds it (little-endian) and as reading gives it.
constexpr UInt16 kLoud = 0x4000;

class AudioDiscSegmentTest : public LoopApplicationTest {
protected:
    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        LoopApplicationTest::SetUp();
        // The global points into this fixture, and so does the clock set next. TearDown clears
        // both, because a pointer left behind would dangle once the fixture is destroyed.
        gPrefs = &fPrefs;
        SetCurrentClock(&fClock);
        // The process id keeps test programs that run at the same time out of each other's folder.
        fFolder = std::filesystem::temp_directory_path() / ("kavor-segment-" + std::to_string(getpid()));
        std::filesystem::create_directories(fFolder);
        // The title pool is reached through static calls and outlives a fixture, so it is emptied
        // before and after each test. Otherwise a title set in one test could turn up in the next.
        UTitlePool::DisposeForTesting();
    }
    void TearDown() override {
        // The driver pool goes first, while the registry source, the clock and the drive it was
        // built on are still in place. Only then is the source replaced by an empty one.
        UCDDriverPool::DisposePool();
        UTitlePool::DisposeForTesting();
        IORegistrySetSource(std::make_shared<FakeRegistrySource>());
        SetCurrentClock(nullptr);
        gPrefs = nullptr;
        std::filesystem::remove_all(fFolder);
        LoopApplicationTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (fFolder / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    // A data track of 300 sectors, then audio tracks 2 to 4 of 300 sectors
    // each, loud but for the last `silent` sectors of each; the disc's
    // identity in the pool of source drives.
    unsigned long InsertCD(long silent) {
        // Track 1 is blank. Its 300 sectors put the first audio sample at byte 300 * 2352 =
        // 705600, which agrees with the start sector 300 given to track 2 in the layout.
        std::string medium(300 * kSector, '\0');
        std::string loud(kSector, '\0');
        for (long i = 0; i < kSector; i += 2) {
            // Low byte first, so each sample is stored as 00 40. Reading must swap it to 40 00
            // before Sample() sees 0x4000.
            loud[size_t(i)] = char(kLoud & 0xFF);
            loud[size_t(i + 1)] = char(kLoud >> 8);
        }
        // With `silent` at 60, sectors 0 to 239 of each track are loud and 240 to 299 are zero.
        // With 0 there is no silence at all.
        for (int track = 2; track <= 4; ++track)
            for (long s = 0; s < 300; ++s) medium += s < 300 - silent ? loud : std::string(kSector, '\0');
        Write("medium.bin", medium);
        // The second and third numbers of a track line are its start and length in sectors. They
        // must match the bytes written above: four runs of 300 sectors, starting at 0, 300, 600
        // and 900.
        Write("medium.bin.layout", "session 1 final 0\ntrack 1 0 300 8 0\ntrack 2 300 300 0 1\n"
                                   "track 3 600 300 0 1\ntrack 4 900 300 0 1\n");
        MmcSimConfig config;
        config.mediumPath = Path("medium.bin");
        config.medium = MmcSimMedium::CDR;
        std::string error;
        fDrive = MmcSimDrive::Create(config, &error, &fClock);
        EXPECT_TRUE(fDrive) << error;
        // The ASSERT macros can't be used in a function that returns a value, so a missing drive
        // is reported by EXPECT and then by the id 0, which the tests assert against.
        if (!fDrive) return 0;
        // The drive runs on the virtual clock, so the time is moved well past its spin-up before
        // the pool looks for a disc in it.
        fClock.Advance(2 * kMmcSimSpinUpNanos);
        fRegistry = std::make_shared<FakeRegistrySource>();
        fRegistry->PlugEmulated(fDrive, MmcSimIdentity{}, 0);
        IORegistrySetSource(fRegistry);
        // The pool is rebuilt only after the new registry source is set, since it has to find the
        // drive plugged in there.
        UCDDriverPool::DisposePool();
        UCDDriverPool::InitPool(true);
        // Takes the first drive with a non-zero disc id. Zero means that no drive holds a known
        // disc.
        for (short i = 0; i < UCDDriverPool::NumDrivers(); ++i)
            if (unsigned long id = UCDDriverPool::DiscIDFromDriver(UCDDriverPool::NthDriver(i)->GetDriver()))
                return id;
        return 0;
    }
    void RemoveCD() {
        // Unplugs the whole drive and lets the pool look again. fDrive still holds the drive and
        // its medium, so a test can plug the same CD back in.
        fRegistry->UnplugAll();
        UCDDriverPool::InitPool(true);
    }
    // The audio reads the drive was sent.
    int Commands() const {
        int reads = 0;
        // The first byte of a command block is its operation code. Only the two read codes count,
        // so other commands don't upset a comparison of the count before and after a step.
        for (const auto& cdb : fDrive->CommandLog())
            if (cdb[0] == 0xBE || cdb[0] == 0x28) ++reads;
        return reads;
    }

    static short Sample(const std::string& bytes, long frame) {
        // A frame is 4 bytes and only its first 16 bits are read, so one channel stands for both.
        // Frame 20 is read from byte 80.
        return short(ReadBE16(reinterpret_cast<const UInt8*>(bytes.data()) + 4 * frame));
    }

    TestPrefs fPrefs;
    VirtualClock fClock{0};
    std::filesystem::path fFolder;
    std::shared_ptr<MmcSimDrive> fDrive;
    std::shared_ptr<FakeRegistrySource> fRegistry;
};

TEST_F(AudioDiscSegmentTest, AFileStandsForTheNumberItBeginsWithOrItsPlaceInItsFolder) {
    std::filesystem::create_directories(Path("CD"));
    // The files are empty because only their names and their order in the folder matter here.
    for (const char* name : {".hidden", "3 Song.aiff", "Intro.aiff", "Outro.aiff"}) Write("CD/" + std::string(name), "");
    EXPECT_EQ(GetAudioTrackNumber(TFSSpec(Path("CD/3 Song.aiff").c_str())), 3);
    // Listed in the folder's order; the dot entry is not counted.
    std::vector<TFSSpec> entries;
    ASSERT_EQ(UFSSpec::GetFolderContents(TFSSpec(Path("CD").c_str()), entries, false), 0);
    // The order of the listing is left to the folder, so the expected place is counted and not
    // written down. If the dot entry comes first and Outro last, place is 4, dots is 1 and the
    // number is 3.
    long place = 0, dots = 0;
    for (const TFSSpec& entry : entries) {
        ++place;
        const std::string name = Utf8(entry.GetName());
        if (name[0] == '.') ++dots;
        if (name == "outro.aiff" || name == "Outro.aiff") break;
    }
    // The name has no leading number and is not in the folder either, so neither way yields a
    // number and the result is 0.
    EXPECT_EQ(GetAudioTrackNumber(TFSSpec(Path("CD/Missing.aiff").c_str())), 0);
    EXPECT_EQ(GetAudioTrackNumber(TFSSpec(Path("CD/Outro.aiff").c_str())), place - dots);
    EXPECT_EQ(GetAudioTrackNumber(TFSSpec(Path("CD/outro.AIFF").c_str())), place - dots) << "case aside";
    // A Pascal string: the length byte 5, then the text. The literal is split because a hex escape
    // takes in every hex digit after it, and 1, 2, a, b and c all are. The number ends at the
    // first letter.
    const unsigned char digits[] = "\x05" "12abc";
    EXPECT_EQ(ExtractNumber(digits), 12);

    // On the CD, the file "3…" is the third audio track: track 4 after
    // the data track.
    unsigned long disc = InsertCD(0);
    ASSERT_NE(disc, 0u);
    EXPECT_EQ(UCDDriverPool::FirstAudioTrackNum(disc), 2);
    CDataAudioDiscSegment content;
    // The third audio track is 3 + 2 - 1 = 4, because the data track pushes the audio numbers up
    // by one. GetAudioIndex goes the other way and gives 3 again.
    content.UseTrack(disc, short(3 + UCDDriverPool::FirstAudioTrackNum(disc) - 1), false);
    EXPECT_EQ(content.GetTrackNum(), 4);
    EXPECT_EQ(content.GetAudioIndex(), 3);
    EXPECT_EQ(content.GetStartSector(), 900);
    EXPECT_EQ(content.GetNumSectors(), 300);
    EXPECT_EQ(CodeOf([&] { content.UseTrack(disc, 1, false); }), -35) << "the data track";
    EXPECT_EQ(CodeOf([&] { content.SetOffsets(1, 1); }), paramErr);
    // A file that is not on an audio CD.
    const TFSSpec plain(Path("CD/3 Song.aiff").c_str());
    EXPECT_EQ(CodeOf([&] { content.UseFSSpec(&plain, nullptr); }), 1);
}

TEST_F(AudioDiscSegmentTest, AWholeReadIsFadedAtBothEndsAndAMiddleSectorIsNot) {
    unsigned long disc = InsertCD(0);
    ASSERT_NE(disc, 0u);
    CDataAudioDiscSegment content;
    content.UseTrack(disc, 2, false);
    std::string whole(300 * kSector, '\0');
    ASSERT_EQ(content.ReadFirstSectors(whole.data(), 300), 0);
    // The fade in starts from zero, is still below full level at frame 10 and is over by frame 20.
    // The checks at the end of the track mirror this.
    EXPECT_EQ(Sample(whole, 0), 0);
    EXPECT_LT(Sample(whole, 10), short(kLoud));
    EXPECT_EQ(Sample(whole, 20), short(kLoud));
    // The last frame of the track, 300 * 588 - 1 = 176399.
    const long lastFrame = 300 * 588 - 1;
    EXPECT_EQ(Sample(whole, lastFrame), 0);
    EXPECT_LT(Sample(whole, lastFrame - 10), short(kLoud));
    EXPECT_EQ(Sample(whole, lastFrame - 20), short(kLoud));
    content.DoneWriting();

    std::string middle(kSector, '\0');
    // Sector 100 is neither the first nor the last of the track. Its frames 0 and 587 are checked
    // because a fade applied to each read, and not to the track's ends, would show there.
    content.SeekTo(100);
    ASSERT_EQ(content.ReadSectors(middle.data(), 1), 0);
    EXPECT_EQ(Sample(middle, 0), short(kLoud));
    EXPECT_EQ(Sample(middle, 587), short(kLoud));
}

TEST_F(AudioDiscSegmentTest, SilenceIsStrippedOnceAndNeverFromTheSessionsLastTrack) {
    unsigned long disc = InsertCD(60);
    ASSERT_NE(disc, 0u);
    CDataAudioDiscSegment middle;
    middle.UseTrack(disc, 3, true);
    EXPECT_TRUE(middle.IsStripped());
    // The strip must remove something but may not touch the 240 loud sectors. How much silence it
    // leaves is not fixed, so the exact length is kept for the comparison below.
    EXPECT_LT(middle.GetNumSectors(), 300);
    EXPECT_GE(middle.GetNumSectors(), 240);
    const long stripped = middle.GetNumSectors();
    // Counted after the first strip, so any read sent by the second call would show as a
    // difference.
    const int before = Commands();
    middle.StripSilence();
    EXPECT_EQ(Commands(), before) << "stripped once";
    EXPECT_EQ(middle.GetNumSectors(), stripped);

    CDataAudioDiscSegment last;
    const int beforeLast = Commands();
    last.UseTrack(disc, 4, true);
    // The last track is marked as stripped though it keeps all 300 sectors, so the flag says that
    // the strip was dealt with and not that anything was cut.
    EXPECT_TRUE(last.IsStripped());
    EXPECT_EQ(last.GetNumSectors(), 300);
    EXPECT_EQ(Commands(), beforeLast) << "the last track is not read for silence";

    // Tracks 2 and 3 one after the other keep the gap the strip left.
    CAudioDisc audio;
    ASSERT_NE(UDisc::AddDigitalAudioTrack(&audio, disc, 2, 32000), nullptr);
    ASSERT_NE(UDisc::AddDigitalAudioTrack(&audio, disc, 3, 32000), nullptr);
    // Tracks of the new disc count from 1, so its track 1 is track 2 of the CD.
    auto* first = dynamic_cast<CDataAudioDiscSegment*>(audio.NthTrack(1)->GetTrackData());
    ASSERT_NE(first, nullptr);
    // CD track 3 starts 600 - 300 = 300 sectors after CD track 2. If the strip left 240 sectors of
    // track 2, the pause is 60 and the timing of the CD is kept.
    EXPECT_EQ(audio.NthTrack(2)->GetTrackPause(), 600 - 300 - first->GetNumSectors());
    // The data track gives a null result here, where UseTrack itself fails with -35.
    EXPECT_EQ(UDisc::AddDigitalAudioTrack(&audio, disc, 1, 32000), nullptr) << "the data track";
}

TEST_F(AudioDiscSegmentTest, ASavedSegmentOpensWithoutItsCDWhichIsThenAskedFor) {
    unsigned long disc = InsertCD(0);
    ASSERT_NE(disc, 0u);
    const std::string document = Path("Disc.kavor");
    {
        CDataAudioDiscSegment saved;
        saved.UseTrack(disc, 3, false);
        TCFString title("Second Song");
        saved.SetTrackTitle(&title);
        saved.SetTrackPause(75);
        CKavorSaver saver{TFSSpec(document.c_str())};
        saved.Save(saver, 1);
        saver.ExchangeFiles();
    }
    // The CD leaves before the document is opened, so the values checked below can't come from a
    // disc in a drive.
    RemoveCD();
    CDataAudioDiscSegment opened;
    {
        CResFile file;
        file.SetResolveAlias(false);
        file.Specify(TFSSpec(document.c_str()));
        file.Open(1);
        CKavorSaver reader(&file, false);
        EXPECT_TRUE(opened.Open(reader, 1));
        file.DoClose(1);
    }
    EXPECT_EQ(opened.GetDiscID(), disc);
    EXPECT_EQ(opened.GetTrackNum(), 3);
    // Track 3 is the second audio track of the CD: 3 - 2 + 1 = 2.
    EXPECT_EQ(opened.GetAudioIndex(), 2);
    EXPECT_EQ(opened.GetNumSectors(), 300);
    EXPECT_EQ(opened.GetTrackPause(), 75);
    EXPECT_EQ(Utf8(opened.GetCDTextInfo(0)), "Second Song");
    EXPECT_FALSE(opened.IsOnline());

    // Asked from the pipeline's reader thread, the request shows on the main
    // thread in the application's loop; given up, it ends with the silent
    // code.
    std::string prompt;
    bool onMain = false;
    // The step runs inside the application's loop while the request is open. A failed ASSERT_NE
    // returns from this lambda only, not from the test.
    fApplication->steps = {[&] {
        onMain = LXThreadInMainThread();
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        ASSERT_NE(front, nullptr);
        prompt = Utf8(front->GetTitle());
        HeadlessPresenter::PressKey(kVK_Escape);
    }};
    // Atomic because the reader thread writes it while the main thread may be running. The prompt
    // and onMain are written by the step on the main thread and need no such care.
    std::atomic<SInt32> code{0};
    // The main thread must not block on the reader, because the request is shown there. WaitUntil
    // is where it stays while the step above runs.
    const SInt32 reader = threadtest::StartThread([&] { code = CodeOf([&] { opened.BringOnline(nullptr); }); });
    ASSERT_TRUE(threadtest::WaitUntil([&] { return threadtest::Ended(reader); }));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(fApplication->ranDry);
    EXPECT_EQ(prompt, "Insert CD");

    // The CD put in a drive while the request waits: the request ends
    // without an error (it closes by itself only once the CD's volume
    // mounts, and the emulated CD has none).
    fApplication->steps = {[&] {
        // The same drive with the same medium returns, so the pool finds the disc id that the
        // record asks for.
        fRegistry->PlugEmulated(fDrive, MmcSimIdentity{}, 0);
        UCDDriverPool::InitPool(true);
    }};
    // The qualified call runs CApplication's own Idle, not an override in the test's application
    // class.
    for (int i = 0; i < 5; ++i) fApplication->steps.push_back([&] { fApplication->CApplication::Idle(nullptr); });
    EXPECT_EQ(CodeOf([&] { opened.BringOnline(nullptr); }), 0);
    EXPECT_TRUE(opened.IsOnline());
}

TEST_F(AudioDiscSegmentTest, DraggedRegionsAreSizeCheckedBeforeTheyAreRead) {
    unsigned long disc = InsertCD(0);
    ASSERT_NE(disc, 0u);
    UInt8 flavor[CDataAudioDiscSegment::kFlavorSize] = {};
    // The disc id is at byte 8, the first sector at 12 and the sector after the last at 16, all
    // big-endian. From 350 to 400 is 50 sectors.
    WriteBE32(flavor + 8, UInt32(disc));
    WriteBE32(flavor + 12, 350);
    WriteBE32(flavor + 16, 400);
    // The name is a Pascal string, its length at byte 44 and its text from 45. Six letters make 45
    // + 6 = 51 the smallest size that holds it.
    flavor[44] = 6;
    std::memcpy(flavor + 45, "Region", 6);
    // Size 20 ends right after the sector numbers, 44 just before the name's length byte, and 50
    // one byte short of the name's end. The buffer itself is always full size, so only the stated
    // size can cause the refusal.
    for (long size : {0L, 20L, 44L, 50L}) {
        CDataAudioDiscSegment content;
        EXPECT_EQ(CodeOf([&] { content.UseVerisaDragFlavor(flavor, size); }), paramErr) << size;
    }
    CDataAudioDiscSegment content;
    content.UseVerisaDragFlavor(flavor, 51);
    EXPECT_EQ(content.GetStartSector(), 350);
    EXPECT_EQ(content.GetNumSectors(), 50);
    // Sectors 350 to 399 lie inside CD track 2, yet a region carries no track number and reports
    // 0.
    EXPECT_EQ(content.GetTrackNum(), 0);
    EXPECT_EQ(Utf8(content.GetCDTextInfo(0)), "Region");

    CAudioDisc audio;
    EXPECT_EQ(UDisc::AddVerisaDragFlavor(&audio, flavor, 30, 32000), nullptr);
    // The refused flavor must leave no half-made track on the disc.
    EXPECT_EQ(audio.GetNumTracks(), 0);
    EXPECT_NE(UDisc::AddVerisaDragFlavor(&audio, flavor, sizeof flavor, 32000), nullptr);
    EXPECT_EQ(audio.GetNumTracks(), 1);
}

// Tracks added from the files of a mounted audio CD keep the CD's table of
// contents once, and a saved document carries it.
TEST_F(AudioDiscSegmentTest, TracksFromACDSaveItsTableOfContentsOnce) {
    unsigned long disc = InsertCD(0);
    ASSERT_NE(disc, 0u);
    std::filesystem::create_directories(Path("CD"));
    for (const char* name : {"1 One.aiff", "2 Two.aiff"}) Write("CD/" + std::string(name), "");
    // The folder's volume stands for the CD's, mounted from the emulated drive.
    const short volume = TFSSpec(Path("CD").c_str()).GetVolume();
    FSTestingSetVolumeSignature(volume, kAudioCDSigWord);
    FSTestingSetVolumeDeviceName(volume, "mmcsim0");
    // The destructor resets the volume even when an ASSERT leaves the test early. The volume is
    // the one the temporary folder lies on, so later tests would otherwise take it for an audio
    // CD.
    struct Undo {
        short volume;
        ~Undo() {
            FSTestingSetVolumeSignature(volume, 0);
            FSTestingSetVolumeDeviceName(volume, "");
        }
    } undo{volume};
    UTitlePool::SetTrackTitle(disc, 0, TCFString("Named"));

    CAudioDisc audio;
    for (const char* name : {"1 One.aiff", "2 Two.aiff"})
        ASSERT_NE(UDisc::AddAudioTrack(&audio, TFSSpec(Path("CD/" + std::string(name)).c_str()), 32000, nullptr,
                                       nullptr),
                  nullptr)
            << name;
    ASSERT_NE(audio.GetTocList(), nullptr);
    EXPECT_EQ(audio.GetTocList()->GetNumItems(), 1) << "one CD, one table";

    const std::string document = Path("Disc.kavor");
    {
        CKavorSaver saver{TFSSpec(document.c_str())};
        audio.Save(saver);
        saver.ExchangeFiles();
    }
    // The disc's own list is dropped before the document is read, so the table compared below is
    // the one from the file.
    audio.DisposeTocList();
    CResFile file;
    file.SetResolveAlias(false);
    file.Specify(TFSSpec(document.c_str()));
    file.Open(1);
    CKavorSaver reader(&file, false);
    CTOC first, second;
    EXPECT_TRUE(first.Restore(reader, 1));
    // Two tracks were added from the same CD, but there is no second table record.
    EXPECT_FALSE(second.Restore(reader, 2));
    file.DoClose(1);
    ASSERT_NE(UCDDriverPool::TOCFromDiscID(disc), nullptr);
    EXPECT_TRUE(first == *UCDDriverPool::TOCFromDiscID(disc));
    EXPECT_EQ(first.GetDiscID(), disc);
    // The table counts the data track too, so it has 4 tracks and not 3.
    EXPECT_EQ(first.NumTracks(), 4);
}

} // namespace
