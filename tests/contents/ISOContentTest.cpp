// The ISO 9660 volume content without a drive: the factories, the barcode in
// the written volume, the checks and questions before a write, the session
// name read from a disc, the check of the disc a tree was built on, and the
// settings an image file keeps.
#include "tests/contents/ISOContentFixture.h"

#include "carbon/processes/FrontProcess.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/builders/sessions/tSessionDescription.h"
#include "src/contents/iso/MultiSessionDLOG.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/disc/UDisc.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/UResource.h"
#include "src/foundation/text/UFormatting.h"
#include "src/images/readers/CCDReader.h"
#include "src/ui/volumedialogs/CISODLOG.h"

#include <filesystem>

namespace {

using namespace isocontenttest;

// Drives the ISO 9660 content against a recorder, user and preferences that the test controls. A
// small "Tree" folder is made before each test. A typical test turns a folder into a content,
// changes its builder, calls one check or write step and then looks at the thrown code, the alerts
// and the content's state. Alerts pile up over a test, so tests compare their number with the
// number taken before the call. Dialogs run inside the call that opens them, so the step that
// answers one has to be queued first.
class ISOContentDriveLessTest : public ISOContentTest {
protected:
    void SetUp() override {
        ISOContentTest::SetUp();
        MakeFixtureTree();
    }

    // A folder nested that many levels below "Deep".
    void MakeDeepTree(int levels) {
        // The path grows by one folder per round, so each parent exists before its child: two
        // levels give Deep/L1/L2, with bottom.txt in L2.
        std::string path = "Deep";
        MakeFolder(path);
        for (int i = 1; i <= levels; ++i) {
            path += "/L" + std::to_string(i);
            MakeFolder(path);
        }
        WriteFile(path + "/bottom.txt", "deep\n");
    }

    // The tree of a session that another disc holds.
    static void ReferToSession(CISOBuilder& builder, const char* name) {
        // The session is patched into the builder's own current configuration, so settings made
        // earlier, such as the naming, survive when it is handed back.
        tISOBuilderConfiguration config{};
        builder.GetConfiguration(config, true);
        tSessionDescription session;
        // The name is stored as a Pascal string, a length byte and then the characters without a
        // terminator: "OLD" becomes 3, O, L, D. The name has to fit the field, as its length is
        // not checked here.
        session.name[0] = UInt8(std::strlen(name));
        std::memcpy(session.name + 1, name, session.name[0]);
        session.sessionNumber = 1;
        session.Write(config.bytes + tISOBuilderConfiguration::kSessionOffset);
        builder.SetConfiguration(config, true);
        // A failed ASSERT only leaves this helper, not the test, which is why callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(builder.ReferencesExistingSession());
    }
};

TEST_F(ISOContentDriveLessTest, TheFactoryMakesCode8BothWaysAndTheISODiscTakesIt) {
    std::unique_ptr<CTrackData> made(UTrackData::CreateTrackData(8));
    ASSERT_NE(dynamic_cast<CDataISO9660*>(made.get()), nullptr);
    // The reverse direction matters as much as the creation: a saved document records this code
    // for the track, and it has to lead back to the same class.
    EXPECT_EQ(UTrackData::GetTrackDataType(made.get()), 8);

    std::unique_ptr<CDisc> disc(UDisc::NewDisc(2));
    ASSERT_NE(disc, nullptr);
    std::unique_ptr<CTrack> track(disc->CreateNewDataTrack());
    auto* content = dynamic_cast<CDataISO9660*>(track->GetTrackData());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetBuilder()->GetNaming(), CISOBuilder::kNamingRelaxed);
    EXPECT_TRUE(content->RequiresHardDiskCache());
    EXPECT_FALSE(content->IsAppended());
    EXPECT_EQ(content->GetMultiSessionChoice(), CDataISO9660::kContinueAll);
}

// A new disc's volume starts from the settings the preferences keep for it;
// a content made for a document's saved track does not.
TEST_F(ISOContentDriveLessTest, ANewVolumeTakesTheISODefaultsOfThePreferences) {
    // Stands in for the preferences and hands out whatever fDefaults holds at that moment, so the
    // test can change the stored defaults between two contents.
    class DefaultsPrefs : public contentstest::TypedPrefs {
    public:
        void GetISODefaults(tISOBuilderConfiguration& configuration) override {
            std::memcpy(configuration.bytes, fDefaults.bytes, tISOBuilderConfiguration::kBuilderSize);
        }
        tISOBuilderConfiguration fDefaults{};
    } prefs;
    // A separate builder produces the bytes of the defaults, so the test needs no knowledge of
    // their layout. Joliet and 2048 are chosen so that the naming differs from the relaxed names a
    // content has without defaults.
    CISOBuilder model;
    model.SetNaming(CISOBuilder::kNamingJoliet);
    ASSERT_EQ(model.SetSectorSize(2048), noErr);
    model.GetConfiguration(prefs.fDefaults, false);
    gPrefs = &prefs;
    // The constructor argument decides: 0 asks for the preferences' defaults, 1 leaves them out.
    // Both contents are made while the same defaults are in force, so a difference can only come
    // from that argument.
    CDataISO9660 withDefaults(0), without(1);
    EXPECT_EQ(withDefaults.GetBuilder()->GetNaming(), CISOBuilder::kNamingJoliet);
    EXPECT_EQ(withDefaults.GetSectorSize(), 2048);
    EXPECT_EQ(without.GetBuilder()->GetNaming(), CISOBuilder::kNamingRelaxed);
    // Nothing stored: the builder's own settings with relaxed names.
    prefs.fDefaults = tISOBuilderConfiguration{};
    CDataISO9660 nothingStored(0);
    EXPECT_EQ(nothingStored.GetBuilder()->GetNaming(), CISOBuilder::kNamingRelaxed);
    // The global must stop pointing at the local object before that goes out of scope. Only
    // EXPECTs stand between setting it and this line, so a failed check does not skip the reset.
    gPrefs = &fTypedPrefs;
}

TEST_F(ISOContentDriveLessTest, AddedItemsGetSortedNamesAndAliasesAreFollowedWithOptionTwo) {
    // Capital Z sorts before small a by byte value, so these two names tell a sort that ignores
    // case from one that does not.
    WriteFile("Tree/Zeta.txt", "z");
    WriteFile("Tree/alpha.txt", "a");
    for (unsigned char naming : {CISOBuilder::kNamingISO, CISOBuilder::kNamingMac}) {
        auto content = std::make_unique<CDataISO9660>(0);
        content->GetBuilder()->SetNaming(naming);
        TFSSpec tree = Spec("Tree");
        ASSERT_EQ(content->UseFSSpec(&tree, nullptr), noErr);
        EXPECT_EQ(Utf8(content->GetBuilder()->GetVolumeName()),
                  naming == CISOBuilder::kNamingMac ? "Tree" : "TREE");
        // Three files of the fixture's tree and the two added above.
        EXPECT_EQ(content->GetTreeInfo().files, 5);
        EXPECT_TRUE(content->WasChanged());
        std::vector<std::string> names = Names(content->GetBuilder(), 0);
        if (naming == CISOBuilder::kNamingISO) {
            std::vector<std::string> sorted = names;
            std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
                return strcasecmp(a.c_str(), b.c_str()) < 0;
            });
            EXPECT_EQ(names, sorted) << "the disc's names come in order";
        }
    }
    // Following aliases is a yes or no for the content but a number for the builder: true becomes
    // option 2, false becomes 0.
    auto content = std::make_unique<CDataISO9660>(0);
    content->SetResolveAliases(true);
    EXPECT_EQ(content->GetBuilder()->GetResolveAliasOption(), 2);
    EXPECT_TRUE(content->GetResolveAliases());
    content->SetResolveAliases(false);
    EXPECT_EQ(content->GetBuilder()->GetResolveAliasOption(), 0);
}

// The recorder's barcode goes into the volume the first chunk starts; only
// one of exactly twelve characters, and the write leaves none behind.
TEST_F(ISOContentDriveLessTest, ABarcodeOfTwelveCharactersIsWrittenIntoThePrimaryVolumeDescriptor) {
    struct Case {
        std::string barcode;
        std::string expected;
    } cases[] = {
        {"012345678905", "012345678905"},
        {"01234567890", std::string(12, '\0')},
        {"0123456789012", std::string(12, '\0')},
        {"", std::string(12, '\0')},
    };
    for (const Case& c : cases) {
        std::memset(fUsedRecorder.fBarcode, 0, sizeof fUsedRecorder.fBarcode);
        fUsedRecorder.fBarcode[0] = UInt8(c.barcode.size());
        // The buffer has 13 bytes, one for the length and twelve for characters. The 13-character
        // case therefore stores a length of 13 but copies only twelve, and it is the length byte
        // that must make the content reject it.
        std::memcpy(fUsedRecorder.fBarcode + 1, c.barcode.data(), std::min<size_t>(c.barcode.size(), 12));
        // Sectors of the previous case must go, or the descriptor read below could be the one
        // written before.
        fUsedRecorder.fSectors.clear();

        pipetest::PipelineDisc disc;
        // The content goes to the track and the track to the disc, so the raw pointer may be used
        // only while the disc lives, which is to the end of this round.
        CDataISO9660* content = ContentOf("Tree").release();
        disc.AddTrack(new CXATrack(content), 32000);
        disc.PrepareToWrite();
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        ASSERT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0) << c.barcode;
        ASSERT_TRUE(NoThreadLeft());
        // The track's sectors carry a subheader before the volume's 2048
        // bytes; the barcode lies in the primary descriptor, sector 16.
        std::string descriptor = fUsedRecorder.Image(16, 1);
        ASSERT_GE(descriptor.size(), 2048u);
        // Taking the last 2048 bytes drops whatever precedes the volume's data: a sector of 2056
        // bytes loses its first 8, one of 2048 loses nothing.
        descriptor = descriptor.substr(descriptor.size() - 2048);
        EXPECT_EQ(descriptor.substr(1055, 12), c.expected) << "barcode \"" << c.barcode << "\"";
        disc.DoneWriting();
        // This looks at the builder's descriptor in memory, not at the written sector, and so must
        // come after DoneWriting. A barcode left here would reach the next disc written from the
        // same content.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(content->GetBuilder()->GetPVD()) +
                                  CDataISO9660::kBarcodeOffset,
                              12),
                  std::string(12, '\0'))
            << "the next volume starts without a barcode";
    }
}

TEST_F(ISOContentDriveLessTest, FoldersDeeperThanEightLevelsNeedConsentUnderStrictNames) {
    MakeDeepTree(9);
    struct Case {
        unsigned char naming;
        SInt16 answer; // 0: none queued, the user declines
        bool alert;
        bool stops;
    } cases[] = {
        {CISOBuilder::kNamingISO, 0, true, true},
        {CISOBuilder::kNamingISO, 1, true, false},
        {CISOBuilder::kNamingRelaxed, 0, false, false},
        {CISOBuilder::kNamingJoliet, 0, false, false},
    };
    for (const Case& c : cases) {
        auto content = ContentOf("Deep");
        content->GetBuilder()->SetNaming(c.naming);
        content->Recalc();
        ASSERT_GT(content->GetTreeInfo().deepestLevel, 8u);
        // A queued 1 is the consent. Without an answer in the queue the user declines, and the
        // check ends with an exception of code 1.
        if (c.answer) fUser.QueueAnswer(c.answer);
        size_t before = fAlerts.Shown().size();
        SInt32 code = 0;
        try {
            content->CheckHierarchy();
        } catch (const LException& e) {
            code = e.GetErrorCode();
        }
        std::vector<AlertRequest> shown = fAlerts.Shown();
        EXPECT_EQ(shown.size() > before, c.alert) << int(c.naming);
        if (shown.size() > before) {
            EXPECT_EQ(shown.back().alertID, CDataISO9660::kDepthAlert);
        }
        EXPECT_EQ(code, c.stops ? 1 : 0) << int(c.naming) << " " << c.answer;
    }
    // Eight levels are still strict ISO 9660.
    RunCommand("rm -rf '" + Path("Deep") + "'");
    // The volume's root counts as a level: Deep and L1 to L7 make eight, the deepest tree allowed
    // without a question. The old tree is removed first because its L8 and L9 would otherwise
    // still be there.
    MakeDeepTree(7);
    auto content = ContentOf("Deep");
    content->GetBuilder()->SetNaming(CISOBuilder::kNamingISO);
    content->Recalc();
    size_t before = fAlerts.Shown().size();
    EXPECT_NO_THROW(content->CheckHierarchy());
    EXPECT_EQ(fAlerts.Shown().size(), before);
}

// On a disc that holds data the user picks the sector size; the size the
// main window shows stays that of the volume a reader sees.
TEST_F(ISOContentDriveLessTest, AUsedDiscOffersSectorsWithASubheader) {
    // Answer 1 switches to 2056 bytes, 2 keeps 2048 and 3 stops the write with code 1. The last
    // two rows expect no question: the disc is new, or the sectors already have the larger size.
    struct Case {
        bool newDisc;
        short sizeBefore;
        SInt16 answer;
        bool alert;
        short size;
        bool stops;
    } cases[] = {
        {false, 2048, 1, true, 2056, false},  {false, 2048, 2, true, 2048, false},
        {false, 2048, 3, true, 2048, true},   {true, 2048, 1, false, 2048, false},
        {false, 2056, 1, false, 2056, false},
    };
    for (const Case& c : cases) {
        fUsedRecorder.fNewDisc = c.newDisc;
        auto content = ContentOf("Tree");
        ASSERT_EQ(content->GetBuilder()->SetSectorSize(c.sizeBefore), noErr);
        content->Recalc();
        // Clearing the flag after the setup makes WasChanged below tell only what CheckCDR did.
        content->RestoreChangedFlag(0);
        fUser.QueueAnswer(c.answer);
        size_t before = fAlerts.Shown().size();
        SInt32 code = 0;
        try {
            content->CheckCDR();
        } catch (const LException& e) {
            code = e.GetErrorCode();
        }
        // An answer is queued even for the rows that expect no alert. It is used up here, or the
        // next case would receive it in place of its own.
        while (fUser.PendingAnswers())
            fUser.AnswerAlert(AlertRequest{});
        std::vector<AlertRequest> shown = fAlerts.Shown();
        ASSERT_EQ(shown.size() > before, c.alert) << c.answer;
        if (c.alert) {
            EXPECT_EQ(shown.back().alertID, CDataISO9660::kSectorSizeAlert);
            bool named = false;
            for (const std::string& text : shown.back().texts)
                named |= text.find("“TREE”") != std::string::npos;
            EXPECT_TRUE(named) << "the alert names the volume";
        }
        EXPECT_EQ(code, c.stops ? 1 : 0) << c.answer;
        EXPECT_EQ(content->GetSectorSize(), c.size) << c.answer;
        EXPECT_EQ(content->WasChanged(), c.size != c.sizeBefore) << c.answer;
        TCFString name, size;
        content->GetDescription(name, size, nullptr);
        // The size shown counts 2048 bytes for each sector even when 2056 are written: 100 sectors
        // show as 204,800 bytes, not 205,600.
        EXPECT_EQ(Utf8(size), Utf8(BytesToSmartMBString(Int64(2048) * content->GetNumSectors(), true)))
            << c.answer;
    }
}

TEST_F(ISOContentDriveLessTest, TheDescriptionCountsFilesAndFolders) {
    auto content = ContentOf("Tree");
    TCFString name, size, details;
    content->GetDescription(name, size, &details);
    EXPECT_EQ(Utf8(name), "TREE");
    EXPECT_EQ(Utf8(details), "3 files and 2 directories");
    // The three strings still hold the text of the first content, so the check shows that an empty
    // content clears them and does not merely leave them alone.
    CDataISO9660 empty(0);
    empty.GetDescription(name, size, &details);
    EXPECT_TRUE(name.IsEmpty() && size.IsEmpty() && details.IsEmpty());
}

// The volume identifier of the descriptor 16 blocks into the session, its
// trailing blanks and zeros cut, at most 31 characters.
TEST_F(ISOContentDriveLessTest, TheSessionNameComesFromItsPrimaryVolumeDescriptor) {
    struct Case {
        std::string identifier; // 32 bytes as stored
        bool descriptor;
        bool found;
        std::string name;
    } cases[] = {
        {"OLD" + std::string(29, ' '), true, true, "OLD"},
        {"TWO WORDS" + std::string(3, ' ') + std::string(20, '\0'), true, true, "TWO WORDS"},
        {std::string(32, 'A'), true, true, std::string(31, 'A')},
        {std::string(32, ' '), true, true, ""},
        {"OLD" + std::string(29, ' '), false, false, ""},
    };
    const long start = 100;
    fUsedRecorder.fCanReadBack = true;
    for (const Case& c : cases) {
        // With a start of 100 this makes sectors 0 to 116, so the descriptor at 116 is the last
        // one and the reader finds nothing behind it.
        fUsedRecorder.fSectors.assign(size_t(start + 17), std::string(2048, '\0'));
        std::string& pvd = fUsedRecorder.fSectors[start + 16];
        pvd[0] = 1;
        if (c.descriptor) pvd.replace(1, 5, "CD001");
        // ISO 9660 puts the 32-byte volume identifier at offset 40 of the primary descriptor.
        pvd.replace(40, 32, c.identifier);
        CCDReader reader(false, 2048);
        // A length byte and 31 characters fill the 32 bytes, so an identifier of 32 letters has to
        // lose its last one.
        unsigned char name[32];
        // The filler makes an unwritten result visible: a length byte left alone would read as
        // 238.
        std::memset(name, 0xEE, sizeof name);
        // A blank identifier still counts as found, with an empty name; only the missing "CD001"
        // mark makes the call answer false.
        ASSERT_EQ(CDataISO9660::GetLastSessionName(reader, start, name), c.found);
        if (c.found) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(name) + 1, name[0]), c.name);
        }
    }
}

// A tree that continues a session belongs onto the disc that holds it; a
// recorder without a drive writes an image and has no disc to check.
TEST_F(ISOContentDriveLessTest, ATreeOfAnEarlierSessionGoesOnlyOntoItsDisc) {
    for (bool driveless : {false, true}) {
        fUsedRecorder.SetDriveless(driveless);
        fUsedRecorder.fNewDisc = true;
        auto content = ContentOf("Tree");
        ASSERT_NO_FATAL_FAILURE(ReferToSession(*content->GetBuilder(), "OLD SESSION"));
        int ejects = fUsedRecorder.fEjects;
        size_t before = fAlerts.Shown().size();
        SInt32 code = 0;
        try {
            // With a drive the call has to show one message, eject the disc and throw code 1.
            // Without one it has to return quietly.
            content->PrepareSession(0);
        } catch (const LException& e) {
            code = e.GetErrorCode();
        }
        std::vector<AlertRequest> shown = fAlerts.Shown();
        if (driveless) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(shown.size(), before);
            EXPECT_EQ(fUsedRecorder.fEjects, ejects);
        } else {
            EXPECT_EQ(code, 1);
            ASSERT_EQ(shown.size(), before + 1);
            bool named = false;
            for (const std::string& text : shown.back().texts)
                named |= text.find("“OLD SESSION”") != std::string::npos;
            EXPECT_TRUE(named) << "the message names the session";
            EXPECT_EQ(fUsedRecorder.fEjects, ejects + 1);
        }
    }
    fUsedRecorder.SetDriveless(false);
}

TEST_F(ISOContentDriveLessTest, AnImageFileKeepsTheVolumeSettingsInItsResourceFork) {
    auto content = ContentOf("Tree");
    content->GetBuilder()->SetNaming(CISOBuilder::kNamingJoliet);
    ASSERT_NO_FATAL_FAILURE(ReferToSession(*content->GetBuilder(), "OLD"));
    WriteFile("volume.iso", std::string(2048 * 20, '\0'));
    content->SaveImageFileConfiguration(Spec("volume.iso"));
    EXPECT_TRUE(std::filesystem::exists(Path("._volume.iso"))) << "the fork lies in the AppleDouble file";
    tISOBuilderConfiguration read{};
    ASSERT_TRUE(UResource::GetAResource(Spec("volume.iso"), read.bytes, tISOBuilderConfiguration::kSize,
                                        'ICNF', 0, false));
    EXPECT_EQ(read.Magic(), tISOBuilderConfiguration::kMagic);
    tISOBuilderConfiguration own{};
    content->GetBuilder()->GetConfiguration(own, true);
    // Only the first kBuilderSize bytes are compared because no more than those are stored. The
    // session's name is read from the same stored bytes, so it has to lie within them.
    EXPECT_EQ(std::memcmp(read.bytes, own.bytes, tISOBuilderConfiguration::kBuilderSize), 0);
    EXPECT_EQ(Utf8(CISOBuilder::GetSessionNameFromConfResource(read)), "OLD")
        << "the image names the session it continues";
    // Changing the naming after the save proves two things: the file keeps the settings of the
    // time it was saved, and the comparison above notices a different naming.
    tISOBuilderConfiguration other{};
    content->GetBuilder()->SetNaming(CISOBuilder::kNamingISO);
    content->GetBuilder()->GetConfiguration(other, true);
    EXPECT_NE(std::memcmp(read.bytes, other.bytes, tISOBuilderConfiguration::kBuilderSize), 0)
        << "the stored settings are the builder's at the time";
    // 512 bytes were stored: the rest of the buffer reads as cleared.
    for (long i = tISOBuilderConfiguration::kBuilderSize; i < tISOBuilderConfiguration::kSize; ++i)
        ASSERT_EQ(read.bytes[i], 0) << i;
    EXPECT_EQ(std::filesystem::file_size(Path("volume.iso")), 2048u * 20) << "the data fork is left alone";
}

// A saved document brings the tree, the naming, the sector size and the
// session the tree continues back through the content factory's code 8.
TEST_F(ISOContentDriveLessTest, TheTreeAndItsSettingsComeBackFromADocument) {
    pipetest::PipelineDisc disc;
    CDataISO9660* content = ContentOf("Tree").release();
    disc.AddTrack(new CXATrack(content), 32000);
    content->GetBuilder()->SetNaming(CISOBuilder::kNamingJoliet);
    ASSERT_EQ(content->GetBuilder()->SetSectorSize(2048), noErr);
    ASSERT_NO_FATAL_FAILURE(ReferToSession(*content->GetBuilder(), "OLD"));
    ASSERT_TRUE(content->WasChanged());
    {
        // The block ends the saver's life before the same document is opened again for reading.
        CKavorSaver saver(Spec("Disc.kavor"));
        disc.Save(saver);
        saver.ExchangeFiles();
    }
    EXPECT_FALSE(content->WasChanged());

    CResFile file;
    file.SetResolveAlias(false);
    file.Specify(Spec("Disc.kavor"));
    // Permission 1 is the File Manager's read-only access.
    file.Open(1);
    CKavorSaver reader(&file, true);
    EXPECT_EQ(reader.GetDiscRecord().trackDataTypes[0], 8);
    pipetest::PipelineDisc reopened;
    reopened.Open(reader);
    ASSERT_EQ(reopened.GetNumTracks(), 1);
    auto* back = dynamic_cast<CDataISO9660*>(reopened.NthTrack(1)->GetTrackData());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetBuilder()->GetNaming(), CISOBuilder::kNamingJoliet);
    EXPECT_EQ(back->GetSectorSize(), 2048);
    EXPECT_EQ(Names(back->GetBuilder()), Names(content->GetBuilder()));
    EXPECT_EQ(back->GetTreeInfo().files, 3);
    EXPECT_TRUE(back->GetBuilder()->ReferencesExistingSession());
    EXPECT_EQ(Utf8(back->GetBuilder()->GetReferencedSessionName()), "OLD");
    // Opening sets the tree and the settings again, yet must not leave a document just opened
    // looking edited.
    EXPECT_FALSE(back->WasChanged());
}

// Without an item the volume's settings dialog opens; an edit made there
// marks the content changed, a dialog left as it was does not.
TEST_F(ISOContentDriveLessTest, TheSettingsDialogMarksTheContentChangedByItsEdits) {
    auto content = ContentOf("Tree");
    for (bool edit : {true, false}) {
        content->RestoreChangedFlag(0);
        bool shown = false;
        // The step is queued before UseFSSpec because that call returns only once the dialog is
        // closed. It captures locals by reference, so it has to run within this round, which the
        // check of "shown" confirms.
        fLoop->steps.push_back([&] {
            CWindow* front = CWindow::FromMacWindow(FrontWindow());
            auto* dialog = front ? dynamic_cast<CISODLOG*>(front->GetDirector()) : nullptr;
            ASSERT_NE(dialog, nullptr);
            shown = true;
            if (edit) {
                ASSERT_EQ(content->GetBuilder()->Remove(0, TCFString("notes.text")), noErr);
            }
            dialog->DoCommand(100);
        });
        EXPECT_EQ(content->UseFSSpec(nullptr, nullptr), noErr);
        EXPECT_TRUE(shown);
        EXPECT_EQ(content->WasChanged(), edit) << edit;
        // The file removed in the first round stays removed, so both rounds end with 3 - 1 = 2
        // files. The order of the rounds matters: with the edit last, the first would still count
        // 3.
        EXPECT_EQ(content->GetTreeInfo().files, 2) << "the summary follows the dialog's edits";
    }
}

// The dialog shows the choice as its radio button (4, 5, 6 for 0, 1, 2) and
// answers the one the user left on; nobody to ask keeps the choice.
TEST_F(ISOContentDriveLessTest, TheMultiSessionDialogMapsChoicesToItsRadioButtons) {
    // The octal escape is the length byte of a Pascal string; it ends after three digits, so the O
    // is not taken into it.
    const unsigned char name[] = "\003OLD";
    for (short choice = 0; choice <= 2; ++choice)
        for (long radio = 4; radio <= 6; ++radio) {
            long shown = 0;
            std::string text;
            AnswerMultiSession(radio, &shown, &text);
            // The argument works both ways: it goes in as the choice to show and comes out as the
            // user's. With 2 going in and radio button 4 picked, the dialog shows 6 first and the
            // answer is 0.
            short answer = choice;
            ASSERT_TRUE(RunMultiSessionDLOG(name, answer));
            EXPECT_EQ(shown, 4 + choice);
            EXPECT_NE(text.find("“OLD”"), std::string::npos) << text;
            EXPECT_EQ(answer, radio - 4);
        }
    // Without a name the dialog says "??"; a cancel keeps the choice.
    std::string text;
    fLoop->steps.push_back([&] {
        CDLOGDirector* dialog = FrontMultiSessionDialog();
        ASSERT_NE(dialog, nullptr);
        text = Utf8(dynamic_cast<CControl*>(dialog->FindViewByID(5))->GetTitle());
        // Command 101 cancels, so the call answers false and leaves the choice at 2.
        dialog->DoCommand(101);
    });
    short choice = 2;
    const unsigned char none[] = "\000";
    EXPECT_FALSE(RunMultiSessionDLOG(none, choice));
    EXPECT_EQ(choice, 2);
    EXPECT_NE(text.find("“??”"), std::string::npos) << text;

    // Three would be a fourth radio button, which the dialog lacks. The call has to fail with
    // paramErr before opening anything, as no step is queued to close a dialog.
    choice = 3;
    try {
        RunMultiSessionDLOG(name, choice);
        ADD_FAILURE() << "a choice out of range was shown";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }

    // With the application in the background there is nobody to ask, so the call has to answer
    // true without a dialog and leave the choice as it was. The state is set back afterwards
    // because it lies outside this test's own objects.
    SetApplicationInFront(false);
    choice = 0;
    EXPECT_TRUE(RunMultiSessionDLOG(name, choice));
    SetApplicationInFront(true);
    EXPECT_EQ(choice, 0);
    EXPECT_TRUE(fLoop->steps.empty());
}

} // namespace
