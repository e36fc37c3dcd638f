// The MMC recorders on emulated drives: the speed map from the capabilities
// page, TEST UNIT READY's mappings in the base, MMC and MMC-3 classes, the
// sessions of a multisession disc, the recorder's TOC, the sense table, the
// firmware note.
#include "EmulatedDriveTest.h"

#include "src/recording/mmc/CMMC3Drive.h"
#include "src/recording/mmc/CMMCDrive.h"
#include "src/recording/CRecorderTOC.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/mmc/UMMC3.h"
#include "src/recording/mmc/USenseData.h"
#include "src/recording/tSessionList.h"
#include "src/recording/tTrackList.h"

#include "base/MacMemory.h"
#include "carbon/dialogs/InteractionPolicy.h"

#include <cstring>
#include <sstream>
#include <tuple>

namespace {

// Speed s is bit s - 1, so Speeds({1, 4}) is 1 | 8 = 9. Speeds must lie between 1 and 64: the
// shift is undefined outside the 64 bits.
UInt64 Speeds(std::initializer_list<int> speeds) {
    UInt64 map = 0;
    for (int s : speeds)
        map |= UInt64(1) << (s - 1);
    return map;
}

// Adds recorders that the test itself owns. Unlike CreateFor, which deletes gRecorder and puts the
// new one there, Recorder lets recorders of different families exist side by side on one drive.
class MMCDrive : public EmulatedDriveTest {
protected:
    // The drive's recorder made by the factory as the given family.
    std::unique_ptr<CRecorder> Recorder(DeviceRef device, SInt32 family) {
        URecorder::Init();
        tDriveID id;
        EXPECT_TRUE(URecorder::GetDriveID(device, nullptr, id));
        // The family found for the drive is overwritten, so one emulated drive can be run by the
        // MMC and the MMC-3 class alike.
        id.family = family;
        return std::unique_ptr<CRecorder>(URecorder::CreateRecorder(device, id));
    }
    // Moves only the virtual clock that the drives were created with, so no real time passes. The
    // tests call it once their drives are started.
    void SpinUp() { fClock.Advance(kMmcSimSpinUpNanos); }
};

TEST(MMCSpeeds, ASixteenTimesPageGivesOneAndTheEvenSpeedsUpToSixteen) {
    tCDCapabilitiesAndStatusPage page;
    page.Clear();
    // 16 x 176.4 is 2822.4, which the page holds as 2822. Dividing back gives 15.998, so a
    // conversion that rounded down would report 15.
    WriteBE16(page.bytes + 18, 2822); // 16 x 176.4 kB/s
    // With no speeds known beforehand, the one maximum in the page is spread out to 1 and the even
    // speeds up to it.
    EXPECT_EQ(CMMCDrive::AddPageSpeeds(0, page), Speeds({1, 2, 4, 6, 8, 10, 12, 14, 16}));
    // A description's own map is kept; the fastest speed joins it.
    EXPECT_EQ(CMMCDrive::AddPageSpeeds(Speeds({1, 4}), page), Speeds({1, 4, 16}));
    // 7056 / 176.4 is exactly 40; for DVD the unit is 1385 kB/s, and 11080 / 1385 is 8.
    EXPECT_EQ(CMMCDrive::MMCToRealSpeed(7056), 40);
    EXPECT_EQ(CMMCDrive::DVDToRealSpeed(11080), 8);
}

TEST_F(MMCDrive, TheSpeedMapComesFromTheDrivesCapabilitiesPage) {
    MmcSimConfig config = Config();
    config.capabilities.maxCDSpeed = 16;
    CRecorder* recorder = CreateFor(StartDrive(config));
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(UInt64(recorder->GetSpeedMap()), Speeds({1, 2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_TRUE(recorder->HasSpeed(16));
    // 3 is below the maximum but still absent, since the map is filled with 1 and the even speeds.
    EXPECT_FALSE(recorder->HasSpeed(3));
    EXPECT_TRUE(recorder->HasTray());
}

TEST_F(MMCDrive, TheMediumsSpeedsAreThoseTheDriveTakesUp) {
    MmcSimConfig config = Config();
    config.capabilities.maxCDSpeed = 16;
    config.capabilities.mmc3 = false;
    CRecorder* recorder = CreateFor(StartDrive(config));
    ASSERT_NE(dynamic_cast<CMMCDrive*>(recorder), nullptr);
    SpinUp();
    // The odd starting value shows that the call itself fills in the medium.
    unsigned char medium = 99;
    EXPECT_EQ(UInt64(recorder->GetMediaSpeedMap(medium)), Speeds({1, 2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_EQ(medium, kMediaCD);
}

TEST_F(MMCDrive, TheMMC3RecorderKnowsTheMediumFromItsCurrentFeatures) {
    struct Case {
        MmcSimMedium medium;
        short type;
    } cases[] = {{MmcSimMedium::CDR, kMediaCD},          {MmcSimMedium::DVDR, kMediaDVDMinusR},
                 {MmcSimMedium::DVDPlusRW, kMediaDVDPlusR}, {MmcSimMedium::DVDRAM, kMediaDVDRAM},
                 {MmcSimMedium::DVDROM, kMediaOtherDVD}};
    for (const Case& c : cases) {
        // Config names the medium's file by the number of drives added so far. AddDrive must
        // therefore come before the next Config, or two drives would share one path.
        MmcSimConfig config = Config();
        config.medium = c.medium;
        AddDrive(config);
    }
    std::vector<DeviceRef> devices = Scan();
    // The loop below pairs devices[i] with cases[i], which holds only if each drive was started
    // and found.
    ASSERT_EQ(devices.size(), std::size(cases));
    // All the drives run on the fixture's one clock, so a single advance spins up the five of
    // them.
    SpinUp();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        std::unique_ptr<CRecorder> recorder = Recorder(devices[i], URecorder::kMMC3Family);
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(recorder->GetMediaType(), cases[i].type) << i;
        EXPECT_EQ(recorder->IsDVDMedia(), cases[i].type != kMediaCD) << i;
    }
}

TEST_F(MMCDrive, ABlankCDIsWritableFromItsStart) {
    CRecorder* recorder = CreateFor(StartDrive(Config()));
    ASSERT_NE(recorder, nullptr);
    SpinUp();
    // Each flag starts as the opposite of the answer expected, so a call that leaves one untouched
    // fails the test.
    bool writable = false, blank = false, erasable = true;
    EXPECT_EQ(recorder->GetDiscStatus(writable, blank, erasable), 0);
    EXPECT_TRUE(writable);
    EXPECT_TRUE(blank);
    EXPECT_FALSE(erasable);
    long address = -1, free = 0;
    EXPECT_EQ(recorder->GetNextWritableAddress(&address, 2), 0);
    EXPECT_EQ(address, 0);
    EXPECT_EQ(recorder->GetFreeSpace(&free), 0);
    EXPECT_GT(free, 300000);
    EXPECT_EQ(recorder->GetMediaType(), kMediaCD);
}

TEST_F(MMCDrive, TestUnitReadyMapsSenseDifferentlyInTheBaseMMCAndMMC3Classes) {
    DeviceRef device = StartDrive(Config());
    SpinUp();
    std::unique_ptr<CRecorder> mmc = Recorder(device, URecorder::kMMCFamily);
    std::unique_ptr<CRecorder> mmc3 = Recorder(device, URecorder::kMMC3Family);
    ASSERT_TRUE(mmc && mmc3);
    // The base class is set up directly with a cleared description, as the factory is used here
    // only for the two MMC families.
    CRecorder base;
    tWriterDescription description;
    description.Clear();
    WriteBE16(description.bytes + 96, 1); // has a tray
    base.Init(device, description);

    // Results of the same condition in the three classes. The base gives 1 for both forms of sense
    // 3A, while the MMC classes tell an open tray (1) from a closed one (2). They also give 4 for
    // a changed medium and for a drive becoming ready, which the base keeps apart as 3 and 2.
    struct Case {
        const char* fault;
        short base, mmc, mmc3;
    } cases[] = {
        {nullptr, 0, 0, 0},
        {"fail 0x00 sense 2/3A/02", 1, 1, 1}, // no medium, tray open
        {"fail 0x00 sense 2/3A/01", 1, 2, 2}, // no medium, tray closed
        {"fail 0x00 sense 6/28/00", 3, 4, 4}, // medium may have changed
        {"fail 0x00 sense 2/04/01", 2, 4, 4}, // becoming ready
        {"fail 0x00 sense 2/04/02", 2, 2, 2},
        {"busy 0x00", 4, 8, 8},
    };
    for (const Case& c : cases) {
        // Rules stay until cleared. None of these carries a "times" limit, so one rule answers all
        // three recorders in turn, and the next case must start by removing it.
        fDrives[0]->Faults().Clear();
        std::string error;
        if (c.fault) {
            ASSERT_TRUE(fDrives[0]->Faults().AddRule(c.fault, &error)) << error;
        }
        EXPECT_EQ(base.TestUnitReady(), c.base) << (c.fault ? c.fault : "ready");
        EXPECT_EQ(mmc->TestUnitReady(), c.mmc) << (c.fault ? c.fault : "ready");
        EXPECT_EQ(mmc3->TestUnitReady(), c.mmc3) << (c.fault ? c.fault : "ready");
    }
    // Only the MMC-3 recorder asks the media event whether the tray is open.
    fDrives[0]->Faults().Clear();
    std::string error;
    // Qualifier 00 does not say where the tray is. The MMC recorder settles on 2, while the MMC-3
    // recorder finds the opened tray and gives 1.
    ASSERT_TRUE(fDrives[0]->Faults().AddRule("fail 0x00 sense 2/3A/00", &error));
    fDrives[0]->PressTrayButton();
    EXPECT_EQ(mmc->TestUnitReady(), 2);
    EXPECT_EQ(mmc3->TestUnitReady(), 1);
}

// Session 1 closed with a data and an audio track, session 2 closed with a
// data track; the disc takes more sessions.
constexpr SInt32 kFirstLength = 1000, kAudioLength = 600, kThirdLength = 300;
// 1000 + 2 + 150 + 75 = 1227: the data track's end, two run-out blocks, the 150 of the pregap, and
// 75 more for the change from data to audio.
constexpr SInt32 kAudioStart = kFirstLength + 2 + 150 + 75;
// 1227 + 600 + 2 + 6750 + 4500 + 150 = 13229: after the run-out come the first session's lead-out,
// the next lead-in and a pregap. A later session's lead-out is only 2250, so the next program area
// begins at 13229 + 300 + 2 + 2250 + 4500 = 20281.
constexpr SInt32 kSecondSessionStart = kAudioStart + kAudioLength + 2 + 6750 + 4500 + 150;
// Point 0xB0: where the next session's program area, its first pregap, begins.
constexpr SInt32 kNextProgramArea = kSecondSessionStart + kThirdLength + 2 + 2250 + 4500;

// The layout is built from the constants the tests check against, so the disc and the expected
// addresses change together. After "track" come its number, start and length.
std::string TwoSessionLayout() {
    std::ostringstream layout;
    layout << "session 1 closed\n"
           << "track 1 0 " << kFirstLength << " 8 0 2 4 0\n"
           << "track 2 " << kAudioStart << " " << kAudioLength << " 0 1 2 0 0\n"
           << "session 2 closed\n"
           << "track 3 " << kSecondSessionStart << " " << kThirdLength << " 8 0 2 4 0\n";
    return layout.str();
}

TEST_F(MMCDrive, TheNextProgramAreaOfATwoSessionDiscIsItsOpenSession) {
    MmcSimConfig config = Config();
    // The layout's file is named after this configuration's medium path, so the same configuration
    // has to be the one started.
    WriteLayout(config, TwoSessionLayout());
    CRecorder* recorder = CreateFor(StartDrive(config));
    ASSERT_NE(recorder, nullptr);
    SpinUp();

    tSessionList sessions;
    ASSERT_EQ(recorder->ReadSessions(&sessions), 0);
    // Two closed sessions and the open one. Entries are indexed from 0, while session and track
    // numbers count from 1.
    ASSERT_EQ(sessions.Count(), 3);
    EXPECT_EQ(sessions.FirstTrack(0), 1);
    EXPECT_EQ(sessions.Start(0), 0);
    EXPECT_EQ(sessions.FirstTrack(1), 3);
    EXPECT_EQ(sessions.Start(1), kSecondSessionStart);
    EXPECT_EQ(sessions.SessionNumber(2), 3);
    // No track has been written in the open session, which shows as track number 0.
    EXPECT_EQ(sessions.FirstTrack(2), 0);
    // The session starts after its pregap: 20281 + 150 = 20431.
    EXPECT_EQ(sessions.Start(2), kNextProgramArea + 150);
    EXPECT_EQ(sessions.OpenSession(), 3);
    EXPECT_EQ(sessions.LastSession(), 3);

    tTrackList tracks;
    ASSERT_EQ(recorder->ReadTOC(&tracks), 0);
    // Three tracks and a single lead-out entry at the end, although the disc has two closed
    // sessions.
    ASSERT_EQ(tracks.Count(), 4);
    EXPECT_EQ(tracks.TrackNumber(3), tTrackList::kLeadOut);
    EXPECT_TRUE(CMMCDrive::TOCHasDataTracks(tracks));
}

TEST_F(MMCDrive, TheRecordersTOCGivesTheWrittenLengthsOfEveryTrack) {
    MmcSimConfig config = Config();
    WriteLayout(config, TwoSessionLayout());
    CRecorder* recorder = CreateFor(StartDrive(config));
    ASSERT_NE(recorder, nullptr);
    SpinUp();

    CRecorderTOC* toc = nullptr;
    ASSERT_EQ(recorder->GetTOC(toc), 0);
    ASSERT_NE(toc, nullptr);
    // Only tracks are counted here, without the lead-out that ReadTOC's list carries as a fourth
    // entry.
    ASSERT_EQ(toc->Count(), 3);
    // Track 2 starts 1227 blocks after track 1; less 152 and 75 that leaves the 1000 written.
    EXPECT_EQ(toc->GetTrackSize(1), kFirstLength);  // -152, less 75 before the audio track
    // The second session starts 13229 - 1227 = 12002 blocks after track 2; less 6750, 4500 and 152
    // that leaves 600.
    EXPECT_EQ(toc->GetTrackSize(2), kAudioLength);  // -6750 -4500 -152 to the second session
    EXPECT_EQ(toc->GetTrackSize(3), kThirdLength);  // -6902 -150 to the open session
    // The open session is not counted, whereas ReadSessions lists it as a third.
    EXPECT_EQ(toc->NumSessions(), 2);
    EXPECT_EQ(toc->GetSessionStart(2), kSecondSessionStart);
    EXPECT_TRUE(toc->IsDataSession(2));
    EXPECT_FALSE(toc->IsDataTrack(2));
}

TEST_F(MMCDrive, ABlankDiscHasAnEmptyTOC) {
    CRecorder* recorder = CreateFor(StartDrive(Config()));
    ASSERT_NE(recorder, nullptr);
    SpinUp();
    CRecorderTOC* toc = nullptr;
    // A blank disc is a success with nothing in the list, not an error; its session list is empty
    // too, without an entry for an open session.
    EXPECT_EQ(recorder->GetTOC(toc), 0);
    EXPECT_EQ(toc->Count(), 0);
    tSessionList sessions;
    EXPECT_EQ(recorder->ReadSessions(&sessions), 0);
    EXPECT_EQ(sessions.Count(), 0);
}

TEST_F(MMCDrive, AnAddressTheDriveDidNotGiveIsNeverASuccess) {
    CRecorder* recorder = CreateFor(StartDrive(Config()));
    ASSERT_NE(recorder, nullptr);
    SpinUp();
    std::string error;
    // Not ready: sense the recorder does not show the user.
    ASSERT_TRUE(fDrives[0]->Faults().AddRule("fail 0x52 sense 2/04/00", &error)) << error;
    long address = -1;
    EXPECT_NE(recorder->GetNextWritableAddress(&address, 2), 0);
    // The address is set to 0 even on failure, and 0 is also the true answer for a blank disc.
    // Only the returned error tells the two apart.
    EXPECT_EQ(address, 0);
}

// A CHECK CONDITION tells that the command failed even when the drive's
// sense cannot be read: nothing, zeros, a form nobody knows. Only sense that
// reads as a recovered error lets the command pass.
TEST_F(MMCDrive, ACheckConditionWhoseSenseCannotBeReadFailsItsCommand) {
    DeviceRef device = StartDrive(Config());
    CMMCDrive* recorder = dynamic_cast<CMMCDrive*>(CreateFor(device));
    ASSERT_NE(recorder, nullptr);
    SpinUp();
    // Writing commands go to a drive the program holds for itself.
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    // In the fixed form, response code 70, the low half of the third byte is the sense key: 700001
    // reads as key 1, a recovered error, and 700003 as key 3. Key 1 is the one case here that lets
    // the command pass.
    const struct {
        const char* sense;
        bool fails;
    } cases[] = {
        {"00", true},                               // a zero where the response code goes
        {"000000000000000A000000000000", true},     // zeros, as a drive that gave none leaves
        {"7205", true},                             // descriptor form cut before its key
        {"7F0524000000000A00000000240000", true},   // an unknown response code
        {"700001000000000A000000001700", false},    // recovered error
        {"700003000000000A000000000C00", true},     // write error
    };
    // The opcode has to be that of the command the function sends, or the rule would never meet
    // it. The lambdas capture nothing, so they convert to plain function pointers.
    const struct {
        const char* name;
        UInt8 opcode;
        short (*run)(CMMCDrive&);
    } commands[] = {
        {"RESERVE TRACK", 0x53, [](CMMCDrive& r) { return r.ReserveTrack(1000); }},
        {"SEND DIAGNOSTIC", 0x1D, [](CMMCDrive& r) { return r.DoSelfTest(); }},
        {"SYNCHRONIZE CACHE", 0x35, [](CMMCDrive& r) { return r.FlushCache(); }},
    };
    for (const auto& command : commands) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(command.name) + " with sense " + c.sense);
            fDrives[0]->Faults().Clear();
            std::string error;
            std::ostringstream rule;
            // The opcode is cast to int because a UInt8 would be streamed as a character. "times
            // 1" spends the rule on the first command with that opcode.
            rule << "sense 0x" << std::hex << int(command.opcode) << " " << c.sense << " times 1";
            ASSERT_TRUE(fDrives[0]->Faults().AddRule(rule.str(), &error)) << error;
            short result = command.run(*recorder);
            if (c.fails)
                EXPECT_NE(result, 0);
            else
                EXPECT_EQ(result, 0);
        }
    }
    UDevices::ReleaseDevice(device, true);
}

TEST_F(MMCDrive, ResettingTheDrivesMemoryLeavesTheWriteParametersWithoutTestWrite) {
    CRecorder* recorder = CreateFor(StartDrive(Config()));
    ASSERT_NE(recorder, nullptr);
    SpinUp();
    recorder->ResetMemory();
    tWriteParametersPage page;
    // The page is read back from the drive itself, so the checks see what the drive now holds and
    // not the recorder's idea of it.
    ASSERT_EQ(UMMC::GetWriteParametersPage(recorder->GetDeviceRef(), page), 0);
    EXPECT_FALSE(page.TestWrite());
    EXPECT_EQ(page.WriteType(), tWriteParametersPage::kTrackAtOnce);
    EXPECT_EQ(page.DataBlockType(), 0);
    // 150 blocks are two seconds at 75 blocks a second.
    EXPECT_EQ(page.AudioPauseLength(), 150);
}

TEST_F(MMCDrive, TheDefaultWriterOfThePreferencesBecomesTheCurrentRecorder) {
    DeviceRef device = StartDrive(Config());
    // Neither Init nor CreateFor is called first: this call alone sets gRecorder and leaves the
    // drive in the device list.
    URecorder::FindDefaultRecorder(device);
    ASSERT_NE(gRecorder, nullptr);
    EXPECT_EQ(gRecorder->GetDeviceRef(), device);
    EXPECT_EQ(UDeviceList::NumDevices(), 1);
    // A reference that matches no scanned drive clears the current recorder; the earlier one is
    // not kept.
    URecorder::FindDefaultRecorder(device + 1000);
    EXPECT_EQ(gRecorder, nullptr);
}

// A recorder whose sense table a test can read.
class SenseProbe : public CMMCDrive {
public:
    short SenseTable() const { return fSenseTableID; }
};

TEST_F(MMCDrive, MMCRecordersDescribeSenseFromTheirOwnTableWithItsUnderruns) {
    DeviceRef device = StartDrive(Config());
    URecorder::Init();
    tDriveID id;
    ASSERT_TRUE(URecorder::GetDriveID(device, nullptr, id));
    tMMCDriveDescription description;
    ASSERT_TRUE(FindMMCDriveDescription(id, description));
    // The factory could not make a SenseProbe, so the test looks up the identity and description
    // and initializes the recorder by hand.
    SenseProbe recorder;
    recorder.InitMMCDrive(device, id, description);
    short table = recorder.SenseTable();
    EXPECT_EQ(table, USenseData::kMMCSenseTable);

    Str255 text;
    USenseData::GetSenseDescription(table, 0x0C, 0x09, text);
    // A Str255 holds its length in the first byte, with the characters after it and no terminator
    // to rely on.
    std::string shown(reinterpret_cast<const char*>(text) + 1, text[0]);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(shown.rfind("0x0C, 0x09", 0), 0u) << shown;
    EXPECT_TRUE(USenseData::IsBufferUnderrunError(table, 0x0C, 0x09));
    EXPECT_FALSE(USenseData::IsBufferUnderrunError(table, 0x0C, 0x0B));
    // The same codes are no underrun in the base table, so the result depends on the recorder
    // having chosen the MMC one.
    EXPECT_FALSE(USenseData::IsBufferUnderrunError(USenseData::kBaseSenseTable, 0x0C, 0x09));
}

class Alerts : public InteractionObserver {
public:
    // Gathers the texts of every alert, one to a line, and ignores the answer given.
    void AlertAnswered(const AlertRequest& alert, SInt16) override {
        for (const std::string& text : alert.texts)
            texts += text + "\n";
    }
    std::string texts;
};

TEST_F(MMCDrive, ADriveBelowTheFirmwareItsDescriptionNeedsIsNoted) {
    // The application's drive list names the emulated drive with a
    // description that asks for firmware 2.00.
    short app = -1;
    std::string path = (fFolder / "app.rsrc").string();
    ASSERT_EQ(CreateResourceFileAtPath(path.c_str()), 0);
    // Opened for reading and writing, the new file becomes the current resource file. AddResource
    // below writes into it, and lookups reach it before the bundle's file opened in SetUp.
    ASSERT_EQ(OpenResourceFileAtPath(path.c_str(), 3, &app), 0);
    // A four-byte count followed by the entries, here just one.
    UInt8 list[4 + tDriveID::kSize] = {};
    WriteBE32(list, 1);
    tDriveID entry;
    // Must equal the ID of the 'Kplg' resource added below, which is how the entry leads to its
    // description.
    entry.descriptionID = 2100;
    entry.family = URecorder::kMMCFamily;
    tDriveID::SetText(entry.name, reinterpret_cast<const unsigned char*>("\x03Old"));
    // Both texts start with a length byte. \x10 is 16: the vendor padded with spaces to 8
    // characters, then the first 8 of the product "EMULATED MMC".
    tDriveID::SetText(entry.identification, reinterpret_cast<const unsigned char*>("\x10KAVOR   EMULATED"));
    entry.Write(list + 4);
    UInt8 description[tMMCDriveDescription::kSize] = {};
    std::memcpy(description + 4, "2.00", 4); // track at once
    std::memcpy(description + 8, "2.00", 4); // disc at once
    // The arrays become pointers inside the tuples, so their sizes have to travel with them.
    for (auto [type, id, bytes, size] : {std::tuple{ResType('KPl#'), short(128), list, sizeof list},
                                         std::tuple{ResType('Kplg'), short(2100), description, sizeof description}}) {
        Handle h = NewHandle(long(size));
        std::memcpy(*h, bytes, size);
        // From here the handle belongs to the resource file and goes when that file is closed, so
        // it is not disposed of here.
        AddResource(h, type, id, nullptr);
        ASSERT_EQ(ResError(), 0);
    }
    Alerts alerts;
    // The alert comes while the recorder is being made, so the observer must be in place first. It
    // is removed before the checks, which may leave the test early, so that no pointer to the
    // local object remains.
    SetInteractionObserver(&alerts);
    CRecorder* recorder = CreateFor(StartDrive(Config()));
    SetInteractionObserver(nullptr);
    CloseResFile(app);
    ASSERT_NE(recorder, nullptr);
    EXPECT_NE(alerts.texts.find("(version 1.00) is older than version 2.00"), std::string::npos) << alerts.texts;
}

TEST(WriteSpeeds, ADataLengthThatEndsInsideTheFirstDescriptorIsRefused) {
    struct Case {
        UInt32 dataLength;
        OSErr result;
        SInt32 count;
    } cases[] = {{0, 0, 0}, {4, 0, 0}, {5, -50, 0}, {19, -50, 0}, {20, 0, 1}, {4 + 16 * 30, 0, 25}};
    for (const Case& c : cases) {
        tWriteSpeedData data;
        data.Clear();
        WriteBE32(data.bytes, c.dataLength);
        EXPECT_EQ(UMMC3::CountWriteSpeeds(data), c.result) << c.dataLength;
        // A refused length promises nothing about the count, so it is checked only on success.
        if (c.result == 0) {
            EXPECT_EQ(data.Count(), c.count) << c.dataLength;
        }
    }
}

} // namespace
