// What the recorder decides before it writes: the sequence for a medium and
// mode, which write mode's features it reports, the gaps the disc must
// leave, and whether its firmware is new enough.
#include "RecorderTestSupport.h"

#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/LException.h"

namespace {

// Records which sequence ran; a sequence may throw.
class DispatchRecorder : public TestRecorder {
public:
    // Each test sets fMedia and so steers WriteDisc's choice without a drive. The overridden
    // sequences write nothing and leave only their name in fRan.
    short GetMediaType() override { return fMedia; }
    short DVDWriteDisc(CDisc*, CProgressIndicator*) override { return Ran("dvd-r"); }
    short DVDPlusRWWriteDisc(CDisc*, CProgressIndicator*) override { return Ran("dvd+r"); }
    short DVDRAMWriteDisc(CDisc*, CProgressIndicator*) override { return Ran("dvd-ram"); }
    short DAOWriteDisc(CDisc*, unsigned char, CProgressIndicator* progress) override {
        fProgress = progress;
        return Ran("dao");
    }
    short TAOWriteDisc(CDisc*, unsigned char, CProgressIndicator* progress) override {
        // Stored so that the null pointer a test finds afterwards has to come from WriteDisc
        // clearing the field.
        fProgress = progress;
        // Cancels before the possible throw, so the cancel flag is raised whether the sequence
        // returns or fails, and the test can see that WriteDisc lowers it on both ways out.
        CancelBurn();
        if (fThrow) LException::Throw(-36);
        return Ran("tao");
    }
    short Ran(const char* name) {
        // The 7 stands for a sequence's result, and WriteDisc has to hand it back unchanged.
        fRan = name;
        return 7;
    }
    short fMedia = kMediaCD;
    bool fThrow = false;
    std::string fRan;
    using CRecorder::fProgress;
};

TEST(WriteDisc, TheMediumChoosesTheSequenceAndTheSpeed) {
    // discAtOnce decides between "dao" and "tao" for kMediaOtherDVD and kMediaCD, while the named
    // DVD kinds go to their own sequence. The speed follows the medium: DVD rows expect fDVDSpeed,
    // 2, and CD rows fCDSpeed, 24, so kMediaOtherDVD runs a CD-style sequence at the DVD speed.
    struct Case {
        short media;
        unsigned char discAtOnce;
        const char* sequence;
        long speed;
    } cases[] = {
        {kMediaDVDMinusR, false, "dvd-r", 2}, {kMediaDVDPlusR, true, "dvd+r", 2},
        {kMediaDVDRAM, true, "dvd-ram", 2},   {kMediaOtherDVD, true, "dao", 2},
        {kMediaOtherDVD, false, "tao", 2},    {kMediaDoubleDensityCD, true, "dao", 24},
        {kMediaCD, false, "tao", 24},         {kMediaCD, true, "dao", 24},
    };
    TestPrefs prefs;
    prefs.fCDSpeed = 24;
    prefs.fDVDSpeed = 2;
    // The global points at a local object, so it has to be cleared before this test returns. The
    // checks in the loop are EXPECTs, which let the test reach that line after a failure.
    gPrefs = &prefs;
    TestDisc disc;
    for (const Case& c : cases) {
        // A new recorder for each row, so that a name or speed left by the row before cannot
        // satisfy the checks.
        DispatchRecorder recorder;
        recorder.fMedia = c.media;
        EXPECT_EQ(recorder.WriteDisc(&disc, true, c.discAtOnce, nullptr), 7);
        EXPECT_EQ(recorder.fRan, c.sequence) << "media " << c.media;
        EXPECT_EQ(recorder.fWriteSpeed, c.speed) << "media " << c.media;
    }
    gPrefs = nullptr;
}

TEST(WriteDisc, AFailedSequenceLeavesNoProgressAndNoCancel) {
    TestDisc disc;
    CProgressIndicator progress;
    DispatchRecorder recorder;
    // The default medium is kMediaCD and the call passes false for disc at once, so the
    // track-at-once sequence runs, the one that can throw.
    recorder.fThrow = true;
    EXPECT_THROW(recorder.WriteDisc(&disc, true, false, &progress), LException);
    EXPECT_FALSE(recorder.BurnCancelled());
    EXPECT_EQ(recorder.fProgress, nullptr);

    // The same recorder is used again on purpose: a failed write must leave it able to run the
    // next one, and a normal return has to clear the same two things.
    recorder.fThrow = false;
    EXPECT_EQ(recorder.WriteDisc(&disc, true, false, &progress), 7);
    EXPECT_FALSE(recorder.BurnCancelled());
    EXPECT_EQ(recorder.fProgress, nullptr);
}

class TocDisc : public TestDisc {
public:
    // Reports a fixed TOC type whatever tracks are added, so type and content can be set against
    // each other.
    explicit TocDisc(short tocType) : fToc(tocType) {}
    short GetTocType() override { return fToc; }
    short fToc;
};

TEST(WriteDisc, DiscTypeByTocType) {
    struct Case {
        short tocType;
        UInt8 discType;
    } cases[] = {{0, 0x00}, {1, 0x00}, {2, 0x00}, {3, 0x20}, {4, 0x10}};
    for (const Case& c : cases) {
        TocDisc disc(c.tocType);
        // The data track makes the TOC type count. With audio instead, type 3 gives 0x00 below
        // rather than the 0x20 of this table.
        disc.AddData(400);
        EXPECT_EQ(CRecorder::GetDiscType(&disc), c.discType) << c.tocType;
    }
    // Type 5 lies past the last one in the table and is refused with an exception, not mapped to a
    // default.
    TocDisc data(5);
    data.AddData(400);
    EXPECT_THROW(CRecorder::GetDiscType(&data), LException);
    // An audio disc is CD-DA whatever its TOC type says.
    TocDisc audio(3);
    audio.AddAudio(400);
    EXPECT_EQ(CRecorder::GetDiscType(&audio), 0x00);
}

TEST(Capabilities, DiscAtOnceByModeAndPreference) {
    TestDisc audio;
    audio.AddAudio(400);
    TestDisc data;
    data.AddData(400);
    // The preference is static and shared by all recorders, so it is saved here and put back at
    // the end for the tests that follow.
    Boolean prefer = CRecorder::cPreferDAO;
    // A recorder with one mode uses it whatever the preference. With both modes, the audio disc
    // follows the preference, the data disc is written track at once even when disc at once is
    // preferred, a null disc gives disc at once without the preference, and kAnyDisc gives track
    // at once despite it.
    struct Case {
        bool tao, dao, prefer;
        CDisc* disc;
        bool atOnce;
    } cases[] = {
        {false, true, false, &data, true},  // only disc at once
        {true, false, true, &audio, false}, // only track at once
        {true, true, true, CRecorder::kAnyDisc, false},
        {true, true, false, nullptr, true},
        {true, true, true, &data, false},
        {true, true, true, &audio, true},
        {true, true, false, &audio, false},
    };
    for (const Case& c : cases) {
        TestRecorder recorder;
        recorder.fCanWriteTAO = c.tao;
        recorder.fCanWriteDAO = c.dao;
        CRecorder::cPreferDAO = c.prefer;
        EXPECT_EQ(recorder.CanWriteDiscAtOnce(c.disc), c.atOnce)
            << c.tao << c.dao << c.prefer << (c.disc == &audio ? " audio" : " other");
    }
    CRecorder::cPreferDAO = prefer;
}

TEST(Capabilities, FeaturesOfTheModeInUse) {
    Boolean prefer = CRecorder::cPreferDAO;
    TestRecorder recorder;
    // The two feature records differ in this flag, so CanWriteISRC's answer tells which record it
    // read: false for track at once, true for disc at once.
    recorder.fTAOFeatures.isrc = false;
    recorder.fDAOFeatures.isrc = true;

    recorder.fCanWriteTAO = false;
    recorder.fCanWriteDAO = true;
    CRecorder::cPreferDAO = false;
    EXPECT_TRUE(recorder.CanWriteISRC()) << "a recorder that only writes at once";

    recorder.fCanWriteTAO = true;
    EXPECT_FALSE(recorder.CanWriteISRC());
    CRecorder::cPreferDAO = true;
    EXPECT_TRUE(recorder.CanWriteISRC());

    // The preference is still on here, but it cannot select a mode the recorder lacks, so the
    // track-at-once record answers again.
    recorder.fCanWriteDAO = false;
    EXPECT_FALSE(recorder.CanWriteISRC());
    CRecorder::cPreferDAO = prefer;
}

TEST(Capabilities, GapsTheRecorderForcesOnTheDisc) {
    TestDisc data;
    data.AddData(400);
    TestRecorder recorder;
    recorder.CheckRecorderCapabilities(); // track at once, a gap of 2
    // The spacing functions are static and take no recorder, so this one has to be made the
    // current one before they are called.
    StRecorder current(&recorder);
    // Starts at -1, which is no valid gap, so the first checks show that both values were really
    // written.
    long before = -1, after = -1;

    CRecorder::GetRecorderDataTrackSpacing(&data, &before, &after);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 150);

    CRecorder::GetRecorderAudioTrackSpacing(&data, &before, &after);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 150);

    // A drive that needs a shorter audio pause needs no gap before it.
    recorder.fDescription.bytes[110] = 0x02;
    // With the bit above set, this byte becomes the gap after audio: 75 blocks, one second of CD
    // time, in place of the usual 150.
    recorder.fDescription.bytes[107] = 75;
    // Either result pointer may be null when the caller wants just the other gap.
    CRecorder::GetRecorderAudioTrackSpacing(&data, &before, nullptr);
    EXPECT_EQ(before, 0);
    CRecorder::GetRecorderAudioTrackSpacing(&data, nullptr, &after);
    EXPECT_EQ(after, 75);

    // Written at once, the disc has no forced gaps.
    recorder.fCanWriteTAO = false;
    CRecorder::GetRecorderDataTrackSpacing(&data, &before, &after);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
}

TEST(Capabilities, NoRecorderGivesTheNoRecorderRecord) {
    tRecorderInfo info;
    // The old name must be gone afterwards, which shows that the whole record is replaced even
    // when there is no current recorder.
    info.name = TCFString("old");
    CRecorder::GetCurrentRecorderInfo(info);
    EXPECT_EQ(info.device, 0u);
    EXPECT_TRUE(info.name.IsEmpty());
    EXPECT_TRUE(info.burnProof && info.testWrite && info.flag3 && info.flag4);
}

TEST(Capabilities, FirmwareRevisionsCompareInTextOrder) {
    // These are Pascal strings: the octal escape \004 is the length byte and the text starts after
    // it. The drive's revision comes first, the required one second, and equal revisions pass.
    EXPECT_TRUE(CRecorder::FirmwareIsOK((const unsigned char*)"\0041.00", (const unsigned char*)"\0041.00"));
    EXPECT_TRUE(CRecorder::FirmwareIsOK((const unsigned char*)"\0041.10", (const unsigned char*)"\0041.0a"));
    // As plain bytes 'B' (0x42) sorts before 'a' (0x61), so passing here means that letter case is
    // ignored.
    EXPECT_TRUE(CRecorder::FirmwareIsOK((const unsigned char*)"\0041.0B", (const unsigned char*)"\0041.0a"));
    EXPECT_FALSE(CRecorder::FirmwareIsOK((const unsigned char*)"\0041.00", (const unsigned char*)"\0042.00"));
}

class FirmwareTest : public RecorderTest {
protected:
    // A description that asks for the given revisions, on a recorder that
    // can write both ways.
    class BothWays : public TestRecorder {
    public:
        void CheckRecorderCapabilities() override {
            // The base method runs first because it sets the modes itself, and the flag is forced
            // on after it. The firmware check in Init comes later still and can turn it off again.
            CRecorder::CheckRecorderCapabilities();
            fCanWriteDAO = true;
        }
        using CRecorder::CanMultiSession;
    };
    tWriterDescription Requiring(const char* tao, const char* dao) {
        tWriterDescription description;
        // Four characters without length or terminator: bytes 76 to 79 hold the revision needed
        // for track at once, 80 to 83 the one for disc at once.
        std::memcpy(description.bytes + 76, tao, 4);
        std::memcpy(description.bytes + 80, dao, 4);
        return description;
    }
};

TEST_F(FirmwareTest, AnOlderDriveIsToldOfAndStopsWritingAtOnce) {
    StartReadyDrive(); // its revision is "1.00"
    Boolean prefer = CRecorder::cPreferDAO;
    CRecorder::cPreferDAO = true;

    BothWays current;
    EXPECT_EQ(current.Init(fDevice, Requiring("0.50", "1.00")), 0);
    EXPECT_TRUE(fAlerts.fShown.empty());
    EXPECT_TRUE(current.fCanWriteDAO);

    BothWays older;
    // Init still succeeds when the drive is too old. "1.00" sorts before "1.20", so the user gets
    // an alert and the recorder loses disc at once, but it stays usable.
    EXPECT_EQ(older.Init(fDevice, Requiring("0.50", "1.20")), 0);
    EXPECT_NE(fAlerts.Texts().find("(version 1.00) is older than version 1.20, which writing a disc at once"),
              std::string::npos)
        << fAlerts.Texts();
    EXPECT_FALSE(older.fCanWriteDAO);
    CRecorder::cPreferDAO = prefer;
}

TEST_F(FirmwareTest, AnEmptyOrZeroRequirementIsNeverChecked) {
    StartReadyDrive();
    // A requirement that begins with a zero byte, the digit 0 or a space counts as none, so even
    // "0.99" is not compared.
    for (const char* required : {"\0\0\0\0", "0.99", " 1.5"}) {
        BothWays recorder;
        recorder.Init(fDevice, Requiring(required, required));
        std::vector<UInt8> opcodes = Opcodes();
        // 0x12 is INQUIRY, the command that would fetch the drive's revision. Its absence shows
        // that the check was skipped before the drive was asked, not just passed.
        EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), UInt8(0x12)), 0) << required;
    }
    EXPECT_TRUE(fAlerts.fShown.empty());
}

} // namespace
