// The audio CD disc type: its name as CD-Text performer and title, its
// subtypes and descriptions; adding sound files to it (the full disc, file
// typing, folders), and the byte order of its sectors.
#include "DiscTestSupport.h"

#include "base/MacErrors.h"
#include "carbon/HeadlessPresenter.h"
#include "resources/Resources.h"
#include "src/audio/quicktime/UQTAudioConverter.h"
#include "src/contents/sound/CAudioDiscImageTrack.h"
#include "src/contents/sound/CDataSound.h"
#include "src/disc/kinds/CAddAudioTrackResult.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/kinds/CISO9660Disc.h"
#include "src/foundation/core/Fail.h"
#include "src/disc/UDisc.h"
#include "src/disc/tracks/USoundFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "tests/support/FailureCode.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include "tests/support/TestPaths.h"

namespace {

// Gives each test the program's resources and a scratch folder of its own for the sound files it
// makes. Most tests build a disc in memory, call it or the UDisc helpers directly, and then read
// back its tracks, its texts and the reason a file was refused. Helpers that fail by raising an
// error are wrapped so that its code can be compared. No event loop runs here, unlike in the
// dialog tests.
class AudioDiscTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        // mkdtemp writes the unique name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/kavor-audiodisc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
    }
    void TearDown() override {
        RunCommand("rm -rf '" + fFolder + "'");
        CloseResFile(fResources);
    }
    std::string Path(const std::string& name) const { return fFolder + "/" + name; }

    short fResources = 0;
    std::string fFolder;
};

TEST_F(AudioDiscTest, TheNameSplitsIntoPerformerAndTitle) {
    // The name is split at its last " - ", so "A - B - C" gives the performer "A - B" and the
    // title "C", whatever was set before. A name without the separator replaces the title alone
    // and leaves the performer "Old" as it was.
    struct Case {
        const char* performer;
        const char* title;
        const char* name;
        const char* newPerformer;
        const char* newTitle;
    } cases[] = {
        {"", "", "Artist - Album", "Artist", "Album"},
        {"Old", "", "Plain", "Old", "Plain"},
        {"A - B", "", "A - B - C", "A - B", "C"},
        {"", "", "A - B - C", "A - B", "C"},
        {"X", "Y", "A - B - C", "A - B", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioDisc disc;
        // Track number 0 addresses the disc as a whole. The second argument picks the text: 1 is
        // the performer, 0 the title.
        disc.SetCDTextInfo(0, 1, TCFString(c.performer));
        disc.SetCDTextInfo(0, 0, TCFString(c.title));
        disc.SetDiscName(TCFString(c.name));
        EXPECT_EQ(Utf8(disc.GetCDTextInfo(0, 1)), c.newPerformer);
        EXPECT_EQ(Utf8(disc.GetCDTextInfo(0, 0)), c.newTitle);
    }
}

TEST_F(AudioDiscTest, TheNameJoinsPerformerAndTitle) {
    CAudioDisc disc;
    // With neither text set a placeholder is given. With a title alone the title stands by itself,
    // and the separator appears only once both are there.
    EXPECT_EQ(Utf8(disc.GetDiscName()), "untitled");
    disc.SetCDTextInfo(0, 0, TCFString("B"));
    EXPECT_EQ(Utf8(disc.GetDiscName()), "B");
    disc.SetCDTextInfo(0, 1, TCFString("A"));
    EXPECT_EQ(Utf8(disc.GetDiscName()), "A - B");
}

TEST_F(AudioDiscTest, SubtypesAndDescriptions) {
    std::unique_ptr<CDisc> made(UDisc::NewDisc(6));
    auto* disc = dynamic_cast<CAudioDisc*>(made.get());
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->GetTocType(), 0);
    EXPECT_EQ(disc->GetImageFileType(), OSType('Sd2f'));
    EXPECT_FALSE(disc->CanVerify());
    EXPECT_EQ(disc->GetDiscSubtype(), 6);
    EXPECT_FALSE(disc->RequiresBlankMedia());
    // The changed flag is cleared before each switch of the subtype, so that what is read
    // afterwards comes from that switch alone.
    disc->SetChanged(false);
    disc->SetDiscSubtype(9);
    EXPECT_TRUE(disc->IsMixedMode());
    EXPECT_TRUE(disc->RequiresBlankMedia());
    EXPECT_TRUE(disc->IsChanged());
    disc->SetChanged(false);
    // Setting the subtype the disc already has is not a change and must not mark it as one.
    disc->SetDiscSubtype(9);
    EXPECT_FALSE(disc->IsChanged());
    // CodeOf runs the call and hands back the code of the failure it raises.
    EXPECT_EQ(CodeOf([&] { disc->CreateNewDataTrack(); }), paramErr);

    TCFString title, text;
    disc->GetDescription(title, text);
    EXPECT_EQ(Utf8(title), "Audio CD");
    EXPECT_EQ(Utf8(text), "No tracks");
    // A position far beyond the last track, such as 32000, means "at the end", so callers need not
    // know the count.
    for (int n = 0; n < 3; ++n) disc->AddTrack(new CCDDATrack(new TestAudioContent(400)), 32000);
    disc->GetDescription(title, text);
    EXPECT_EQ(Utf8(text), "3 tracks");
    TCFString name, info;
    // The two descriptions differ in their first text: the one above names the kind of disc, this
    // one gives the disc's own name. The second text is the same track count in both.
    disc->GetDataDescription(name, info, nullptr);
    EXPECT_EQ(Utf8(name), "untitled");
    EXPECT_EQ(Utf8(info), "3 tracks");
}

TEST_F(AudioDiscTest, AccessorsReachTheISODataOrSayWhyNot) {
    CISO9660Disc iso;
    // The flag says what happens when there is no ISO data: true raises a failure, false returns
    // null. A disc of the wrong kind fails with paramErr and a null disc with kNilObjectErr, so a
    // caller can tell the two apart.
    EXPECT_NE(UDisc::GetISOData(&iso, true), nullptr);
    CAudioDisc audio;
    audio.SetCDTextInfo(0, 0, TCFString("Album"));
    EXPECT_EQ(UDisc::GetISOData(&audio, false), nullptr);
    EXPECT_EQ(UDisc::GetISOBuilder(&audio, false), nullptr);
    EXPECT_EQ(CodeOf([&] { UDisc::GetISOData(&audio, true); }), paramErr);
    EXPECT_EQ(CodeOf([&] { UDisc::GetISOBuilder(nullptr, true); }), kNilObjectErr);
    EXPECT_EQ(UDisc::GetISOData(nullptr, false), nullptr);
    EXPECT_EQ(Utf8(UDisc::GetDiscNameForDisplay(&audio)), "Album");
    // Asking an audio disc for ISO data must not create a data track on it as a side effect.
    EXPECT_EQ(audio.GetNumTracks(), 0);
}

TEST(SoundContentCodes, SoundContentsAreMadeAndNamedByTheirCodes) {
    for (short code : {9, 17, 18}) {
        std::unique_ptr<CTrackData> content(UTrackData::CreateTrackData(code));
        ASSERT_NE(dynamic_cast<CDataSound*>(content.get()), nullptr) << code;
        // The codes do not map one to one: 17 also makes a sound content, but that content is
        // named 9 when asked. 9 and 18 come back as themselves.
        EXPECT_EQ(UTrackData::GetTrackDataType(content.get()), code == 17 ? 9 : code) << code;
    }
}

TEST(SoundSectorBytes, EverySampleIsSwapped) {
    std::string sector(2352 * 2, '\0');
    // Both bytes of a sample differ under this pattern, so a pair left unswapped shows. 200 does
    // not divide 2352, so the second sector also differs from the first.
    for (size_t i = 0; i < sector.size(); ++i) sector[i] = char(i % 200);
    std::string swapped = sector;
    USoundFile::SwapSectorFrames(swapped.data(), 2);
    // The length is passed because the expected bytes contain a zero, at which a plain C string
    // would end.
    EXPECT_EQ(swapped.substr(0, 4), std::string("\x01\x00\x03\x02", 4));
    for (size_t i = 0; i < sector.size(); i += 2) ASSERT_EQ(swapped[i], sector[i + 1]) << i;
    // The second argument counts sectors. With 0 the buffer stays as the first call left it, and
    // is not swapped back.
    USoundFile::SwapSectorFrames(swapped.data(), 0);
    EXPECT_EQ(swapped.substr(0, 2), std::string("\x01\x00", 2));
}

TEST_F(AudioDiscTest, UntypedFilesAreTypedByNameAndContent) {
    RunCommand("sox -n -r 44100 -c 2 -b 16 '" + Path("a.aiff") + "' synth 0.1 sine 440 && cp '" + Path("a.aiff") +
               "' '" + Path("B.AIF") + "' && cp '" + Path("a.aiff") + "' '" + Path("c.wav") + "' && echo text > '" +
               Path("d.aif") + "'");
    // Name and content must both say AIFF, and the case of the extension does not matter. c.wav
    // holds AIFF data under another extension and d.aif holds plain text, so each gets type 0.
    struct Case {
        const char* name;
        OSType type;
    } cases[] = {{"a.aiff", 'AIFF'}, {"B.AIF", 'AIFF'}, {"c.wav", 0}, {"d.aif", 0}};
    for (const Case& c : cases) EXPECT_EQ(USoundFile::GetFileType(TFSSpec(Path(c.name).c_str())), c.type) << c.name;
}

TEST_F(AudioDiscTest, AFullDiscRefusesTheNextFile) {
    RunCommand("sox -n -r 44100 -c 2 -b 16 '" + Path("a.aiff") + "' synth 0.1 sine 440");
    CAudioDisc disc;
    // 99 is the highest track number a CD can have, so the disc is full after this loop.
    for (int i = 0; i < 99; ++i) disc.AddTrack(new CCDDATrack(new TestAudioContent(300)), 32000);
    CAddAudioTrackResult result;
    const UInt32 beeps = HeadlessPresenter::BeepCount();
    TFSSpec file(Path("a.aiff").c_str());
    // A refusal gives a null track and one beep. The file and the reason are left in the result
    // object, where the caller can look them up.
    EXPECT_EQ(UDisc::AddAudioTrack(&disc, file, 32000, nullptr, &result), nullptr);
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
    TFSSpec rejected;
    long reason = 0;
    ASSERT_TRUE(result.LastRejectedFile(rejected, reason));
    EXPECT_EQ(reason, CAddAudioTrackResult::kDiscFull);
    EXPECT_TRUE(rejected == file);
    EXPECT_EQ(disc.GetNumTracks(), 99);
}

// A WAV file no sound-file reader takes is converted and added; a text file
// is refused as not sound.
TEST_F(AudioDiscTest, WhatNoReaderTakesIsConvertedOrRefused) {
    // At 75 sectors a second, half a second is 37.5 sectors. The last one is filled up, so the
    // converted track has 38.
    RunCommand("sox -n -r 48000 -c 1 -b 16 '" + Path("tone.wav") + "' synth 0.5 sine 440 && echo text > '" +
               Path("notes.txt") + "'");
    CAudioDisc disc;
    CAddAudioTrackResult result;
    long added = 0;
    CCDDATrack* track = UDisc::AddAudioTrack(&disc, TFSSpec(Path("tone.wav").c_str()), 32000, &added, &result);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(UQTAudioConverter::IsQTConverted(track->GetTrackData()));
    // Half a second at 44.1 kHz.
    EXPECT_EQ(track->GetNumSectors(), 38);

    TFSSpec text(Path("notes.txt").c_str());
    // The result object still comes from the successful add above, so a rejected file found in it
    // can only be this one. The disc keeps its single track.
    EXPECT_EQ(UDisc::AddAudioTrack(&disc, text, 32000, nullptr, &result), nullptr);
    TFSSpec rejected;
    long reason = 0;
    ASSERT_TRUE(result.LastRejectedFile(rejected, reason));
    EXPECT_EQ(reason, CAddAudioTrackResult::kNotSound);
    EXPECT_EQ(disc.GetNumTracks(), 1);
    // Handed to the disc as its data (a script's add), the refusal is the
    // caller's failure.
    EXPECT_EQ(disc.ChooseData(&text, nullptr), kSilentErr);
    EXPECT_EQ(disc.GetNumTracks(), 1);
    // The converted copy goes with its content.
    EXPECT_EQ(static_cast<CDataSound*>(track->GetTrackData())->CleanupQTConverted(), noErr);
}

TEST_F(AudioDiscTest, FolderExpansionEntersEachFolderOnce) {
    // Both links lead back to top, one from inside it and one from the folder below, so an
    // expansion that followed them blindly would go round without end.
    RunCommand("mkdir -p '" + Path("top/inner") + "' && touch '" + Path("top/one.aiff") + "' '" +
               Path("top/inner/two.aiff") + "' && ln -s .. '" + Path("top/inner/up") + "' && ln -s . '" +
               Path("top/self") + "'");
    std::vector<TFSSpec> items = {TFSSpec(Path("top").c_str())};
    EXPECT_FALSE(UDisc::ExpandAudioFSSpecList(items, true));
    std::vector<std::string> names;
    for (const TFSSpec& item : items) {
        // Folders are replaced by what they hold, so the finished list contains files only.
        EXPECT_FALSE(item.IsFolder()) << Utf8(item.GetName());
        names.push_back(Utf8(item.GetName()));
    }
    // one.aiff can also be reached as top/self/one.aiff and top/inner/up/one.aiff. A count of 1
    // shows that a folder is recognised when it turns up again under another path.
    EXPECT_EQ(std::count(names.begin(), names.end(), "one.aiff"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "two.aiff"), 1);
}

} // namespace
