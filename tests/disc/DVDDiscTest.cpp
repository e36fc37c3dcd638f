// The DVD disc: its names, its region code, and a document that keeps its
// UDF track (content code 15) and builds the same volume again.
#include "DiscTestSupport.h"

#include "base/Clock.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/CDataUDF.h"
#include "src/disc/kinds/CDVDDisc.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/sectors/CMemSectorizer.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Returns the finished volume as bytes, so that two builds can be compared. The sector count is
// read after PrepareToBuild, and the string gets one sector more than that count. Build is checked
// with EXPECT because ASSERT cannot be used in a function that returns a value.
std::string BuildToMemory(CISOBuilder& builder) {
    builder.PrepareToBuild();
    std::string image(size_t(builder.GetNumSectors()) * 2048 + 2048, '\0');
    std::vector<char> buffer(16 * 2352);
    CMemSectorizer sectorizer(image.data(), buffer.data(), 16, 2048);
    EXPECT_EQ(builder.Build(&sectorizer), noErr);
    // Cutting the string to the bytes really put out removes the spare zeros, so the length of the
    // result can be tested too.
    image.resize(size_t(sectorizer.BytesOutput()));
    return image;
}

class DVDDiscTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. mkdtemp writes the final name into
    // its argument, which is why the pattern is a local array and not a string literal.
    void SetUp() override {
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        char pattern[] = "/tmp/kavor-dvd-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDir = pattern;
        // Both volumes carry the times of one moment.
        SetCurrentClock(&fClock);
    }
    void TearDown() override {
        // The clock set in SetUp is a member of the fixture, so the global pointer is cleared
        // before the fixture goes away.
        SetCurrentClock(nullptr);
        fs::remove_all(fDir);
        CloseResFile(fResources);
    }

    void Write(const std::string& name, const std::string& bytes) {
        // A stream does not create folders, so the parents come first. The stream is a temporary:
        // it closes at the end of the statement, and the bytes are on file before a test reads
        // them.
        fs::create_directories((fDir / name).parent_path());
        std::ofstream(fDir / name, std::ios::binary) << bytes;
    }

    short fResources = 0;
    fs::path fDir;
    VirtualClock fClock{1'700'000'000LL * 1'000'000'000LL};
};

// The suffix is left out only when the name already has it in capitals: "Trip dvd" still becomes
// "Trip dvd DVD".
TEST_F(DVDDiscTest, NamesFollowTheData) {
    struct Case {
        const char* data;
        const char* name;
    } cases[] = {{"Holiday", "Holiday DVD"}, {"Trip DVD", "Trip DVD"}, {"Trip dvd", "Trip dvd DVD"}, {"", "untitled DVD"}};
    for (const Case& c : cases) {
        CDVDDisc disc;
        disc.AddTrack(new CCDROMTrack(new TestContent(1000, 2048, c.data)), 1);
        EXPECT_EQ(Utf8(disc.GetName()), c.name) << c.data;
    }
    CDVDDisc empty;
    EXPECT_EQ(Utf8(empty.GetName()), "untitled DVD");
    EXPECT_EQ(empty.GetDiscType(), 14);
    EXPECT_EQ(empty.GetImageFileType(), OSType('UImg'));
    EXPECT_FALSE(empty.CanHaveAudioTracks());
    TCFString title, text;
    empty.GetDescription(title, text);
    EXPECT_EQ(Utf8(title), "DVD");
}

TEST_F(DVDDiscTest, RegionCodeComesFromTheVideoManager) {
    CDVDDisc disc;
    EXPECT_EQ(disc.GetRegionCode(), 0);
    std::string manager(0xC8, '\0');
    manager[0x23] = char(0xFD);
    Write("DVD/VIDEO_TS/VIDEO_TS.IFO", manager);
    Write("DVD/VIDEO_TS/VIDEO_TS.BUP", manager);
    CTrack* track = disc.CreateNewDataTrack();
    disc.AddTrack(track, 1);
    auto* content = dynamic_cast<CDataUDF*>(track->GetTrackData());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(UTrackData::GetTrackDataType(content), 15);
    TFSSpec folder((fDir / "DVD").c_str());
    ASSERT_EQ(content->UseFSSpec(&folder, nullptr), noErr);
    // Choosing the folder does not change the region code. It turns from 0 to 0xFD, the byte
    // stored at offset 0x23 above, once the builder has prepared.
    EXPECT_EQ(disc.GetRegionCode(), 0);
    content->GetBuilder()->PrepareToBuild();
    EXPECT_EQ(disc.GetRegionCode(), 0xFD);
}

TEST_F(DVDDiscTest, ASavedDocumentReopensWithItsUDFTrack) {
    Write("Files/readme.txt", "hello\n");
    Write("Files/Docs/caf\xC3\xA9.txt", std::string(5000, 'c'));
    CDVDDisc disc;
    CTrack* track = disc.CreateNewDataTrack();
    disc.AddTrack(track, 1);
    TFSSpec folder((fDir / "Files").c_str());
    ASSERT_EQ(track->GetTrackData()->UseFSSpec(&folder, nullptr), noErr);
    {
        CKavorSaver saver(TFSSpec((fDir / "Disc.kavor").c_str()));
        disc.Save(saver);
        saver.ExchangeFiles();
    }
    // The saver's block has ended by now, so the document is complete. The file is declared before
    // its reader and therefore outlives it.
    auto file = std::make_unique<CResFile>();
    file->SetResolveAlias(false);
    file->Specify(TFSSpec((fDir / "Disc.kavor").c_str()));
    file->Open(1);
    CKavorSaver reader(file.get(), true);
    CDVDDisc reopened;
    reopened.Open(reader);
    ASSERT_EQ(reopened.GetNumTracks(), 1);
    auto* content = dynamic_cast<CDataUDF*>(reopened.NthTrack(1)->GetTrackData());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(UTrackData::GetTrackDataType(content), 15);
    auto* original = dynamic_cast<CDataUDF*>(track->GetTrackData());
    std::string before = BuildToMemory(*original->GetBuilder());
    std::string after = BuildToMemory(*content->GetBuilder());
    // Two empty images would also be equal, so the size is checked first.
    ASSERT_GT(before.size(), 257u * 2048);
    // EXPECT_TRUE keeps a mismatch from printing both images in full.
    EXPECT_TRUE(before == after) << "the reopened document builds another volume";
}

} // namespace
