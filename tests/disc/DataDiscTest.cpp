/*
 * Checks the data disc kinds through tables of cases: the codes they report, the descriptions they
 * give and what they do before writing. Rows describe a disc as a list of TrackSpec values;
 * MakeTrack turns each into a track over stub content and Fill appends them in order, so no real
 * image is needed. Small subclasses replace single virtual methods to supply names, log alerts or
 * count contents. Tests that need the resource file or the global preferences, recorder and dialog
 * answers use fixtures, which put these in place before the body and take them away afterwards.
 */
#include "DiscTestSupport.h"

#include "base/MacErrors.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/disc/kinds/CCDIDisc.h"
#include "src/disc/tracks/CCDITrack.h"
#include "src/disc/kinds/CCDPlusDisc.h"
#include "src/disc/kinds/CCDROMDisc.h"
#include "src/disc/kinds/CCDROMSCSICopyDisc.h"
#include "src/disc/kinds/CFilesNFoldersDisc.h"
#include "src/disc/kinds/CHFSDisc.h"
#include "src/disc/kinds/CHybridDisc.h"
#include "src/disc/kinds/CISO9660Disc.h"
#include "src/disc/kinds/CXADisc.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/foundation/files/TFSSpec.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/FailureCode.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

using MakeDisc = std::function<CDisc*()>;

// A row keeps a way to make the disc rather than a disc, so each use starts from a fresh one. The
// caller owns the result.
template <typename T> MakeDisc Make() {
    return [] { return new T; };
}

// A track of the disc as the tests describe it: a sector size for a data
// track (2048 a CD-ROM track, 2336 and 2352 XA tracks), 0 for an audio track,
// 6 for a CD-i track.
struct TrackSpec {
    short size;
    const char* name = "";
};

constexpr short kAudio = 0;
constexpr short kCDI = 6;

// The two markers and 2048 are tested first, and whatever remains becomes an XA track with the
// given sector size. A new marker needs its own line above the last return, or it would be taken
// for an XA sector size.
CTrack* MakeTrack(const TrackSpec& spec) {
    if (spec.size == kAudio) return new CCDDATrack(new TestAudioContent(1000));
    if (spec.size == kCDI) return new CCDITrack(new TestContent(1000, 2352, spec.name));
    if (spec.size == 2048) return new CCDROMTrack(new TestContent(1000, 2048, spec.name));
    return new CXATrack(new TestContent(1000, spec.size, spec.name));
}

// Index 32000 lies past the end and AddTrack clamps it, so the tracks keep the order of the list.
// The disc is handed back only to allow nested calls; ownership stays with the caller.
CDisc* Fill(CDisc* disc, const std::vector<TrackSpec>& tracks) {
    for (const TrackSpec& t : tracks)
        disc->AddTrack(MakeTrack(t), 32000);
    return disc;
}

struct TypeCase {
    const char* what;
    MakeDisc make;
    short code;
    short toc;
    bool canVerify;
    OSType imageType;
    short trackType; // of the data track it makes; 0 when it makes none
};

// Discs whose content is not in the program cannot make their data track; an
// XA track of 2048-byte sectors (the hybrid's) is a CD-ROM track.
TEST(DataDiscs, TypesOfAnEmptyDisc) {
    TypeCase cases[] = {
        {"HFS", Make<CHFSDisc>(), 1, 1, true, 'hImg', CTrack::kCDROM},
        {"ISO 9660", Make<CISO9660Disc>(), 2, 1, true, 'iImg', CTrack::kXA},
        {"hybrid", Make<CHybridDisc>(), 3, 1, true, 'HImg', CTrack::kCDROM},
        {"CD-ROM", Make<CCDROMDisc>(), 4, 1, true, 'GImg', CTrack::kCDROM},
        {"XA", Make<CXADisc>(), 5, 3, false, 'GImg', CTrack::kXA},
        {"CD-i", Make<CCDIDisc>(), 7, 4, false, 'CdIm', CTrack::kCDI},
        {"CD Extra", Make<CCDPlusDisc>(), 10, 3, false, 'DImg', CTrack::kXA},
        {"device copy", Make<CCDROMSCSICopyDisc>(), 11, 1, true, 'GImg', CTrack::kCDROM},
        {"files and folders", Make<CFilesNFoldersDisc>(), 13, 1, true, 'hImg', CTrack::kCDROM},
    };
    for (const TypeCase& c : cases) {
        std::unique_ptr<CDisc> disc(c.make());
        EXPECT_EQ(disc->GetDiscType(), c.code) << c.what;
        EXPECT_EQ(disc->GetTocType(), c.toc) << c.what;
        EXPECT_EQ(disc->CanVerify(), c.canVerify) << c.what;
        EXPECT_EQ(disc->GetImageFileType(), c.imageType) << c.what;
        // Value 1 in both fields is also what a files-and-folders disc reports with compression
        // and encryption switched off.
        EXPECT_EQ(disc->GetDiskImageOptions().compression, 1) << c.what;
        EXPECT_EQ(disc->GetDiskImageOptions().encryption, 1) << c.what;
        if (c.trackType != 0) {
            std::unique_ptr<CTrack> track(disc->CreateNewDataTrack());
            EXPECT_EQ(track->GetTrackType(), c.trackType) << c.what;
        } else {
            EXPECT_EQ(CodeOf([&] { delete disc->CreateNewDataTrack(); }), paramErr) << c.what;
        }
    }
}

struct XACase {
    const char* what;
    std::vector<TrackSpec> tracks;
    short toc;
    bool isoSession; // ISO 9660 and hybrid; a CD-ROM disc can always write one
};

// The table of contents is 3 when the first track is XA and 1 otherwise, so {audio, 2336} gives 1
// although XA data follows. ISO 9660 and hybrid discs can write a session when they are empty,
// start with XA or hold only audio; 2048-byte data in front, or data behind audio, rules it out.
TEST(DataDiscs, TheFirstTrackDecidesXAAndSessions) {
    XACase cases[] = {
        {"empty", {}, 1, true},
        {"2336-byte data", {{2336}}, 3, true},
        {"2352-byte data and audio", {{2352}, {kAudio}}, 3, true},
        {"2048-byte data and audio", {{2048}, {kAudio}}, 1, false},
        {"2048-byte data alone", {{2048}}, 1, false},
        {"audio only", {{kAudio}, {kAudio}}, 1, true},
        {"audio before XA data", {{kAudio}, {2336}}, 1, false},
    };
    for (const XACase& c : cases) {
        // Each kind gets its own disc for the row, since Fill adds to whatever the disc already
        // holds.
        for (MakeDisc make : {Make<CISO9660Disc>(), Make<CHybridDisc>(), Make<CCDROMDisc>()}) {
            std::unique_ptr<CDisc> disc(Fill(make(), c.tracks));
            // Type 4 is the CD-ROM disc, whose answer is true in each row whatever isoSession
            // says.
            bool cdrom = disc->GetDiscType() == 4;
            EXPECT_EQ(disc->GetTocType(), c.toc) << c.what << " type " << disc->GetDiscType();
            EXPECT_EQ(disc->CanWriteSession(), cdrom || c.isoSession) << c.what << " type " << disc->GetDiscType();
        }
        // A files-and-folders volume made XA goes under an XA table of
        // contents as well.
        std::unique_ptr<CDisc> files(Fill(Make<CFilesNFoldersDisc>()(), c.tracks));
        EXPECT_EQ(files->GetTocType(), c.toc) << c.what << " files and folders";
    }
}

// Only a first track of 2352-byte sectors turns verifying off. {2352, audio} cannot be verified,
// while {audio, 2352} can, because there the raw track comes second.
TEST(DataDiscs, ACDROMDiscOfRawSectorsCannotBeVerified) {
    struct {
        std::vector<TrackSpec> tracks;
        bool canVerify;
    } cases[] = {
        {{}, true},          {{{2352}}, false}, {{{2352}, {kAudio}}, false},
        {{{2048}}, true},    {{{2336}}, true},  {{{kAudio}, {2352}}, true},
    };
    for (const auto& c : cases) {
        CCDROMDisc disc;
        Fill(&disc, c.tracks);
        EXPECT_EQ(disc.CanVerify(), c.canVerify) << disc.GetNumTracks() << " tracks";
    }
}

// Keeps the resource file open for the length of one test. WriteCheckTest builds on it and must
// call both methods, or the file would not be opened or would stay open.
class DataDiscTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
    }
    void TearDown() override { CloseResFile(fResources); }

    short fResources = 0;
};

// The two strings are the title and text of GetDescription in one test, and the name and text of
// GetDataDescription in the other.
struct TextCase {
    const char* what;
    MakeDisc make;
    std::vector<TrackSpec> tracks;
    const char* first;
    const char* second;
};

// A kind names only a data track of the type it expects: an HFS disc with a 2336-byte track says
// "No data", and a CD-i disc with a 2048-byte track says "No CD-i data". Audio tracks are counted
// after a comma, with the singular for one. With two data tracks the XA disc gives their number
// instead of a name.
TEST_F(DataDiscTextTest, DiscDescriptions) {
    TextCase cases[] = {
        {"HFS with audio", Make<CHFSDisc>(), {{2048, "Vol"}, {kAudio}, {kAudio}}, "HFS CD", "Vol, 2 audio tracks"},
        {"HFS of an XA track", Make<CHFSDisc>(), {{2336, "Vol"}}, "HFS CD", "No data"},
        {"ISO 9660 XA", Make<CISO9660Disc>(), {{2336, "Vol"}, {kAudio}}, "ISO 9660 CD", "Vol, 1 audio track"},
        {"hybrid, audio only", Make<CHybridDisc>(), {{kAudio}}, "Hybrid CD", "No data, 1 audio track"},
        {"CD-ROM of an XA image", Make<CCDROMDisc>(), {{2336, "Img"}}, "CD-ROM", "No data"},
        {"CD-ROM of a Mode 1 image", Make<CCDROMDisc>(), {{2048, "Img"}}, "CD-ROM", "Img"},
        {"CD-i", Make<CCDIDisc>(), {{kCDI, "Game"}}, "CD-i", "Game"},
        {"CD-i of a CD-ROM track", Make<CCDIDisc>(), {{2048, "Game"}}, "CD-i", "No CD-i data"},
        {"CD Extra", Make<CCDPlusDisc>(), {{2336, "Extra"}, {kAudio}}, "CD Extra", "Extra, 1 audio track"},
        {"device copy", Make<CCDROMSCSICopyDisc>(), {}, "Device copy", "No data"},
        {"files and folders", Make<CFilesNFoldersDisc>(), {{2048, "Files"}}, "Files and folders CD", "Files"},
        {"XA, empty", Make<CXADisc>(), {}, "CD-ROM XA", "No data"},
        {"XA, one image", Make<CXADisc>(), {{2336, "A"}, {kAudio}}, "CD-ROM XA", "A, 1 audio track"},
        {"XA, one Mode 1 image", Make<CXADisc>(), {{2048, "A"}}, "CD-ROM XA", ""},
        {"XA, two images", Make<CXADisc>(), {{2336, "A"}, {2352, "B"}, {kAudio}}, "CD-ROM XA",
         "2 data tracks, 1 audio track"},
    };
    for (const TextCase& c : cases) {
        std::unique_ptr<CDisc> disc(Fill(c.make(), c.tracks));
        TCFString title, text;
        disc->GetDescription(title, text);
        EXPECT_EQ(Utf8(title), c.first) << c.what;
        EXPECT_EQ(Utf8(text), c.second) << c.what;
    }
}

// Here the audio tracks play no part and missing data is not put into words: the empty XA disc
// gives two empty strings, where its disc description says "No data". The space before "(Mode 1)"
// or "CD Extra" belongs to the expected text.
TEST_F(DataDiscTextTest, DataDescriptions) {
    TextCase cases[] = {
        {"ISO 9660 Mode 1", Make<CISO9660Disc>(), {{2048, "Vol"}}, "Vol", " (Mode 1)"},
        {"ISO 9660 XA", Make<CISO9660Disc>(), {{2336, "Vol"}}, "Vol", " (Mode 2 XA)"},
        {"files and folders", Make<CFilesNFoldersDisc>(), {{2048, "F"}}, "F", " (Mode 1)"},
        {"CD Extra", Make<CCDPlusDisc>(), {{2336, "E"}}, "E", " CD Extra"},
        {"HFS", Make<CHFSDisc>(), {{2048, "V"}}, "V", ""},
        {"XA, empty", Make<CXADisc>(), {}, "", ""},
        {"XA, one image", Make<CXADisc>(), {{2336, "A"}}, "A", ""},
        {"XA, two images", Make<CXADisc>(), {{2336, "A"}, {2336, "B"}}, "2 data tracks", ""},
    };
    for (const TextCase& c : cases) {
        std::unique_ptr<CDisc> disc(Fill(c.make(), c.tracks));
        TCFString name, text;
        disc->GetDataDescription(name, text, nullptr);
        EXPECT_EQ(Utf8(name), c.first) << c.what;
        EXPECT_EQ(Utf8(text), c.second) << c.what;
    }
}

// The two parts as a hybrid content would describe them.
class PartsHybridDisc : public CHybridDisc {
public:
    void GetMacDescription(TCFString& name, TCFString& text, TCFString*) override {
        name = TCFString(fMac.c_str());
        text = TCFString("mac text");
    }
    void GetISODescription(TCFString& name, TCFString& text, TCFString*) override {
        name = TCFString(fISO.c_str());
        text = TCFString("iso text");
    }
    std::string fMac, fISO;
};

// The slash appears only when there is a Mac name: "" and "DATA" give "DATA", while "Mac Name" and
// "DATA" give "Mac Name/DATA". The text is the ISO one in each row, even when both names are
// empty.
TEST(HybridDisc, DataNameJoinsTheMacAndISONames) {
    struct {
        const char* mac;
        const char* iso;
        const char* name;
    } cases[] = {{"", "DATA", "DATA"}, {"Mac Name", "DATA", "Mac Name/DATA"}, {"", "", ""}};
    for (const auto& c : cases) {
        PartsHybridDisc disc;
        disc.fMac = c.mac;
        disc.fISO = c.iso;
        TCFString name, text;
        disc.GetDataDescription(name, text, nullptr);
        EXPECT_EQ(Utf8(name), c.name);
        EXPECT_EQ(Utf8(text), "iso text");
    }
}

// A disc with nothing on it is not ready, but one with only audio is. The 2048-byte track fails
// because its stub content is not a hybrid one, so having a data track is not enough.
TEST(HybridDisc, OnlyAHybridContentIsReady) {
    CHybridDisc empty;
    EXPECT_FALSE(empty.IsReadyToWrite());
    CHybridDisc audio;
    Fill(&audio, {{kAudio}});
    EXPECT_TRUE(audio.IsReadyToWrite());
    CHybridDisc data;
    Fill(&data, {{2048}});
    EXPECT_FALSE(data.IsReadyToWrite());
}

// The disc starts with one audio track and no volume. Setting subtype 1 creates the
// files-and-folders track in front, which moves the audio to position 2, and the image type
// follows the subtype.
TEST(FilesNFoldersDisc, SubtypeOneMakesTheVolumeHybrid) {
    CFilesNFoldersDisc disc;
    EXPECT_EQ(disc.GetDiscSubtype(), 0);
    Fill(&disc, {{kAudio}});
    disc.SetDiscSubtype(1);
    ASSERT_EQ(disc.GetNumTracks(), 2);
    auto* content = dynamic_cast<CDataFilesNFolders*>(disc.NthTrack(1)->GetTrackData());
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->IsHybrid());
    EXPECT_EQ(disc.GetDiscSubtype(), 1);
    EXPECT_EQ(disc.GetImageFileType(), OSType('HImg'));
    EXPECT_EQ(disc.NthTrack(2)->GetTrackType(), CTrack::kCDDA);

    // Going back to 0 changes the existing volume and does not remove it: the count stays 2, and
    // the content pointer fetched above is still used.
    disc.SetDiscSubtype(0);
    EXPECT_EQ(disc.GetNumTracks(), 2);
    EXPECT_FALSE(content->IsHybrid());
    EXPECT_EQ(disc.GetImageFileType(), OSType('hImg'));
}

// The two switches act on separate fields: compression moves the format from 1 to 3, encryption
// moves its own field from 1 to 2, and with both on the result is 3 and 2.
TEST(FilesNFoldersDisc, DiskImageOptions) {
    struct {
        bool compress, encrypt;
        SInt32 format, encryption;
    } cases[] = {{false, false, 1, 1}, {true, false, 3, 1}, {false, true, 1, 2}, {true, true, 3, 2}};
    for (const auto& c : cases) {
        CFilesNFoldersDisc disc;
        disc.SetCompression(c.compress);
        disc.SetEncryption(c.encrypt);
        EXPECT_EQ(disc.GetCompression(), c.compress);
        EXPECT_EQ(disc.GetEncryption(), c.encrypt);
        EXPECT_EQ(disc.GetDiskImageOptions().compression, c.format);
        EXPECT_EQ(disc.GetDiskImageOptions().encryption, c.encryption);
    }
}

// Every alert shown, by id.
class AlertLog : public InteractionObserver {
public:
    void AlertAnswered(const AlertRequest& alert, SInt16) override { fShown.push_back(alert.alertID); }
    std::vector<SInt16> fShown;
};

class WriteCheckTest : public DataDiscTextTest {
protected:
    void SetUp() override {
        // The globals set below point at members of this fixture. TearDown resets them in reverse
        // order before the members are destroyed, and closes the resource file last.
        DataDiscTextTest::SetUp();
        gPrefs = &fPrefs;
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fLog);
    }
    void TearDown() override {
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        gPrefs = nullptr;
        DataDiscTextTest::TearDown();
    }

    TestPrefs fPrefs;
    FakeRecorder fRecorder;
    // Members are built in the order they are declared and destroyed in reverse, so this one must
    // stay below fRecorder, whose address it takes.
    StRecorder fUseRecorder{&fRecorder};
    ScriptedPolicy fUser;
    AlertLog fLog;
};

// Answer 2 declines and makes PrepareToWrite fail with code 1; answer 1 lets it finish, which
// CodeOf reports as 0. Without an audio track the question is not asked.
TEST_F(WriteCheckTest, CDExtraAsksBeforeWritingDataAfterAudio) {
    struct {
        const char* what;
        std::vector<TrackSpec> tracks;
        SInt16 answer;
        bool asked;
        SInt32 failure;
    } cases[] = {
        {"declined", {{2336}, {kAudio}}, 2, true, 1},
        {"accepted", {{2336}, {kAudio}}, 1, true, 0},
        {"no audio", {{2336}}, 0, false, 0},
    };
    for (const auto& c : cases) {
        // The log belongs to the fixture and is shared by the rows, so an alert left from the row
        // before would count as asked.
        fLog.fShown.clear();
        // An answer is queued only where an alert is expected, so none is left over for a later
        // row.
        if (c.asked) fUser.QueueAnswer(c.answer);
        CCDPlusDisc disc;
        Fill(&disc, c.tracks);
        EXPECT_EQ(CodeOf([&] { disc.PrepareToWrite(); }), c.failure) << c.what;
        // The emptiness test has to come first, because front() on an empty vector is undefined.
        bool asked = !fLog.fShown.empty() && fLog.fShown.front() == CCDPlusDisc::kAudioFirstAlert;
        EXPECT_EQ(asked, c.asked) << c.what;
    }
}

TEST_F(WriteCheckTest, TheDesktopDatabaseIsCopiedOnlyWhenAsked) {
    for (bool copy : {false, true}) {
        CFilesNFoldersDisc disc;
        TFSSpec folder((kavortest::SourceDir() + "/tests/disc").c_str());
        ASSERT_EQ(disc.ChooseData(&folder, nullptr), noErr);
        disc.SetCopyDesktopDB(copy);
        EXPECT_EQ(disc.GetCopyDesktopDB(), copy);
        auto* content = dynamic_cast<CDataFilesNFolders*>(disc.NthTrack(1)->GetTrackData());
        ASSERT_NE(content, nullptr);
        // The builder is first given the opposite of the expected value, so the check below passes
        // only if PrepareToWrite sets the flag itself. For copy false it starts as false and must
        // end as true.
        content->GetBuilder()->SetUseEmptyDesktopFiles(copy);
        disc.PrepareToWrite();
        EXPECT_EQ(content->GetBuilder()->GetUseEmptyDesktopFiles(), !copy);
    }
}

// An image content that counts the files it is given and can refuse one.
class ImageContent : public TestContent {
public:
    // The counter belongs to the caller and holds the number of these contents alive at the
    // moment, so a content that is dropped without being deleted shows up as a count that is too
    // high.
    ImageContent(bool refuse, int* alive) : TestContent(100, 2336, "image"), fRefuse(refuse), fAlive(alive) {
        ++*fAlive;
    }
    ~ImageContent() override { --*fAlive; }
    OSErr UseFSSpec(const TFSSpec*, void*) override {
        if (fRefuse) LException::Throw(paramErr);
        return noErr;
    }
    bool fRefuse;
    int* fAlive;
};

class ImagesXADisc : public CXADisc {
public:
    // New images get their track through this override. The content copies fRefuse when it is
    // made, so changing the flag affects later images only.
    CTrack* CreateNewDataTrack() override { return new CXATrack(new ImageContent(fRefuse, &fAlive)); }
    bool fRefuse = false;
    int fAlive = 0;
};

// The disc starts as a 2352-byte track and an audio track. Each image goes behind the last data
// track, not at the end, which gives 2352, 2336, 2336, audio.
TEST(XADisc, ImagesGoAfterTheLastDataTrack) {
    ImagesXADisc disc;
    TFSSpec file("/tmp");
    Fill(&disc, {{2352, "first"}, {kAudio}});
    ASSERT_EQ(disc.ChooseData(&file, nullptr), noErr);
    ASSERT_EQ(disc.AddXATrack(&file, nullptr), noErr);
    ASSERT_EQ(disc.GetNumTracks(), 4);
    EXPECT_EQ(Utf8(disc.NthTrack(1)->GetTrackName()), "first");
    EXPECT_EQ(disc.NthTrack(2)->GetTrackData()->GetSectorSize(), 2336);
    EXPECT_EQ(disc.NthTrack(3)->GetTrackData()->GetSectorSize(), 2336);
    EXPECT_EQ(disc.NthTrack(4)->GetTrackType(), CTrack::kCDDA);
    // Two and not three: "first" is a plain TestContent and is not counted.
    EXPECT_EQ(disc.fAlive, 2);

    // The refusal is thrown after the new content exists. An unchanged count of 2 shows that this
    // content was deleted again, and the 4 tracks show that it did not stay on the disc.
    disc.fRefuse = true;
    EXPECT_EQ(CodeOf([&] { disc.AddXATrack(&file, nullptr); }), paramErr);
    EXPECT_EQ(disc.GetNumTracks(), 4);
    EXPECT_EQ(disc.fAlive, 2);
    // Without the bundle's resources the track dialog cannot be built; the
    // failure leaves the disc as it was.
    EXPECT_EQ(CodeOf([&] { disc.ChooseData(nullptr, nullptr); }), resNotFound);
    EXPECT_EQ(disc.GetNumTracks(), 4);
    EXPECT_EQ(disc.fAlive, 2);
}

} // namespace
