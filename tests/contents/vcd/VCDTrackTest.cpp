// The data track of a Video CD and a Super Video CD: its fixed tree as a
// public reader sees it on the written track, the MPEG file names of the
// other tracks, and the tree brought back to its fixed layout after a write.
#include "tests/contents/vcd/VCDTestSupport.h"

#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/vcd/CDataVCD.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/disc/tracks/UTrackData.h"

#include <cstring>

namespace {

using namespace contentstest;
using namespace vcdtest;

// Writes the data track of a Video CD or Super Video CD through the real write thread into a
// recorder held in memory, and reads the result back with isoinfo. WriteImage turns the recorded
// XA sectors into a plain 2048-byte image file, which Isoinfo then lists or takes files from. The
// other tests ask the content directly, without a recording: for its MPEG file names, for its tree
// after DoneWriting, and for its disc name and content code.
class VCDTrackTest : public ContentsTest {
protected:
    // The track written alone, as a 2048-byte image in the test's folder.
    std::string WriteImage(CDataVCD* content, const std::string& name) {
        // The recorder keeps what earlier writes left, and one test writes two images. Without
        // this the second could be read from the first one's sectors.
        fSessionRecorder.fSectors.clear();
        pipetest::PipelineDisc disc;
        disc.AddTrack(new CXATrack(content), 32000);
        disc.PrepareToWrite();
        // Counted after PrepareToWrite, so that the number fits the track as it is about to be
        // written.
        const long sectors = content->GetNumSectors();
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0);
        EXPECT_TRUE(NoThreadLeft());
        // XA sectors: each a subheader of 8 bytes before its 2048.
        EXPECT_EQ(content->GetSectorSize(), 2056);
        const std::string written = fSessionRecorder.Image(0, sectors);
        std::string image;
        // Steps from sector to sector and drops the 8 bytes in front: sector 1 starts at 2056 and
        // gives bytes 2064 to 4111. An incomplete sector at the end would be left out.
        for (size_t at = 0; at + 2056 <= written.size(); at += 2056)
            image += written.substr(at + 8, 2048);
        WriteFile(name, image);
        return image;
    }
    std::string Isoinfo(const std::string& arguments) {
        int status = 0;
        // Error output joins the normal output, so a failure shows isoinfo's message. It also
        // means that a warning would lengthen an extracted file and break the size check on it.
        std::string out = RunCommand("isoinfo " + arguments + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
};

TEST_F(VCDTrackTest, TheTrackHoldsTheFoldersAndFilesOfItsKind) {
    if (!HaveTool("isoinfo")) GTEST_SKIP() << "isoinfo is missing";
    // The absent names belong to the other kind, or to the files only a Super Video CD has, so a
    // mixed-up tree fails even if its own folders are present.
    struct Case {
        bool svcd;
        std::vector<std::string> present, absent;
        const char* info;
        const char* magic;
        int version;
    } cases[] = {
        {false, {"Directory listing of /VCD/", "Directory listing of /MPEGAV/", "Directory listing of /CDI/",
                 "INFO.VCD;1", "ENTRIES.VCD;1"},
         {"SVCD", "MPEG2", "TRACKS.SVD", "SEARCH.DAT"}, "/VCD/INFO.VCD;1", "VIDEO_CD", 2},
        {true, {"Directory listing of /SVCD/", "Directory listing of /MPEG2/", "Directory listing of /CDI/",
                "INFO.SVD;1", "ENTRIES.SVD;1", "TRACKS.SVD;1", "98314", "SEARCH.DAT;1"},
         {"MPEGAV", "/VCD/"}, "/SVCD/INFO.SVD;1", "SUPERVCD", 1},
    };
    for (const Case& c : cases) {
        const std::string name = c.svcd ? "svcd.iso" : "vcd.iso";
        WriteImage(new CDataVCD(c.svcd), name);
        const std::string listing = Isoinfo("-l -i '" + Path(name) + "'");
        for (const std::string& item : c.present)
            EXPECT_NE(listing.find(item), std::string::npos) << item << "\n" << listing;
        for (const std::string& item : c.absent)
            EXPECT_EQ(listing.find(item), std::string::npos) << item;
        const std::string info = Isoinfo("-i '" + Path(name) + "' -x '" + c.info + "'");
        // The file fills exactly one sector. An assertion is needed, because the checks below read
        // up to byte 29.
        ASSERT_EQ(info.size(), 2048u);
        EXPECT_EQ(info.substr(0, 8), c.magic);
        EXPECT_EQ(int(info[8]), c.version);
        EXPECT_EQ(info.substr(10, 16), std::string(16, ' '));
        // Two big-endian 16-bit numbers, both 1.
        EXPECT_EQ(Hex(info.substr(26, 4)), "00010001");
        const std::string entries =
            Isoinfo("-i '" + Path(name) + "' -x '" + (c.svcd ? "/SVCD/ENTRIES.SVD;1" : "/VCD/ENTRIES.VCD;1") + "'");
        // The entries file starts with the same mark on both kinds of disc; only the version byte
        // after it tells them apart, 2 or 1.
        EXPECT_EQ(entries.substr(0, 8), "ENTRYVCD");
        EXPECT_EQ(int(entries[8]), c.version);
        const std::string descriptor = Isoinfo("-d -i '" + Path(name) + "'");
        EXPECT_NE(descriptor.find("Volume id: VIDEO_CD"), std::string::npos) << descriptor;
        EXPECT_NE(descriptor.find("Application id: CDI/CDI_VCD.APP;1"), std::string::npos) << descriptor;
    }
}

TEST_F(VCDTrackTest, EachTrackNamesItsMPEGFile) {
    // Track 1 is the data track, so file numbers run one behind: track 2 names file 01 and track
    // 21 names file 20. The ending depends on the kind of disc.
    struct Case {
        bool svcd;
        short track;
        const char* name;
    } cases[] = {{false, 2, "AVSEQ01.DAT"}, {false, 10, "AVSEQ09.DAT"}, {true, 2, "AVSEQ01.MPG"}, {true, 21, "AVSEQ20.MPG"}};
    for (const Case& c : cases) {
        CDataVCD content(c.svcd);
        // A Pascal string: one length byte and 11 characters fill the 12 bytes exactly, with no
        // terminating zero. The comparison therefore takes its length from name[0].
        unsigned char name[12] = {};
        content.MPEGFileName(c.track, name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), c.name);
    }
}

TEST_F(VCDTrackTest, AfterAWriteTheTreeHasItsFixedLayoutAgain) {
    CDataVCD content(false);
    CISOBuilder* builder = content.GetBuilder();
    // Looks the folder up by name below the root, whose ID is 0. It is asked again after
    // DoneWriting, so no ID from before is relied on.
    auto folder = [&](const char* name) {
        tISO9660Node node{};
        EXPECT_EQ(builder->GetNodeInfo(0, TCFString(name), node), noErr) << name;
        return node.subdirectoryID;
    };
    // Puts a user's file into two of the fixed folders, and the CDDA folder below adds one that
    // the layout doesn't have. Both kinds of addition must go.
    for (const char* where : {"CDI", "MPEGAV"}) {
        Handle data = NewHandleClear(100);
        ASSERT_EQ(builder->AddMemoryFile(folder(where), TCFString("USER.TXT"), data, true, nullptr), noErr);
    }
    ASSERT_EQ(builder->AddDirectory(0, TCFString("CDDA"), nullptr, nullptr), noErr);
    content.DoneWriting();
    EXPECT_EQ(builder->GetNumSubnodes(folder("CDI")), 0);
    EXPECT_EQ(builder->GetNumSubnodes(folder("MPEGAV")), 0);
    tISO9660Node node{};
    EXPECT_NE(builder->GetNodeInfo(0, TCFString("CDDA"), node), noErr);
    // The reset must spare the disc's own files: the info and entries files are still there.
    EXPECT_EQ(builder->GetNumSubnodes(folder("VCD")), 2);
}

TEST_F(VCDTrackTest, TheDiscNameIsKeptAndTheCodeIsAnsweredByTypeOnly) {
    CDataVCD content(false);
    EXPECT_EQ(Utf8(content.GetDiscName()), "VIDEO_CD");
    content.SetDiscName(TCFString("HOLIDAY"));
    EXPECT_TRUE(content.WasChanged());
    EXPECT_EQ(Utf8(content.GetDiscName()), "HOLIDAY");
    // The code can be asked of an existing content, but the factory refuses to make one from it
    // with -50. The delete below would only run if a content came back after all.
    EXPECT_EQ(UTrackData::GetTrackDataType(&content), 12);
    try {
        delete UTrackData::CreateTrackData(12);
        ADD_FAILURE() << "code 12 made a content";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -50);
    }
    try {
        // Finalising is refused by this class itself, with the same -50.
        content.FinalizeVCD(nullptr);
        ADD_FAILURE() << "the base class finalised";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -50);
    }
}

} // namespace
