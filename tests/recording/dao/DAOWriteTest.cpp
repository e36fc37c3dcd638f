// Audio CDs written disc at once through the write pipeline to an MMC
// recorder on the emulated drive, session at once and raw: what the drive
// records reads back, with public tools, as the tracks, sound and CD-Text
// that went in.
#include "tests/pipeline/PipelineTestSupport.h"
#include "tests/support/EmulatedCDRecorder.h"
#include "tests/support/ScratchFolderTest.h"

#include "src/contents/bincue/CCueInfo.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/recording/cdtext/CDTextGroup.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/recording/mmc/CMMCDrive.h"

#include <regex>
#include <set>
#include "tests/support/TestPaths.h"

namespace {

// Writes a two-track audio disc with CD-Text to an emulated recorder and checks what the drive
// recorded against what went in. Start brings up the drive, MakeDisc builds fDisc, and Write takes
// the device and runs the write on it. Export must come before the checks of tracks, sound and
// CD-Text, since these read the image files it leaves in the scratch folder. Other tests judge by
// the commands the drive logged, or inject a fault and look at the result of the write.
constexpr unsigned long kUTF8 = 0x08000100;

// Sound whose every byte tells its track, sector and place.
class PcmContent : public TestAudioContent {
public:
    // The track number goes into the pattern, so sound that lands in the wrong track doesn't
    // match.
    PcmContent(long sectors, long track) : TestAudioContent(sectors), fTrack(track) {}
    OSErr ReadFirstSectors(char* buffer, long count) override {
        // fNext carries the sector position from one read to the next. A read from the start has
        // to reset it, or a second pass over the track would go on with the numbers of the first.
        fNext = 0;
        return ReadSectors(buffer, count);
    }
    OSErr ReadSectors(char* buffer, long count) override {
        for (long s = 0; s < count; ++s)
            for (long i = 0; i < 2352; ++i)
                buffer[s * 2352 + i] = pipetest::PatternByte(fTrack, fNext + s, i);
        fNext += count;
        return noErr;
    }
    long fTrack;
    long fNext = 0;
};

// Recomputes the bytes PcmContent hands out for a whole track from sector 0, so the track number
// given must be the one its content was made with.
std::string Pcm(long track, long sectors) {
    std::string bytes(size_t(sectors) * 2352, '\0');
    for (long s = 0; s < sectors; ++s)
        for (long i = 0; i < 2352; ++i)
            bytes[size_t(s * 2352 + i)] = pipetest::PatternByte(track, s, i);
    return bytes;
}

std::string UTF8(const TCFString& text) {
    char out[512] = {};
    // The last byte of the zeroed buffer is kept out of the call, so the text always has a
    // terminator.
    text.UTF8(sizeof out - 1, out);
    return out;
}

class DAOWriteTest : public pipetest::PipelineTest {
protected:
    // Both lengths lie above the 300 sectors that Starts takes as the least extent of a track, so
    // no filling comes between the tracks.
    static constexpr long kSectors[2] = {400, 350};

    void SetUp() override {
        pipetest::PipelineTest::SetUp();
        // mkdtemp writes the final name into its argument, which is why this is a local array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kavor-dao-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
        fPrefs.fCDSpeed = 40;
    }
    void TearDown() override {
        // The recorder keeps its medium in the folder, so it is stopped before the folder goes.
        fRecorder2.Stop();
        RunCommand("rm -rf '" + fFolder + "'");
        pipetest::PipelineTest::TearDown();
    }
    std::string Path(const std::string& name) const { return fFolder + "/" + name; }

    // Sets up the two things that decide between a cue sheet and a raw write: what the emulated
    // drive can do, and what the driver's own description says of it. Gives null when the recorder
    // doesn't start, so callers assert on the result first.
    CMMCDrive* Start(bool sessionAtOnce = true, UInt8 flagsC = 0) {
        CMMCDrive* drive = fRecorder2.Start(MmcSimMedium::CDR, Path("medium"));
        if (!drive) return nullptr;
        fRecorder2.Sim().GetState().capabilities.sessionAtOnce = sessionAtOnce;
        const_cast<tMMCDriveDescription&>(drive->GetMMCDescription()).flagsC = flagsC;
        return drive;
    }

    // Track 0 in the CD-Text calls stands for the disc as a whole; the second number is 0 for a
    // title and 1 for an artist. The contents are numbered from 1, the numbers CheckTracksAndSound
    // passes to Pcm.
    void MakeDisc() {
        fDisc = std::make_unique<pipetest::PipelineDisc>();
        for (long t = 0; t < 2; ++t)
            fDisc->AddTrack(new CCDDATrack(new PcmContent(kSectors[t], t + 1)), 32000);
        fDisc->SetForceCloseDisc(true);
        fDisc->SetCDTextInfo(0, 0, TCFString("Album"));
        fDisc->SetCDTextInfo(0, 1, TCFString("Artist"));
        fDisc->SetCDTextInfo(1, 0, TCFString("First song"));
        fDisc->SetCDTextInfo(2, 0, TCFString("Second song"));
        fDisc->PrepareToWrite();
    }

    short Write(CMMCDrive* drive) {
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        short result;
        {
            // The block ends the hold on the device before the checks and DoneWriting below.
            StAcquireDevice held(drive->GetDeviceRef(), true);
            result = CDiscWriteThread::WriteDisc(fDisc.get(), options);
        }
        EXPECT_TRUE(NoThreadLeft());
        fDisc->DoneWriting();
        return result;
    }

    // Where each track's index 1 lies: after the pause before it.
    std::vector<long> Starts() {
        std::vector<long> starts;
        // Sector numbers count from the end of the first track's 150-sector pause, so the disc
        // begins at -150. With pauses of 150 before both tracks and none after, the result is 0,
        // then 400 + 150 = 550, and 900 for the lead-out.
        long at = -150;
        for (short n = 1; n <= fDisc->GetNumTracks(); ++n) {
            CTrack* track = fDisc->NthTrack(n);
            at += track->GetPauseBeforeTrack();
            starts.push_back(at);
            // A track takes at least 300 sectors, four seconds, even when its sound is shorter.
            at += std::max(track->GetNumSectors() + track->GetPauseAfterTrack(), 300L);
        }
        starts.push_back(at);
        return starts;
    }

    std::string Export() {
        std::string error;
        EXPECT_TRUE(fRecorder2.Sim().ExportBinCue(Path("disc.bin"), Path("disc.cue"), &error)) << error;
        return ReadText(Path("disc.cue"));
    }
    // A file that can't be opened gives an empty string, so the failure shows in the caller's
    // comparison.
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The tracks and lead-out cd-info lists, "LSN" by number (170 the lead-out).
    std::map<int, long> CDInfoTracks() {
        // The tool may not know the CD-Text file word; its copy goes without.
        std::string cue = ReadText(Path("disc.cue"));
        std::string plain = std::regex_replace(cue, std::regex("CDTEXTFILE[^\n]*\n"), "");
        // The link keeps the name disc.bin beside the stripped cue file. This method runs twice in
        // the raw test, and -p and -f let the second run pass over what the first one left.
        RunCommand("mkdir -p '" + Path("plain") + "' && ln -sf ../disc.bin '" + Path("plain/disc.bin") + "'");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // cd-info opens it.
        std::ofstream(Path("plain/disc.cue")) << plain;
        int status = -1;
        std::string out = RunCommand(
            "cd '" + Path("plain") + "' && cd-info --no-device-info --no-cddb --cue-file=disc.cue 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        std::map<int, long> tracks;
        // Takes the track number, skips the minute:second:frame time and takes the sector number
        // after it. Leading zeros do no harm, since stol reads decimal.
        std::regex line(R"(^\s*(\d+): \d\d:\d\d:\d\d\s+(\d+) (audio|leadout))");
        std::istringstream lines(out);
        for (std::string text; std::getline(lines, text);) {
            std::smatch m;
            if (std::regex_search(text, m, line)) tracks[std::stoi(m[1])] = std::stol(m[2]);
        }
        EXPECT_FALSE(tracks.empty()) << out;
        return tracks;
    }

    void CheckTracksAndSound() {
        std::vector<long> starts = Starts();
        std::map<int, long> listed = CDInfoTracks();
        EXPECT_EQ(listed[1], starts[0]);
        EXPECT_EQ(listed[2], starts[1]);
        int status = -1;
        std::string out = RunCommand("cd '" + fFolder + "' && bchunk -w -s disc.bin disc.cue out 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
        for (long t = 0; t < 2; ++t) {
            std::string wav = ReadText(Path("out0" + std::to_string(t + 1) + ".wav"));
            std::string pcm = Pcm(t + 1, kSectors[t]);
            // 44 bytes of WAV header come before the sound. The file may be longer than the
            // track's sound, and only the part that was written is compared; the check also keeps
            // substr inside the string.
            ASSERT_GE(wav.size(), 44 + pcm.size()) << "track " << t + 1;
            // The disc holds the samples least significant byte first; -s
            // turns them back to the order the sound came in.
            std::string data = wav.substr(44, pcm.size());
            // Counting up to the first difference makes a failure print an offset rather than
            // 940800 bytes of track 1; the offset divided by 2352 gives the sector.
            size_t differs = 0;
            while (differs < pcm.size() && data[differs] == pcm[differs])
                ++differs;
            EXPECT_EQ(differs, pcm.size()) << "track " << t + 1 << " sound differs";
        }
    }

    // Reads the text back by three routes: the helper on the exported pack file, the cue file
    // reader, and the drive's own READ path. The first two need Export to have run, the last needs
    // the recorder still started.
    void CheckCDText(CMMCDrive* drive) {
        std::string out = RunCommand(kavortest::BinaryDir() + "/tests/recording/cdtext/cdtext_decode '" + Path("disc.cdt") + "' 2>&1");
        // The leading 9 is the language number the helper prints for English. The line feed added
        // to each line makes the match reach the end of the text, so a title with extra characters
        // behind it fails.
        for (const char* line : {"9 T 0 Album", "9 P 0 Artist", "9 T 1 First song", "9 T 2 Second song"})
            EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line << " in\n" << out;
        CCueInfo cue;
        ASSERT_EQ(cue.InitWithCueAndBinFile(TFSSpec(Path("disc.cue").c_str()), TFSSpec(Path("disc.bin").c_str())), 0);
        EXPECT_EQ(cue.GetNumTracks(), 2);
        TCFString name;
        cue.GetTrackName(2, name);
        EXPECT_EQ(UTF8(name), "Second song");
        cue.GetTrackName(0, name);
        EXPECT_EQ(UTF8(name), "Album");
        CDTextGroup read(0);
        ASSERT_EQ(drive->ReadCDText(read), 0);
        EXPECT_EQ(UTF8(read.GetTitle(0)), "Album");
        EXPECT_EQ(UTF8(read.GetArtist(0)), "Artist");
        EXPECT_EQ(UTF8(read.GetTitle(1)), "First song");
        EXPECT_EQ(UTF8(read.GetTitle(2)), "Second song");
    }

    // The command blocks of one opcode the drive received.
    std::vector<std::vector<UInt8>> Sent(UInt8 opcode) {
        std::vector<std::vector<UInt8>> found;
        // Reads the log of the running recorder, so it must be called before Stop.
        for (const auto& cdb : fRecorder2.Sim().CommandLog())
            if (!cdb.empty() && cdb[0] == opcode) found.push_back(cdb);
        return found;
    }

    std::string fFolder;
    std::unique_ptr<pipetest::PipelineDisc> fDisc;
    EmulatedCDRecorder fRecorder2;
};

TEST_F(DAOWriteTest, SessionAtOnceWithCDTextReadsBackAsWritten) {
    CMMCDrive* drive = Start();
    ASSERT_NE(drive, nullptr);
    MakeDisc();
    ASSERT_TRUE(fDisc->GetWriteCDText());
    ASSERT_EQ(Write(drive), 0);
    EXPECT_TRUE(fAlerts.Shown().empty());
    EXPECT_FALSE(drive->IsRawDAO());
    EXPECT_EQ(Sent(0x5D).size(), 1u) << "one cue sheet";
    EXPECT_TRUE(drive->GetMMCDescription().flagsA & CMMCDrive::kSessionAtOnceAccepted);

    std::string cue = Export();
    EXPECT_NE(cue.find("CDTEXTFILE \"disc.cdt\""), std::string::npos) << cue;
    EXPECT_NE(cue.find("INDEX 00"), std::string::npos) << "the second track's pregap\n" << cue;
    CheckTracksAndSound();
    CheckCDText(drive);
}

TEST_F(DAOWriteTest, ADriveRefusingSessionAtOnceIsWrittenRawWithItsSubchannel) {
    CMMCDrive* drive = Start(false);
    ASSERT_NE(drive, nullptr);
    MakeDisc();
    ASSERT_EQ(Write(drive), 0);
    EXPECT_TRUE(fAlerts.Shown().empty());
    EXPECT_TRUE(drive->IsRawDAO());
    // 2448 is 2352 bytes of sound and 96 of sub-channel.
    EXPECT_EQ(drive->GetRawBlockSize(), 2448) << "P-W blocks carry the CD-Text";
    EXPECT_TRUE(Sent(0x5D).empty());

    Export();
    CheckTracksAndSound();
    CheckCDText(drive);

    // An outside decoder of the sub-channel finds the table of contents
    // cd-info finds, and every block's position, index and P flag right.
    std::string error;
    ASSERT_TRUE(fRecorder2.Sim().ExportSubchannel(Path("disc.sub"), &error)) << error;
    int status = -1;
    // 96 is the number of sub-channel bytes for each block, and the last argument is the sector
    // where the emulated medium's lead-in starts.
    std::string out = RunCommand("python3 '" + kavortest::SourceDir() + "/tests/recording/dao/subcode_toc.py' '" + Path("disc.sub") + "' 96 " +
                                     std::to_string(kMmcSimAtipLeadInStart) + " 2>&1",
                                 &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
    std::map<int, long> listed = CDInfoTracks();
    for (const auto& [number, start] : listed) {
        // The closing line feed keeps a start of 55 from matching 550.
        std::string want = number == 170 ? "leadout " + std::to_string(start) + "\n"
                                         : "track " + std::to_string(number) + " " + std::to_string(start) + "\n";
        EXPECT_NE(out.find(want), std::string::npos) << want << " in\n" << out;
    }
}

TEST_F(DAOWriteTest, WithCDTextADriveFlaggedForItNeverGetsACueSheet) {
    // The drive itself accepts session at once here; the flag in the driver's description is the
    // one thing that differs from the first test.
    CMMCDrive* drive = Start(true, CMMCDrive::kNoSessionAtOnceWithCDText);
    ASSERT_NE(drive, nullptr);
    MakeDisc();
    ASSERT_EQ(Write(drive), 0);
    EXPECT_TRUE(drive->IsRawDAO());
    EXPECT_TRUE(Sent(0x5D).empty());
}

TEST_F(DAOWriteTest, AFailedFinalFlushIsAFailedClosingAndABenignOneIsNot) {
    // The rules fail opcode 0x35, SYNCHRONIZE CACHE, with sense key, code and qualifier: 3/0C is a
    // write error on the medium, 5/2C a command sequence error.
    struct Case {
        const char* rule;
        short result;
    } cases[] = {
        {"fail 0x35 sense 3/0C/00", kWriteCloseFailed},
        // A flush the drive calls out of sequence loses nothing.
        {"fail 0x35 sense 5/2C/00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        CMMCDrive* drive = Start();
        ASSERT_NE(drive, nullptr);
        std::string error;
        ASSERT_TRUE(fRecorder2.Sim().Faults().AddRule(c.rule, &error)) << error;
        MakeDisc();
        EXPECT_EQ(Write(drive), c.result);
        fRecorder2.Stop();
        // The star stands outside the quotes so that the shell expands it and takes the files
        // beside the medium too. Without this the second case would start on the disc the first
        // one wrote.
        RunCommand("rm -f '" + Path("medium") + "'*");
    }
}

TEST_F(DAOWriteTest, ARawLeadOutThatFailsIsAFailedClosing) {
    // A first write counts the WRITE commands; the lead-out takes the last
    // 250 (runs of 27 blocks).
    CMMCDrive* drive = Start(false);
    ASSERT_NE(drive, nullptr);
    MakeDisc();
    ASSERT_EQ(Write(drive), 0);
    // 250 runs of 27 blocks are 6750 sectors, a lead-out of 90 seconds. The count holds for the
    // second write because MakeDisc builds the same disc again.
    size_t writes = Sent(0x2A).size();
    fRecorder2.Stop();
    RunCommand("rm -f '" + Path("medium") + "'*");

    drive = Start(false);
    ASSERT_NE(drive, nullptr);
    std::string error;
    // The rule lets writes - 250 commands pass, all that come before the lead-out, and fails the
    // next one. That one is logged too, hence writes - 249 below, with no retry.
    ASSERT_TRUE(fRecorder2.Sim().Faults().AddRule("fail 0x2A sense 3/0C/00 after " + std::to_string(writes - 250),
                                                  &error))
        << error;
    MakeDisc();
    EXPECT_EQ(Write(drive), kWriteCloseFailed);
    EXPECT_EQ(Sent(0x2A).size(), writes - 249) << "the lead-out stopped at the failure";
}

} // namespace
