// The CD Extra content over a Mac volume of the test's own: the album file of
// its root offered and adopted, the CD Extra folder checked and finished for
// the session the recorder names, the hybrid image's ISO side read by
// isoinfo and by a parser of the information files, and a touched album file
// asked about before the next write.
#include "tests/contents/ContentsTestSupport.h"

#include "builders/iso/IsoImageWriter.h"
#include "files/volumes/FSVolumeDevice.h"
#include "files/volumes/FSVolumeTable.h"
#include "src/builders/hfs/CHybridBuilder.h"
#include "src/builders/hfs/CMacVolume.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/cdextra/CDataCDPlus.h"
#include "src/contents/hfs/CDataHFSVolume.h"
#include "src/contents/iso/CDataISO9660.h"
#include "src/disc/UDisc.h"
#include "src/disc/CDisc.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/files/CResFile.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/drag/CDropPane.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/progress/CProgressBar.h"
#include "tests/support/TestPaths.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <memory>

namespace {

using namespace contentstest;

class CDExtraContentTest : public ContentsTest {
protected:
    // The optimiser's progress dialog shows these panes.
    void SetUp() override {
        ContentsTest::SetUp();
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&ProgressPanes);
    }
    static CView* ProgressPanes(const char* name) {
        if (std::strcmp(name, "CProgressBar") == 0) return new CProgressBar;
        if (std::strcmp(name, "CCaption") == 0) return new CCaption;
        if (std::strcmp(name, "CDropPane") == 0) return new CDropPane;
        return nullptr;
    }
    void TearDown() override {
        UAddDITLItems::SetPaneFactory(fFactory);
        if (fVolume) {
            FSTestingSetVolumeDevice(fVolume, "");
            FSTestingSetVolumeSignature(fVolume, 0);
        }
        if (fMounted) umount2(Path("vol").c_str(), MNT_DETACH);
        FSVolumeTable::Shared().Refresh();
        CDataHFSVolume::cVolOptions = tVolumeOptions{};
        ContentsTest::TearDown();
    }
    std::string Run(const std::string& command) const {
        int status = 0;
        std::string out = RunCommand(command + " 2>&1", &status);
        EXPECT_EQ(status, 0) << command << "\n" << out;
        return out;
    }
    // A tmpfs that reports HFS, with an hformat image as its device; its
    // root holds the album file and room enough for hfsutils.
    bool MacVolume() {
        if (RunCommand("command -v hformat isoinfo").empty()) {
            std::printf("[  SKIPPED ] hfsutils or isoinfo are missing\n");
            return false;
        }
        MakeFolder("vol");
        if (mount("kavor-test", Path("vol").c_str(), "tmpfs", 0, "size=32m") != 0) {
            std::printf("[  SKIPPED ] mounting a tmpfs needs root\n");
            return false;
        }
        fMounted = true;
        FSVolumeTable::Shared().Refresh();
        fVolume = TFSSpec(Path("vol").c_str()).GetVolume();
        WriteFile("vol/big.bin", std::string(900000, 'm'));
        Run("truncate -s 1600K '" + Path("device.img") + "'");
        Run("HOME='" + fFolder + "' hformat -l Device '" + Path("device.img") + "'");
        FSTestingSetVolumeDevice(fVolume, Path("device.img").c_str());
        FSTestingSetVolumeSignature(fVolume, 0x4244);
        Run("python3 '" + kavortest::SourceDir() + "/tests/contents/cdextra/make_quac.py' '" + Path("vol") + "' jacket");
        FSRef ref = Spec("vol/jacket.quac").GetFSRef();
        FSCatalogInfo info{};
        FileInfo finder{'quac', 'QuAC', 0, {0, 0}, 0};
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
        return true;
    }
    // The hybrid volume as the session's image, 2048 bytes a block.
    void Build(CDataCDPlus& content, const std::string& name) {
        CHybridBuilder* builder = content.GetBuilder();
        builder->SetData(content.GetMacPart()->GetVolume(), content.GetISOPart()->GetBuilder());
        const int fd = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        isotest::FileSectorizer sectorizer(fd, 2048);
        ASSERT_EQ(builder->Build(&sectorizer), noErr);
        sectorizer.Finish();
        close(fd);
    }

    UAddDITLItems::PaneFactory fFactory = nullptr;
    short fVolume = 0;
    bool fMounted = false;
};

TEST_F(CDExtraContentTest, TheSessionPlacesINFOCDPAtSector75AndEveryFileWhereItsRecordsSay) {
    if (!MacVolume()) return;
    constexpr long kSessionStart = 11400;
    fSessionRecorder.fNextWritable = kSessionStart;
    std::unique_ptr<CDisc> disc(UDisc::NewDisc(10));
    std::unique_ptr<CTrack> track(disc->CreateNewDataTrack());
    auto* content = dynamic_cast<CDataCDPlus*>(track->GetTrackData());
    ASSERT_NE(content, nullptr);

    fUser.QueueAnswer(1); // take the album file offered
    const TFSSpec root(fVolume, fsRtDirID);
    ASSERT_EQ(content->UseFSSpec(&root, nullptr), noErr);
    EXPECT_TRUE(fAlerts.Showed(CDataCDPlus::kOfferAlbumAlert));
    ASSERT_TRUE(content->UsesAlbumFile());
    ASSERT_GT(content->GetNumSectors(), 0);
    TCFString name, size, details;
    content->GetDescription(name, size, &details);
    EXPECT_NE(Utf8(details).find("jacket.quac"), std::string::npos) << Utf8(details);

    content->PrepareToWrite(nullptr);
    EXPECT_EQ(content->GetISOPart()->GetBuilder()->GetSessionStart(), kSessionStart);
    Build(*content, "session.iso");
    const std::string listing = Run("isoinfo -N " + std::to_string(kSessionStart) + " -i '" + Path("session.iso") + "' -l");
    const size_t at = listing.find("INFO.CDP;1");
    ASSERT_NE(at, std::string::npos) << listing;
    // isoinfo prints the extent in brackets before the name.
    const size_t open = listing.rfind('[', at);
    EXPECT_EQ(std::atol(listing.c_str() + open + 1), kSessionStart + 75) << listing.substr(open, at - open);
    for (const char* file : {"SUB_INFO.EN;1", "JACKET01.00J;1", "AUTORUN.INF;1", "JACKET.QUA;1"})
        EXPECT_NE(listing.find(file), std::string::npos) << file << "\n" << listing;
    const std::string check = Run("python3 '" + kavortest::SourceDir() + "/tests/contents/cdextra/check_cdplus.py' '" +
                                  Path("session.iso") + "' " + std::to_string(kSessionStart));
    EXPECT_EQ(check.rfind("ok ", 0), 0u) << check;
    // The finished INFO.CDP went back into the volume's folder.
    std::ifstream in(Path("vol/CD Extra/CDPLUS/INFO.CDP"), std::ios::binary);
    const std::string info((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(info.size(), 2048u);
    EXPECT_NE(std::memcmp(info.data() + 50, "\0\0\0\0", 4), 0) << "the SUB_INFO file's place";

    // A touched album file asks before the files are made again.
    struct utimbuf later = {std::time(nullptr) + 100, std::time(nullptr) + 100};
    ASSERT_EQ(utime(Path("vol/jacket.quac").c_str(), &later), 0);
    fUser.QueueAnswer(2); // keep the files
    EXPECT_FALSE(fAlerts.Showed(CDataCDPlus::kAlbumChangedAlert));
    content->DoFinalVolumeCheck(fVolume);
    EXPECT_TRUE(fAlerts.Showed(CDataCDPlus::kAlbumChangedAlert));
}

// The document keeps the album file by reference: reopened, the content takes
// it again without asking; when it is gone, the volume is checked anew.
TEST_F(CDExtraContentTest, TheDocumentKeepsTheAlbumFileItMadeTheFolderFrom) {
    if (!MacVolume()) return;
    CDataCDPlus content;
    fUser.QueueAnswer(1);
    const TFSSpec root(fVolume, fsRtDirID);
    ASSERT_EQ(content.UseFSSpec(&root, nullptr), noErr);
    ASSERT_TRUE(content.UsesAlbumFile());
    EXPECT_TRUE(content.WasChanged());
    {
        CKavorSaver saver(Spec("Disc.kavor"));
        content.Save(saver, 1);
        saver.ExchangeFiles();
    }
    EXPECT_FALSE(content.WasChanged());
    auto reopen = [&](CDataCDPlus& back) {
        CResFile file;
        file.SetResolveAlias(false);
        file.Specify(Spec("Disc.kavor"));
        file.Open(1);
        CKavorSaver reader(&file, false);
        EXPECT_EQ(reader.GetTrackConfigurationSize(1), CDataCDPlus::kRecordSize);
        EXPECT_TRUE(back.Open(reader, 1));
    };
    const size_t offered = fAlerts.Shown().size();
    CDataCDPlus back;
    reopen(back);
    EXPECT_TRUE(back.UsesAlbumFile());
    EXPECT_EQ(fAlerts.Shown().size(), offered) << "nothing asked";
    EXPECT_GT(back.GetNumSectors(), 0);

    ASSERT_EQ(unlink(Path("vol/jacket.quac").c_str()), 0);
    CDataCDPlus gone;
    reopen(gone);
    EXPECT_FALSE(gone.UsesAlbumFile());
    EXPECT_TRUE(fAlerts.AnyTextContains("“jacket.quac” was not found on the volume"));
}

} // namespace
