// A session added to a disc of the emulated CD-R that holds a volume made by
// xorriso: the new session continues the old one, public readers find both
// trees and the old files unchanged, and the old items leave the content's
// tree again after the write. The question before it, the disc whose last
// session is audio, and a tree kept for a disc that is not in the drive.
#include "tests/contents/ISOContentFixture.h"
#include "tests/support/EmulatedCDRecorder.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/processes/FrontProcess.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/kinds/CISO9660Disc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/recording/mmc/CMMCDrive.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace {

using namespace isocontenttest;

constexpr long kRawSize = 2352;
// Blocks between the end of a first session and the next one's data on a CD.
constexpr long kSessionGap = 6750 + 4500 + 150;

class ISOContentAppendTest : public ISOContentTest {
protected:
    void SetUp() override {
        ISOContentTest::SetUp();
        fTypedPrefs.fCDSpeed = 40;
        MakeFolder("old");
        WriteFile("old/keep.txt", "kept from the first session\n");
        WriteFile("old/shared.txt", "the first session's version\n");
        RunCommand("head -c 200000 /dev/urandom > '" + Path("old/data.bin") + "'");
        MakeFolder("new");
        WriteFile("new/added.txt", "new in the second session\n");
        WriteFile("new/shared.txt", "the second session's version\n");
    }
    void TearDown() override {
        fDrive.Stop();
        SetApplicationInFront(true);
        ISOContentTest::TearDown();
    }

    // A closed first session of the volume xorriso makes from old/, padded
    // so that the next session starts on a 16-block boundary, where xorriso
    // looks for sessions in an image file. An audio session instead when
    // asked.
    CMMCDrive* LoadOneSessionDisc(bool audio = false, const std::string& volume = "OLD") {
        int status = -1;
        std::string out = RunCommand("xorriso -as mkisofs -J -V " + volume + " -o '" + Path("s1.iso") +
                                         "' '" + Path("old") + "' 2>&1",
                                     &status);
        EXPECT_EQ(status, 0) << out;
        std::ifstream in(Path("s1.iso"), std::ios::binary);
        std::string image((std::istreambuf_iterator<char>(in)), {});
        long blocks = long(image.size() / 2048);
        while ((blocks + kSessionGap) % 16 != 0)
            ++blocks;
        image.resize(size_t(blocks) * 2048, '\0');
        std::ofstream(Path("medium.bin.layout"))
            << "session 1 closed\ntrack 1 0 " << blocks << (audio ? " 0 1\n" : " 8 0\n");
        std::ofstream medium(Path("medium.bin"), std::ios::binary);
        std::string slot(kRawSize, '\0');
        for (long b = 0; b < blocks; ++b) {
            std::memcpy(slot.data(), image.data() + b * 2048, 2048);
            medium.write(slot.data(), kRawSize);
        }
        medium.close();
        fSessionStart = blocks + kSessionGap;
        return fDrive.Start(MmcSimMedium::CDR, Path("medium.bin"));
    }

    // The ISO disc of new/, as the document makes it.
    CDataISO9660* MakeDisc() {
        fDisc = std::make_unique<CISO9660Disc>();
        fDisc->AddTrack(fDisc->CreateNewDataTrack(), 1);
        auto* content = static_cast<CDataISO9660*>(fDisc->NthTrack(1)->GetTrackData());
        TFSSpec folder = Spec("new");
        EXPECT_EQ(content->UseFSSpec(&folder, nullptr), noErr);
        return content;
    }

    // Prepares the disc with the drive held as the document holds it; the
    // failure code, 0 when prepared. The volume has sectors with a
    // subheader, which a further session needs on some drives: nobody is
    // asked about them.
    SInt32 Prepare(CMMCDrive* drive) {
        try {
            StAcquireDevice held(drive->GetDeviceRef(), true);
            fDisc->PrepareToWrite();
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
        return 0;
    }

    // The disc's blocks as one image, user data at their own addresses, as
    // the emulator's layout places the tracks and their kinds of block.
    void ExportWholeDisc(const std::string& name) {
        std::ifstream in(Path("medium.bin"), std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), {});
        std::string image(raw.size() / kRawSize * 2048, '\0');
        std::ifstream layout(Path("medium.bin.layout"));
        std::string word;
        while (layout >> word) {
            if (word != "track") continue;
            long number, start, length, blockType;
            layout >> number >> start >> length >> blockType;
            // Sectors of Mode 2 Form 1 keep their subheader before the data.
            size_t offset = blockType == 11 || blockType == 13 ? 8 : 0;
            for (long b = start; b < start + length && size_t(b + 1) * kRawSize <= raw.size(); ++b)
                image.replace(size_t(b) * 2048, 2048, raw, size_t(b) * kRawSize + offset, 2048);
        }
        std::ofstream(Path(name), std::ios::binary) << image;
    }

    std::vector<std::string> TopNames(CDataISO9660* content) {
        CISOBuilder* builder = content->GetBuilder();
        std::vector<std::string> names = Names(builder, 0);
        // Imported items carry the disc's names, added ones their own.
        for (std::string& name : names)
            for (char& ch : name)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
        std::sort(names.begin(), names.end());
        return names;
    }

    EmulatedCDRecorder fDrive;
    std::unique_ptr<CISO9660Disc> fDisc;
    long fSessionStart = 0;
};

// Headless nobody is asked: the session is continued with all its items, as
// the content's choice stands.
TEST_F(ISOContentAppendTest, ASecondSessionContinuesTheFirstAndReadersFindBothTrees) {
    CMMCDrive* drive = LoadOneSessionDisc();
    ASSERT_NE(drive, nullptr);
    CDataISO9660* content = MakeDisc();
    SetApplicationInFront(false);

    ASSERT_EQ(Prepare(drive), 0);
    EXPECT_TRUE(content->IsAppended());
    EXPECT_EQ(content->GetMultiSessionChoice(), CDataISO9660::kContinueAll);
    EXPECT_EQ(content->GetBuilder()->GetSessionStart(), fSessionStart);
    EXPECT_EQ(TopNames(content),
              (std::vector<std::string>{"ADDED.TXT", "DATA.BIN", "KEEP.TXT", "SHARED.TXT"}));
    EXPECT_TRUE(fLoop->steps.empty());

    tWriteOptions options;
    std::memset(&options, 0, sizeof options);
    {
        StAcquireDevice held(drive->GetDeviceRef(), true);
        EXPECT_EQ(CDiscWriteThread::WriteDisc(fDisc.get(), options), 0);
    }
    EXPECT_TRUE(NoThreadLeft());
    for (const AlertRequest& alert : fAlerts.Shown())
        if (alert.alertID != CDataISO9660::kSectorSizeAlert)
            ADD_FAILURE() << "alert " << alert.alertID << ": " << (alert.texts.empty() ? "" : alert.texts[0]);
    fDisc->DoneWriting();
    EXPECT_FALSE(content->IsAppended());
    EXPECT_EQ(TopNames(content), (std::vector<std::string>{"ADDED.TXT", "SHARED.TXT"}))
        << "the old session's items leave the tree after the write";

    ExportWholeDisc("disc.iso");
    int status = -1;
    std::string toc =
        RunCommand("xorriso -rom_toc_scan on:emul_wide -indev '" + Path("disc.iso") + "' -toc 2>&1", &status);
    EXPECT_NE(toc.find("2 sessions"), std::string::npos) << toc;
    EXPECT_NE(toc.find(std::to_string(fSessionStart)), std::string::npos) << toc;
    std::string listing = RunCommand(
        "isoinfo -T " + std::to_string(fSessionStart) + " -i '" + Path("disc.iso") + "' -l 2>&1", &status);
    for (const char* name : {"ADDED.TXT", "KEEP.TXT", "DATA.BIN", "SHARED.TXT"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;

    // The new session's tree: the old files as the first session holds them,
    // the new ones, and the shared name with its new contents.
    std::string extract =
        RunCommand("timeout 20 xorriso -osirrox on -indev '" + Path("disc.iso") + "' -load sbsector " +
                       std::to_string(fSessionStart) + " -extract / '" + Path("out") + "' 2>&1",
                   &status);
    ASSERT_EQ(status, 0) << extract;
    for (const char* file : {"old/keep.txt", "old/data.bin", "new/added.txt", "new/shared.txt"}) {
        std::string name = std::string(file).substr(4);
        std::string diff = RunCommand("cmp '" + Path(file) + "' \"$(ls -d '" + Path("out") +
                                          "'/* | grep -i '/" + name + "$')\" 2>&1",
                                      &status);
        EXPECT_EQ(status, 0) << file << ": " << diff;
    }
    // The first session is still there as it was.
    extract = RunCommand("timeout 20 xorriso -osirrox on -indev '" + Path("disc.iso") +
                             "' -load sbsector 0 -extract / '" + Path("first") + "' 2>&1",
                         &status);
    ASSERT_EQ(status, 0) << extract;
    std::string diff = RunCommand("diff -r '" + Path("old") + "' '" + Path("first") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << diff;
}

// Asked, the user may start afresh (nothing imported) or keep only the old
// items the new tree names too.
TEST_F(ISOContentAppendTest, TheUsersChoiceDecidesWhatTheNewSessionTakesOver) {
    struct Case {
        long radio;
        bool appended;
        std::vector<std::string> names;
    } cases[] = {
        {4, false, {"ADDED.TXT", "SHARED.TXT"}},
        {5, true, {"ADDED.TXT", "DATA.BIN", "KEEP.TXT", "SHARED.TXT"}},
        {6, true, {"ADDED.TXT", "SHARED.TXT"}},
    };
    CMMCDrive* drive = LoadOneSessionDisc();
    ASSERT_NE(drive, nullptr);
    for (const Case& c : cases) {
        CDataISO9660* content = MakeDisc();
        long shown = 0;
        std::string text;
        AnswerMultiSession(c.radio, &shown, &text);
        ASSERT_EQ(Prepare(drive), 0) << c.radio;
        EXPECT_EQ(shown, 5) << "the dialog first shows the content's choice";
        EXPECT_NE(text.find("“OLD”"), std::string::npos) << text;
        EXPECT_EQ(content->GetMultiSessionChoice(), c.radio - 4);
        EXPECT_EQ(content->IsAppended(), c.appended) << c.radio;
        EXPECT_EQ(TopNames(content), c.names) << c.radio;
        EXPECT_EQ(content->GetBuilder()->ReferencesExistingSession(), c.appended) << c.radio;
        fDisc->DoneWriting();
        EXPECT_EQ(TopNames(content), (std::vector<std::string>{"ADDED.TXT", "SHARED.TXT"})) << c.radio;
    }
    // A cancel stops the write before anything is imported.
    CDataISO9660* content = MakeDisc();
    fLoop->steps.push_back([] { LoopApplication::CancelFrontDialog(); });
    EXPECT_EQ(Prepare(drive), 1);
    EXPECT_FALSE(content->IsAppended());
}

TEST_F(ISOContentAppendTest, ADiscWhoseLastSessionIsAudioIsWrittenWithoutTheQuestion) {
    CMMCDrive* drive = LoadOneSessionDisc(true);
    ASSERT_NE(drive, nullptr);
    CDataISO9660* content = MakeDisc();
    // A dialog would be cancelled by the loop and stop the write.
    ASSERT_EQ(Prepare(drive), 0);
    EXPECT_FALSE(content->IsAppended());
    EXPECT_TRUE(fLoop->steps.empty());
    EXPECT_FALSE(fLoop->ranDry) << "no dialog ran";
    EXPECT_EQ(TopNames(content), (std::vector<std::string>{"ADDED.TXT", "SHARED.TXT"}));
}

// Option with the key of code 6 keeps the imported tree after the write; that
// tree then goes only onto the disc that holds its session.
TEST_F(ISOContentAppendTest, AKeptSessionTreeRefusesAnotherDisc) {
    CMMCDrive* drive = LoadOneSessionDisc();
    ASSERT_NE(drive, nullptr);
    CDataISO9660* content = MakeDisc();
    SetApplicationInFront(false);
    ASSERT_EQ(Prepare(drive), 0);
    KeyboardSetKeyDown(kVK_Option, true);
    KeyboardSetKeyDown(kVK_ANSI_Z, true);
    fDisc->DoneWriting();
    KeyboardReleaseAllKeys();
    EXPECT_TRUE(content->IsAppended());
    ASSERT_TRUE(content->GetBuilder()->ReferencesExistingSession());

    // The disc that holds the session passes the check.
    EXPECT_EQ(Prepare(drive), 0);
    EXPECT_FALSE(fDrive.Sim().GetState().trayOpen);

    // A blank disc, then another disc that holds data, each refused and
    // ejected.
    for (bool blank : {true, false}) {
        fDrive.Stop();
        if (blank) {
            drive = fDrive.Start(MmcSimMedium::CDR, Path("blank.bin"));
        } else {
            RunCommand("rm -f '" + Path("s1.iso") + "'");
            drive = LoadOneSessionDisc(false, "OTHER");
        }
        ASSERT_NE(drive, nullptr);
        ASSERT_EQ(drive->IsNewDisc(), blank);
        size_t before = fAlerts.Shown().size();
        EXPECT_EQ(Prepare(drive), 1) << blank;
        std::vector<AlertRequest> shown = fAlerts.Shown();
        ASSERT_EQ(shown.size(), before + 1) << blank;
        bool named = false;
        for (const std::string& text : shown.back().texts)
            named |= text.find("“OLD”") != std::string::npos;
        EXPECT_TRUE(named) << "the message names the session the tree needs";
        EXPECT_TRUE(fDrive.Sim().GetState().trayOpen) << "the disc is ejected";
    }
}

} // namespace
