// The disc as a scripting object: adding files, the write event's options
// and its status, the write speed and the refreshes around property sets.
#include "tests/app/ScriptingFixture.h"

#include "src/app/CKavorPrefs.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/Utf8.h"

#include <filesystem>
#include <fstream>
#include "tests/support/TestPaths.h"

using namespace scripting;

namespace {

// The cast yields null when gPrefs is no CKavorPrefs. The tests dereference the result directly,
// so they call this only after StartNoting or StartWithDocument.
CKavorPrefs* Prefs() {
    return dynamic_cast<CKavorPrefs*>(gPrefs);
}

// Track numbers start at 1. The result is null when there is no disc, no track, or a first track
// whose data is not files and folders, so a test asserts on it before use. gDoc itself is not
// checked: a document has to exist.
CISOBuilder* Builder() {
    CDisc* disc = gDoc->GetDisc();
    if (!disc || disc->GetNumTracks() < 1) return nullptr;
    auto* content = dynamic_cast<CDataFilesNFolders*>(disc->NthTrack(1)->GetTrackData());
    return content ? content->GetBuilder() : nullptr;
}

} // namespace

TEST_F(ScriptingTest, TheWriteEventsOptionsDefaultToVerifyAskAndEjectAndFollowItsParameters) {
    NotingDocument& document = StartNoting();
    // One row per event. Only the listed flags are put into the event, so the empty first row
    // shows the defaults, and each later row shows that naming one option leaves the others at
    // their defaults.
    struct Case {
        std::vector<std::pair<AEKeyword, bool>> flags;
        bool verify, interactive, eject, quit, async;
        SInt32 afterWriting;
    };
    // afterWriting goes with eject in these rows: 2 while the disc is ejected, and 1 in the row
    // where 'ejWd' is false. The 'Quit' and 'Asyn' flags arrive as documentFlags[0] and
    // documentFlags[1].
    const Case cases[] = {
        {{}, true, true, true, false, false, 2},
        {{{'ejWd', false}}, true, true, false, false, false, 1},
        {{{'Veri', false}, {'askU', false}}, false, false, true, false, false, 2},
        {{{'Quit', true}, {'Asyn', true}}, true, true, true, true, true, 2},
    };
    for (const Case& c : cases) {
        AppleEvent write = NewEvent('ZAv3', 'wrIt');
        for (auto [key, value] : c.flags)
            PutBool(&write, key, value);
        ASSERT_EQ(Send(write), noErr);
        // Guards back(), which is undefined on an empty vector. The document appends one entry per
        // write, so back() holds the options of this round's event.
        ASSERT_FALSE(document.written.empty());
        const tWriteOptions& options = document.written.back();
        EXPECT_EQ(bool(options.verify), c.verify);
        EXPECT_EQ(bool(options.interactive), c.interactive);
        EXPECT_EQ(bool(options.afterWriteResult), c.eject);
        EXPECT_EQ(bool(options.documentFlags[0]), c.quit);
        EXPECT_EQ(bool(options.documentFlags[1]), c.async);
        EXPECT_EQ(options.afterWriteOption, c.afterWriting);
        EXPECT_EQ(options.pane, nullptr);
    }
}

TEST_F(ScriptingTest, TheWriteEventStoresTheCloseDiscChoiceOfItsSessionParameter) {
    StartNoting();
    AppleEvent session = NewEvent('ZAv3', 'wrIt');
    // The order matters: the session write has to leave false behind, so that the true read after
    // the second write, which names no choice, can only come from that write.
    PutCode(&session, 'wrAs', typeEnumerated, 'WAse');
    ASSERT_EQ(Send(session), noErr);
    EXPECT_FALSE(Prefs()->GetCloseDisc());
    ASSERT_EQ(SendSuite('wrIt'), noErr);
    EXPECT_TRUE(Prefs()->GetCloseDisc());
}

// A failed asynchronous write reports its error once; a silent one reads -1.
TEST_F(ScriptingTest, ANegativeStatusReadsOnceThenZero) {
    NotingDocument& document = StartNoting();
    CDiscAE* disc = document.GetDiscAE();
    // WriteCD notes the options and then calls Fail with this number. The failure comes back
    // twice: as the error in the reply to the write, and as the status that the disc object keeps.
    document.writeFails = -39;
    AppleEvent write = NewEvent('ZAv3', 'wrIt');
    PutBool(&write, 'Asyn', true);
    EXPECT_EQ(Send(write), -39);
    // The first read takes the stored -39 and clears it, so the second and third read 0. Reading
    // the status changes it, which is why each value is read exactly once per expectation.
    for (SInt32 expected : {-39, 0, 0}) {
        ASSERT_EQ(Get('sCod', true), noErr);
        EXPECT_EQ(Answer<SInt32>(typeSInt32), expected);
    }
    // A nonzero argument with no error number stored reads as -1, and that too is cleared by the
    // first read.
    disc->AsyncWriteEventDone(1);
    EXPECT_EQ(disc->GetStatusCode(), -1);
    EXPECT_EQ(disc->GetStatusCode(), 0);
    // With the failure switched off WriteCD just returns, and nothing reports an end of the write.
    // The status therefore stays kWriting until the test itself calls AsyncWriteEventDone(0).
    document.writeFails = noErr;
    // Send disposed of the first event, so the variable needs a new one before it can be sent
    // again.
    write = NewEvent('ZAv3', 'wrIt');
    PutBool(&write, 'Asyn', true);
    ASSERT_EQ(Send(write), noErr);
    EXPECT_EQ(disc->GetStatusCode(), CDiscAE::kWriting);
    disc->AsyncWriteEventDone(0);
    EXPECT_EQ(disc->GetStatusCode(), 0);
    ASSERT_EQ(Get('sTxt', true), noErr);
    EXPECT_TRUE(HasAnswer());
}

TEST_F(ScriptingTest, AnyWriteSpeedStoresTheHighestForCDAndDVD) {
    StartWithDocument();
    Prefs()->SetCDWriteSpeed(16);
    ASSERT_EQ(Get('wrSp', true), noErr);
    // A stored speed of 16 has a code of its own here. It is not 'WSx0' + 16, which would be
    // 'WSx@'.
    EXPECT_EQ(Answer<FourCharCode>('wRsP'), FourCharCode('WSxa'));
    for (FourCharCode value : {'WSxA', 'none'}) {
        // Both speeds are put back to other values in each round. Without this the second code
        // would pass on the 63 left by the first.
        Prefs()->SetCDWriteSpeed(10);
        Prefs()->SetDVDWriteSpeed(4);
        EXPECT_EQ(SetCode('wrSp', value), noErr);
        EXPECT_EQ(Prefs()->GetCDWriteSpeed(), 63);
        EXPECT_EQ(Prefs()->GetDVDWriteSpeed(), 63);
        ASSERT_EQ(Get('wrSp', true), noErr);
        // The sum only changes the last character: '0' is 48, and 48 + 63 = 111 is 'o', so the
        // expected code is 'WSxo' with no carry into the other letters.
        EXPECT_EQ(Answer<FourCharCode>('wRsP'), FourCharCode('WSx0') + 63);
    }
}

// Each set runs between two quick refreshes of the contents pane, also when
// it fails.
TEST_F(ScriptingTest, EveryPropertySetIsRefreshedBeforeAndAfterEvenWhenItFails) {
    NotingDocument& document = StartNoting();
    struct Case {
        DescType property;
        FourCharCode value;
        OSErr result;
    };
    // The order of the first two rows matters: 'isN4' is accepted and then 'isN9' is refused, so
    // the naming read after the loop also shows that a refused value does not replace the accepted
    // one.
    for (Case c : {Case{'isoN', 'isN4', noErr}, Case{'isoN', 'isN9', paramErr}, Case{'isoF', 'CDRX', noErr},
                   Case{'fsTY', 'fH+ ', paramErr}, Case{'pVFo', 'XVCD', paramErr}}) {
        // The counter runs for the whole life of the document, so each set is measured by the
        // difference: one quick refresh before it and one after it make 2.
        int before = document.quickRefreshes;
        EXPECT_EQ(SetCode(c.property, c.value), c.result);
        // The code's four bytes are printed in memory order, so on a little-endian machine 'isoN'
        // appears in a failure message as "Nosi".
        EXPECT_EQ(document.quickRefreshes - before, 2)
            << std::string(reinterpret_cast<const char*>(&c.property), 4);
    }
    ASSERT_NE(Builder(), nullptr);
    // Only the accepted sets may show here: Joliet from 'isN4' and disc type 1 from 'CDRX'.
    EXPECT_EQ(Builder()->GetNaming(), CISOBuilder::kNamingJoliet);
    EXPECT_EQ(Builder()->GetDiscType(), 1);
    ASSERT_EQ(Get('isoN', true), noErr);
    EXPECT_EQ(Answer<FourCharCode>('iSoN'), FourCharCode('isN4'));
}

TEST_F(ScriptingTest, TheDiscNameNamesTheVolumeRoot) {
    StartWithDocument();
    std::u16string name = u"HOLIDAY";
    // The size is in bytes, not characters: the 7 UTF-16 units of HOLIDAY make 14, without a
    // terminator.
    ASSERT_EQ(Set('pnam', true, typeUnicodeText, name.data(), Size(name.size() * 2)), noErr);
    ASSERT_NE(Builder(), nullptr);
    ASSERT_NE(Builder()->GetRoot(), nullptr);
    EXPECT_EQ(Utf8(Builder()->GetVolumeName()), "HOLIDAY");
    ASSERT_EQ(Get('pnam', true), noErr);
}

TEST_F(ScriptingTest, AddedFilesGoToTheDiscOrToAFolderOfItsPath) {
    CRiduDORURDoc& document = StartWithDocument();
    std::string file = (fHome / "notes.txt").string();
    std::ofstream(file) << "notes";
    AppleEvent add = NewEvent('ZAv3', 'addD');
    PutFiles(&add, keyAEFile, {file});
    // The first component stands for the volume and the rest are folders. The new disc holds
    // neither docs nor 2024, so the add has to make both before the file can go in.
    PutText(&add, 'Path', u"Volume:docs:2024");
    ASSERT_EQ(Send(add), noErr);
    CISOBuilder* builder = Builder();
    ASSERT_NE(builder, nullptr);
    UInt32 folder = 0;
    long index = 0;
    // The path is resolved from folder 0 down to the file's own name. The index starts at 0, so a
    // value above 0 shows that the call filled it in for an entry it found.
    EXPECT_EQ(builder->ResolvePath(0, TCFString("Volume:docs:2024:notes.txt"), &folder, &index), noErr);
    EXPECT_GT(index, 0);
    EXPECT_FALSE(document.GetDisc()->IsEmpty());
}

// Components that name no folder or would climb out are refused, and a
// missing file is refused before anything is added.
TEST_F(ScriptingTest, BadPathsAndMissingFilesLeaveTheDiscUnchanged) {
    CRiduDORURDoc& document = StartWithDocument();
    std::string file = (fHome / "notes.txt").string();
    std::ofstream(file) << "notes";
    // In turn: an empty component in the middle, a single dot, a double dot, an empty path, and a
    // trailing colon, which leaves an empty last component. The file itself exists, so the path is
    // the only reason for the refusal.
    for (const char16_t* path : {u"Volume::docs", u"Volume:.:docs", u"Volume:..", u"", u"Volume:docs:"}) {
        AppleEvent add = NewEvent('ZAv3', 'addD');
        PutFiles(&add, keyAEFile, {file});
        PutText(&add, 'Path', path);
        EXPECT_EQ(Send(add), paramErr) << Utf8(TCFString((unsigned long)std::u16string(path).size(),
                                                         reinterpret_cast<const unsigned short*>(path)));
    }
    AppleEvent missing = NewEvent('ZAv3', 'addD');
    // The existing file comes first on purpose. Were files checked one at a time while adding,
    // notes.txt would already be on the disc when gone.txt fails, and the check for an empty disc
    // below would catch it.
    PutFiles(&missing, keyAEFile, {file, (fHome / "gone.txt").string()});
    EXPECT_EQ(Send(missing), fnfErr);
    EXPECT_TRUE(document.GetDisc()->IsEmpty());
}

TEST_F(ScriptingTest, AnAddWithATitleOpensTheFilesTogether) {
    NotingDocument& document = StartNoting();
    std::string a = (fHome / "a.txt").string(), b = (fHome / "b.txt").string();
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    AppleEvent add = NewEvent('ZAv3', 'addD');
    PutFiles(&add, keyAEFile, {a, b});
    PutText(&add, 'KvIt', u"HOLIDAY_2024");
    ASSERT_EQ(Send(add), noErr);
    // Both files have to arrive in a single OpenFiles call. The document notes only the length of
    // each list, so one entry with the value 2 is the whole proof.
    ASSERT_EQ(document.openedLists.size(), 1u);
    EXPECT_EQ(document.openedLists[0], 2u);
}

TEST_F(ScriptingTest, AnEmptyVolumeTitleIsNamedAfterToday) {
    // The title is made by a static function, so the program has to be started but no document is
    // needed.
    Start();
    TCFString title = CDiscAE::ZurarIvVolumeTitle(TCFString(""));
    EXPECT_FALSE(title.IsEmpty());
    // "^0" is a placeholder for text to be filled in. Finding it in the title would mean that the
    // date was never put in its place.
    EXPECT_EQ(Utf8(title).find("^0"), std::string::npos);
    EXPECT_EQ(Utf8(CDiscAE::ZurarIvVolumeTitle(TCFString("HOLIDAY_2024"))), "HOLIDAY_2024");
}

TEST_F(ScriptingTest, TheAudioTrackNameOfADiscWithoutAudioTracksIsNothing) {
    StartWithDocument();
    ASSERT_EQ(Get('DRna', true), noErr);
    EXPECT_EQ(Answer<SInt32>(typeSInt32), 0);
    ASSERT_EQ(Get('aTrk', true), noErr);
    // The reply holds no error, yet its direct object is absent or null. The two names thus
    // differ: 'DRna' answers the number 0 and 'aTrk' answers nothing.
    EXPECT_FALSE(HasAnswer());
    std::u16string title = u"Song";
    // Setting the title is accepted with noErr although there is no audio track to carry it.
    EXPECT_EQ(Set('aTrk', true, typeUnicodeText, title.data(), Size(title.size() * 2)), noErr);
}

// A write after a blank disc was requested keeps the stored close-disc
// choice when the event names none, and takes the one it names: a script's
// session write must not close the disc.
TEST_F(ScriptingTest, AfterABlankDiscRequestTheWriteTakesTheChoiceItNamesElseTheStoredOne) {
    // The recorder is there before the program starts. With none to be found, 'RDsc' is refused
    // and no request would be stored.
    ASSERT_NE(AddEmulatedRecorder(), 0u);
    NotingDocument& document = StartNoting();
    CDiscAE* disc = document.GetDiscAE();
    struct Case {
        bool stored;
        DescType named; // 0: the event names no choice
        bool closes;
    };
    // The first and last rows name a choice opposite to the stored one, so the event must win. The
    // two middle rows name none, so the stored value must survive. The second is the telling one:
    // with no request pending, such a write would turn false into true.
    for (const Case& c : {Case{true, 'WAse', false}, Case{false, 0, false}, Case{true, 0, true},
                          Case{false, 'WAds', true}}) {
        Prefs()->SetCloseDisc(c.stored);
        // Without a current recorder the request searches for one first.
        ASSERT_EQ(SendSuite('RDsc'), noErr);
        EXPECT_NE(gRecorder, nullptr);
        EXPECT_TRUE(disc->BlankDiscRequested());
        AppleEvent write = NewEvent('ZAv3', 'wrIt');
        if (c.named) PutCode(&write, 'wrAs', typeEnumerated, c.named);
        ASSERT_EQ(Send(write), noErr);
        EXPECT_EQ(Prefs()->GetCloseDisc(), c.closes) << c.stored << " " << c.named;
        // The write uses the request up, so each round has to send 'RDsc' again before its own
        // write.
        EXPECT_FALSE(disc->BlankDiscRequested());
    }
    // Without a request, a write that names no choice closes the disc.
    Prefs()->SetCloseDisc(false);
    ASSERT_EQ(Send(NewEvent('ZAv3', 'wrIt')), noErr);
    EXPECT_TRUE(Prefs()->GetCloseDisc());
}

// The ISO settings reach the tree of a files-and-folders disc and of an ISO
// 9660 disc alike.
TEST_F(ScriptingTest, TheISOSettingsOfBothDiscsThatHoldAnISOTreeReadAsSet) {
    CRiduDORURDoc& document = StartWithDocument();
    for (FourCharCode kind : {'dMFF', 'dI96'}) {
        AppleEvent make = NewEvent(kAECoreSuite, kAECreateElement);
        PutCode(&make, keyAEObjectClass, typeType, kind);
        ASSERT_EQ(Send(make), noErr);
        // Both values are set in turn, so whatever a property starts as, at least one of the two
        // sets has to change it to pass.
        for (bool value : {true, false}) {
            for (DescType property : {'RsAl', 'ApVN', 'UAEx'}) {
                EXPECT_EQ(SetBool(property, true, value), noErr) << document.GetDiscType() << " " << value;
                ASSERT_EQ(Get(property, true), noErr);
                EXPECT_EQ(bool(Answer<Boolean>(typeBoolean)), value) << document.GetDiscType();
            }
        }
        EXPECT_EQ(SetCode('isoN', 'isN2'), noErr);
        ASSERT_EQ(Get('isoN', true), noErr);
        EXPECT_EQ(Answer<FourCharCode>('iSoN'), FourCharCode('isN2'));
    }
    // Type 2 belongs to 'dI96', the last kind made, which shows that the second round really ran
    // on another kind of disc than the first.
    EXPECT_EQ(document.GetDiscType(), 2);
}

// What a user sees after a script added a folder under a title: the main
// window with the folder's files in the data list.
TEST_F(ScriptingTest, PictureOfTheMainWindowAfterAScriptAddedAFolder) {
    StartWithDocument();
    std::filesystem::path folder = fHome / "DIR";
    std::filesystem::create_directories(folder / "sub");
    // The contents are fixed at 6 and 5000 bytes, so that the sizes of the files do not vary
    // between runs of a test that compares pictures.
    std::ofstream(folder / "a.txt") << "first\n";
    std::ofstream(folder / "sub" / "b.txt") << std::string(5000, 'b');
    AppleEvent add = NewEvent('ZAv3', 'addD');
    PutFiles(&add, keyAEFile, {folder.string()});
    // The title is given because an empty one is named after the current day, which would change
    // the picture daily.
    PutText(&add, 'KvIt', u"HOLIDAY_2024");
    ASSERT_EQ(Send(add), noErr);
    std::filesystem::path dump = DumpMainWindow("main-window-after-add");
    golden::ExpectMatches(dump, kavortest::SourceDir() + "/tests/app/golden", "main-window-after-add.png");
}
