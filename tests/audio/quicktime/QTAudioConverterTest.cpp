/*
 * Exercises the conversion of media files to AIFF sound contents and what becomes of the converted
 * file afterwards, whether the user saves it or the document keeps it. The fixture makes its
 * source media with ffmpeg in a scratch folder, puts its own recorders for dialogs, alerts and
 * preferences into global hooks, and takes them out again at teardown. Many tests start from
 * Converted and then check both the file on disk and the content's own reference to it. Files made
 * in the temporary-items folder are noted in fMade so that teardown can delete them.
 */
#include "src/audio/quicktime/UQTAudioConverter.h"

#include "base/Clock.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/windows/Sheets.h"
#include "resources/Resources.h"
#include "src/app/NewByName.h"
#include "src/assets/UKavorConvertedItems.h"
#include "src/audio/soundfiles/CSoundFile.h"
#include "src/contents/sound/CDataSound.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "support/AlertRecorder.h"
#include "support/LoopApplication.h"
#include "support/ScratchFolderTest.h"
#include "support/TestPaths.h"
#include "disc/DiscTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace {

// Saves converted files where the test says; counts the beeps.
class SavingUser : public RefusingPolicy {
public:
    OSStatus AnswerSaveFile(const SaveFileRequest& request, std::string& path, bool&) override {
        asked.push_back(request);
        // An empty path plays the user who cancels: -128 is userCanceledErr.
        if (chosen.empty()) return -128;
        path = chosen;
        return noErr;
    }
    std::vector<SaveFileRequest> asked;
    std::string chosen;
};

class BeepCounter : public AlertRecorder {
public:
    void Beeped() override { ++beeps; }
    int beeps = 0;
};

// The converted-items folder is one the test makes.
class ConvertedItemsPrefs : public TestPrefs {
public:
    bool GetConvertedItemsFolder(TFSSpec& folder, short) override {
        folder = fFolder;
        return true;
    }
    TFSSpec fFolder;
};

// Notes whether a window is up whenever the program waits.
class WatchingClock : public VirtualClock {
public:
    void Sleep(std::int64_t nanos) override {
        // The flag can only fall, so one wait without a window clears it for good. It starts out
        // true, which is why a test must check waited as well: a save that never waited would
        // otherwise pass.
        windowUpWhileWaiting = windowUpWhileWaiting && FrontWindow();
        waited = true;
        VirtualClock::Sleep(nanos);
    }
    bool waited = false;
    bool windowUpWhileWaiting = true;
};

// An application whose idle time does nothing, so that the program's own
// windows (the progress and saving dialogs) come and go as they would.
class QuietApplication : public LoopApplication {
public:
    void Idle() override {}
};

std::string PathOf(const TFSSpec& spec) {
    char path[4096];
    spec.GetFullPath(kCFURLPOSIXPathStyle).UTF8(sizeof path, path);
    return path;
}

class QTAudioConverterTest : public ScratchFolderTest {
protected:
    QTAudioConverterTest() : ScratchFolderTest("kavor-qtaudio") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                         &fResources),
                  noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        mkdir(Path("Converted Items").c_str(), 0700);
        fPrefs.fFolder = TFSSpec(Path("Converted Items").c_str());
        // The preferences are reached through a global pointer. The old one is kept because fPrefs
        // dies with the fixture and must not stay installed after it.
        fSavedPrefs = gPrefs;
        gPrefs = &fPrefs;
    }

    void TearDown() override {
        gPrefs = fSavedPrefs;
        // The observer and the policy are members of this fixture, so the hooks have to be cleared
        // before it is destroyed.
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        if (fResources > 0) CloseResFile(fResources);
        // Several tests move the converted file away from the place noted here, so a missing file
        // is normal and is passed over.
        for (const TFSSpec& made : fMade)
            if (made.Exists()) UFSSpec::Delete(made, false);
        // The Ogg test takes an importer out of the process-wide registry; registering again keeps
        // that from reaching later tests.
        RegisterMovieComponents();
        ScratchFolderTest::TearDown();
    }

    // A converted content of a second of sound made as name.
    std::unique_ptr<CDataSound> Converted(const std::string& name) {
        const TFSSpec source = Make(name, "-f lavfi -i sine=frequency=440:duration=1 -c:a aac");
        TFSSpec target;
        // Asked before the conversion, because the call throws once a file of that name exists.
        // Two calls with the same base name therefore work only if the first converted file has
        // been moved away in between.
        UQTAudioConverter::GetConvertedTargetSpec(source, target);
        fMade.push_back(target);
        std::unique_ptr<CDataSound> content(UQTAudioConverter::ConvertFile(source, nullptr));
        // The fatal ASSERT macros need a function returning void, so a null result is only
        // recorded here and callers assert on it again before using it.
        EXPECT_NE(content, nullptr);
        return content;
    }

    // Reads in binary so that the comparison is byte for byte; a file that cannot be opened gives
    // an empty string.
    static std::string Bytes(const TFSSpec& file) {
        std::ifstream in(PathOf(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Stays negative until SetUp has opened the resource file. TearDown runs even when SetUp
    // fails, and then must not close a file that was never opened.
    short fResources = -1;
    SavingUser fUser;
    BeepCounter fAlerts;
    ConvertedItemsPrefs fPrefs;
    CPreferences* fSavedPrefs = nullptr;

    TFSSpec Make(const std::string& name, const std::string& inputs) {
        // ffmpeg takes the container from the suffix of the name unless inputs ends with a -f
        // option of its own. The path is put in single quotes, so the name must not contain one.
        Run("ffmpeg -nostdin -loglevel error -y " + inputs + " '" + Path(name) + "'");
        return TFSSpec(Path(name).c_str());
    }

    std::vector<TFSSpec> fMade;
    std::string fSoxi;
};

} // namespace

TEST_F(QTAudioConverterTest, MovieSoundBecomesAConvertedContentOnce) {
    // The movie has a picture track beside the sound, so the sound has to be picked out of a mixed
    // file.
    const TFSSpec song = Make("Song.mp4", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i "
                                          "sine=frequency=440:duration=1 -c:v mpeg4 -c:a aac -shortest");
    TFSSpec target;
    // This call only names the file. Nothing exists at the target until ConvertFile has run, as
    // the checks before and after show.
    UQTAudioConverter::GetConvertedTargetSpec(song, target);
    fMade.push_back(target);
    EXPECT_EQ(target.GetName(), TCFString("Song.aif"));
    EXPECT_FALSE(target.Exists());
    // In the temporary-items folder of the disk-cache volume.
    EXPECT_EQ(TFSSpec(target.GetParentFSRef()), TFSSpec(UFSSpec::TempFileSpec(0).GetParentFSRef()));

    // Starts as the opposite of the expected answer, so the check proves that ConvertFile sets it.
    // The test without sound starts from true for the same reason.
    bool hadSound = false;
    std::unique_ptr<CDataSound> content(UQTAudioConverter::ConvertFile(song, &hadSound));
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(hadSound);
    EXPECT_TRUE(content->IsQTConverted());
    EXPECT_TRUE(UQTAudioConverter::IsQTConverted(content.get()));
    ASSERT_TRUE(target.Exists());
    char path[4096];
    target.GetFullPath(kCFURLPOSIXPathStyle).UTF8(sizeof path, path);
    // soxi answers these options with the channels, the bits per sample and the rate, one line
    // each. The sine source of ffmpeg is mono, so the two channels come from the conversion.
    for (const char* what : {"-c", "-b", "-r"})
        fSoxi += Run(std::string("soxi ") + what + " '" + path + "'");
    EXPECT_EQ(fSoxi, "2\n16\n44100\n");
    unsigned long creator = 0, type = 0;
    UFSSpec::GetCreatorAndType(target, creator, type);
    EXPECT_EQ(type, 'AIFF');
    EXPECT_EQ(creator, 'TVOD');

    // The same request now fails with -48, dupFNErr, instead of handing out a name whose file
    // would be overwritten.
    try {
        UQTAudioConverter::GetConvertedTargetSpec(song, target);
        FAIL() << "Song.aif is there already";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -48);
    }
}

TEST_F(QTAudioConverterTest, NoSoundNoContentNoAlert) {
    const TFSSpec silent = Make("silent.mp4", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v mpeg4");
    bool hadSound = true;
    EXPECT_EQ(UQTAudioConverter::ConvertFile(silent, &hadSound), nullptr);
    EXPECT_FALSE(hadSound);
    // A file that is no movie at all gets the same quiet answer, a null content without an alert
    // or an exception. Telling the user is left to the caller.
    WriteFile("notes.txt", "not a movie");
    EXPECT_EQ(UQTAudioConverter::ConvertFile(TFSSpec(Path("notes.txt").c_str()), &hadSound), nullptr);
    EXPECT_FALSE(hadSound);
    EXPECT_TRUE(fAlerts.shown.empty());
}

TEST_F(QTAudioConverterTest, OggIsRefusedOnlyWithoutAnImporter) {
    const TFSSpec named = Make("Track.ogg", "-f lavfi -i sine=frequency=440:duration=1 -c:a flac");
    // Nothing in this name's last suffix says Ogg, so only the contents can give the file away.
    // The explicit -f ogg is needed because .bin tells ffmpeg no container.
    const TFSSpec sniffed = Make("Track.oga.bin", "-f lavfi -i sine=frequency=440:duration=1 -c:a flac -f ogg");
    WriteFile("plain.wav.txt", "RIFF....");
    const TFSSpec plain(Path("plain.wav.txt").c_str());
    EXPECT_FALSE(UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(named, false));

    // Describes the movie importer for Ogg, whose component type is 'eat '. The zero fields match
    // anything, and a search from nullptr begins at the head of the registry.
    ComponentDescription ogg{'eat ', 'OggS', 'soun', 0, 0};
    ASSERT_EQ(UnregisterComponent(FindNextComponent(nullptr, &ogg)), noErr);
    EXPECT_TRUE(UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(named, false));
    EXPECT_TRUE(UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(sniffed, false));
    // With the importer gone, a file that is not Ogg must still be let through, so the refusal
    // rests on the kind of file and not on the missing component alone.
    EXPECT_FALSE(UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(plain, false));
    EXPECT_TRUE(fAlerts.shown.empty());

    // Told, the user reads which file was refused.
    EXPECT_TRUE(UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(named, true));
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    ASSERT_FALSE(fAlerts.shown[0].texts.empty());
    EXPECT_NE(fAlerts.shown[0].texts[0].find("“Track.ogg” is an Ogg file"), std::string::npos)
        << fAlerts.shown[0].texts[0];
}

TEST_F(QTAudioConverterTest, ConvertedNamesAndUnbuiltTrackConversion) {
    // Only the last suffix is replaced, so a.b.flac keeps its inner dot and becomes a.b.aif. A
    // name without a suffix gets .aif added.
    EXPECT_EQ(UQTAudioConverter::ConvertedFileName(TCFString("Song.mp4")), TCFString("Song.aif"));
    EXPECT_EQ(UQTAudioConverter::ConvertedFileName(TCFString("a.b.flac")), TCFString("a.b.aif"));
    EXPECT_EQ(UQTAudioConverter::ConvertedFileName(TCFString("NoSuffix")), TCFString("NoSuffix.aif"));
    EXPECT_EQ(UQTAudioConverter::ConvertQTToAIFF(nullptr, nullptr), nullptr);
}

// Saving puts the file at the chosen place, replacing one that is there, and
// the content plays it from there as an ordinary file; the temporary copy is
// gone. The saving window stays up a second of ticks even for a tiny file.
TEST_F(QTAudioConverterTest, SavingMovesTheFileOverTheTarget) {
    QuietApplication application;
    application.IApplication(50, 102400, 102400, 102400);
    // The progress dialog's bar and caption, made by name as the program does.
    const UAddDITLItems::PaneFactory factory = UAddDITLItems::GetPaneFactory();
    // The factory is a global setting, so the one found here is put back after both rounds.
    UAddDITLItems::SetPaneFactory(__NewByName);
    for (const bool targetThere : {false, true}) {
        SCOPED_TRACE(targetThere);
        std::unique_ptr<CDataSound> content = Converted(targetThere ? "Over.m4a" : "Fresh.m4a");
        ASSERT_NE(content, nullptr);
        const TFSSpec temporary = content->GetSoundFile()->GetFSSpec();
        // Read before the save, since the temporary file is gone afterwards and could no longer be
        // compared.
        const std::string converted = Bytes(temporary);
        if (targetThere) WriteFile("Kept.aif", "an older file");
        const TFSSpec target(Path("Kept.aif").c_str());

        WatchingClock clock;
        // The clock lives only for this round, so it must be taken out again before the round
        // ends.
        SetCurrentClock(&clock);
        // Both tick counts are read while the same clock is installed; a reading from outside
        // would mix two time scales and make the difference meaningless.
        const UInt32 start = TickCount();
        UQTAudioConverter::SaveFileFromDiskCache(*content, target, true);
        const UInt32 shown = TickCount() - start;
        SetCurrentClock(nullptr);

        EXPECT_GE(shown, UQTAudioConverter::kSavingDialogTicks);
        EXPECT_TRUE(clock.waited);
        EXPECT_TRUE(clock.windowUpWhileWaiting);
        EXPECT_EQ(FrontWindow(), nullptr) << "the saving window is closed";
        EXPECT_EQ(Bytes(target), converted);
        EXPECT_FALSE(temporary.Exists());
        EXPECT_FALSE(content->IsQTConverted());
        EXPECT_EQ(content->GetSoundFile()->GetFSSpec(), target);
        EXPECT_GT(content->GetSoundFile()->GetSoundDataLength(), 0);
        // Destroying the content now lets the next check show that it does not take the saved file
        // with it.
        content.reset();
        EXPECT_TRUE(target.Exists()) << "the saved file is the user's now";
        EXPECT_FALSE(Exists("Saving.tmp")) << "nothing staged is left";
        UFSSpec::Delete(target, false);
    }
    UAddDITLItems::SetPaneFactory(factory);
}

// A save that cannot take place leaves the file already at the target.
TEST_F(QTAudioConverterTest, FailedSaveKeepsTheTarget) {
    std::unique_ptr<CDataSound> content = Converted("Lost.m4a");
    ASSERT_NE(content, nullptr);
    // Gone behind the program's back.
    ASSERT_EQ(std::remove(PathOf(content->GetSoundFile()->GetFSSpec()).c_str()), 0);
    WriteFile("Kept.aif", "the user's own");
    // The converted file is missing, so the save has to throw. For the older file to survive, the
    // save must not remove it before the new one is ready to take its place.
    EXPECT_THROW(UQTAudioConverter::SaveFileFromDiskCache(*content, TFSSpec(Path("Kept.aif").c_str()), false),
                 LException);
    EXPECT_EQ(ReadFile("Kept.aif"), "the user's own");
}

// On another volume the file is copied with its type and creator.
TEST_F(QTAudioConverterTest, SavingToAnotherVolumeCopies) {
    // On Linux this is a file system in memory, normally on another volume than the scratch
    // folder. Where it is absent or shares the volume, a copy cannot be shown and the test skips
    // itself.
    const TFSSpec shm("/dev/shm");
    std::unique_ptr<CDataSound> content = Converted("Away.m4a");
    ASSERT_NE(content, nullptr);
    if (!shm.Exists() || shm.GetVolume() == content->GetSoundFile()->GetFSSpec().GetVolume())
        GTEST_SKIP() << "no second volume to save to";
    const std::string converted = Bytes(content->GetSoundFile()->GetFSSpec());
    // The process id keeps test runs going on at the same time from writing to one file.
    const TFSSpec target(("/dev/shm/kavor-qtaudio-" + std::to_string(getpid()) + ".aif").c_str());
    // Noted before the save, because this file lies outside the scratch folder and must be deleted
    // even if a later check fails.
    fMade.push_back(target);
    UQTAudioConverter::SaveFileFromDiskCache(*content, target, false);
    EXPECT_EQ(Bytes(target), converted);
    EXPECT_EQ(target.GetFileType(), 'AIFF');
    EXPECT_EQ(content->GetSoundFile()->GetFSSpec(), target);
}

// Two files of one name from two folders are both converted while the first
// copy still stands in the temporary-items folder.
TEST_F(QTAudioConverterTest, FilesOfOneNameConvertToCopiesOfTheirOwn) {
    std::unique_ptr<CDataSound> first = Converted("Same.m4a");
    mkdir(Path("other").c_str(), 0700);
    const TFSSpec source = Make("other/Same.m4a", "-f lavfi -i sine=frequency=440:duration=1 -c:a aac");
    // Converted cannot be used here: it asks GetConvertedTargetSpec for the target, and that
    // throws while the first Same.aif exists. ConvertFile has to find a free name by itself.
    std::unique_ptr<CDataSound> second(UQTAudioConverter::ConvertFile(source, nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The name given to the second copy is not predicted but read back from the content.
    fMade.push_back(second->GetSoundFile()->GetFSSpec());
    EXPECT_NE(first->GetSoundFile()->GetFSSpec(), second->GetSoundFile()->GetFSSpec());
    EXPECT_TRUE(fAlerts.shown.empty());
}

// Saving the document keeps converted files in the converted-items folder,
// each under a name of its own, and tells where.
TEST_F(QTAudioConverterTest, ConvertedFilesMoveToUniqueNamesInTheConvertedItemsFolder) {
    std::unique_ptr<CDataSound> first = Converted("Tune.m4a");
    ASSERT_NE(first, nullptr);
    // Moving the first file out frees the name Tune.aif in the temporary-items folder, without
    // which the next Converted call would throw.
    UQTAudioConverter::MoveQTConvertedItemToConvertedItemsFolder(*first);
    mkdir(Path("again").c_str(), 0700);
    std::unique_ptr<CDataSound> second = Converted("again/Tune.m4a");
    ASSERT_NE(second, nullptr);
    UQTAudioConverter::MoveQTConvertedItemToConvertedItemsFolder(*second);

    EXPECT_EQ(PathOf(first->GetSoundFile()->GetFSSpec()), Path("Converted Items/Tune.aif"));
    EXPECT_EQ(PathOf(second->GetSoundFile()->GetFSSpec()), Path("Converted Items/Tune[1].aif"));
    EXPECT_FALSE(first->IsQTConverted());
    // The number goes before the suffix and counts up to the first free name: with Tune.aif and
    // Tune[1].aif in the folder the next is Tune[2].aif, while an unused name is returned
    // unchanged.
    EXPECT_EQ(UKavorConvertedItems::GetUniqueItemSpec(TCFString("Tune.aif"), 0).GetName(), TCFString("Tune[2].aif"));
    EXPECT_EQ(UKavorConvertedItems::GetUniqueItemSpec(TCFString("Other.aif"), 0).GetName(), TCFString("Other.aif"));

    UQTAudioConverter::TellUserAboutKavorConvertedItemsFolder(second.get());
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_NE(fAlerts.shown[0].texts[0].find(Path("Converted Items/Tune[1].aif")), std::string::npos);
}

// Save As asks with the converted name and the AIFF type; a content that
// is not converted only beeps.
TEST_F(QTAudioConverterTest, SaveAsAsksOnlyForConvertedContents) {
    CDataSound plain(false);
    UQTAudioConverter::DoSaveAsQTConverted(&plain);
    EXPECT_EQ(fAlerts.beeps, 1);
    EXPECT_TRUE(fUser.asked.empty());

    std::unique_ptr<CDataSound> content = Converted("Chosen.m4a");
    ASSERT_NE(content, nullptr);
    // Until this line chosen is empty, and the dialog would have been answered as cancelled.
    fUser.chosen = Path("Mine.aif");
    UQTAudioConverter::DoSaveAsQTConverted(content.get());
    ASSERT_EQ(fUser.asked.size(), 1u);
    // The source was Chosen.m4a, so the name offered already carries the suffix of the converted
    // file.
    EXPECT_EQ(fUser.asked[0].defaultName, "Chosen.aif");
    EXPECT_EQ(fUser.asked[0].fileType, 'AIFF');
    EXPECT_EQ(fUser.asked[0].title, "Save the converted sound as:");
    EXPECT_TRUE(Exists("Mine.aif"));
    EXPECT_FALSE(content->IsQTConverted());
}

// Saving a document moves its converted files away from the temporary folder
// and tells the user where they are kept, once.
TEST_F(QTAudioConverterTest, SavingTheDocumentKeepsItsConvertedFiles) {
    TestDisc disc;
    std::unique_ptr<CDataSound> content = Converted("Kept.m4a");
    ASSERT_NE(content, nullptr);
    CDataSound* sound = content.get();
    // release hands the content to the new track, so from here on sound only points at it and may
    // be used only while that track exists.
    disc.AddTrack(new CCDDATrack(content.release()), 32000);
    {
        // The inner scope destroys the saver before the moved file and the alert are checked.
        CKavorSaver saver(TFSSpec(Path("Disc.kavor").c_str()));
        disc.Save(saver);
    }
    EXPECT_EQ(PathOf(sound->GetSoundFile()->GetFSSpec()), Path("Converted Items/Kept.aif"));
    EXPECT_FALSE(sound->IsQTConverted());
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_NE(fAlerts.shown[0].texts[0].find(Path("Converted Items/Kept.aif")), std::string::npos);
}
