// The CD Extra folder of a Mac volume made from an album content file: the
// jacket picture as a JFIF file a public reader decodes, files of an earlier
// run cut to their new length, an album without a jacket refused; and a
// damaged SUB_INFO file stopping the finishing walk.
#include "tests/contents/ContentsTestSupport.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "files/volumes/FSVolumeTable.h"
#include "quicktime/ImageCompression.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/cdextra/CCDplus.h"
#include "tests/support/TestPaths.h"

#include <sys/mount.h>

#include <cstring>
#include <memory>

namespace {

using namespace contentstest;

class AlbumFolderTest : public ContentsTest {
protected:
    void TearDown() override {
        if (fMounted) umount2(Path("vol").c_str(), MNT_DETACH);
        FSVolumeTable::Shared().Refresh();
        ContentsTest::TearDown();
    }
    // A volume of its own, so that the CD Extra folder lands in its root.
    bool MountVolume() {
        MakeFolder("vol");
        if (mount("kavor-test", Path("vol").c_str(), "tmpfs", 0, "size=16m") != 0) {
            std::printf("[  SKIPPED ] mounting a tmpfs needs root\n");
            return false;
        }
        fMounted = true;
        FSVolumeTable::Shared().Refresh();
        return true;
    }
    void MakeAlbums(const std::string& kinds) {
        int status = 0;
        const std::string out = RunCommand("python3 '" + kavortest::SourceDir() +
                                               "/tests/contents/cdextra/make_quac.py' '" + Path("vol") + "' " + kinds +
                                               " 2>&1",
                                           &status);
        ASSERT_EQ(status, 0) << out;
    }
    int Process(const std::string& album) {
        try {
            CCDplus::ProcessQuacFile(Spec("vol/" + album));
        } catch (const LException& e) {
            return int(e.GetErrorCode());
        }
        return 0;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    bool fMounted = false;
};

TEST_F(AlbumFolderTest, TheJacketBecomesAJFIFFileAndOldFilesTakeTheirNewLength) {
    if (!MountVolume()) return;
    MakeAlbums("jacket album");
    // An earlier, longer INFO.CDP must not keep its tail.
    RunCommand("mkdir -p '" + Path("vol/CD Extra/CDPLUS") + "'");
    WriteFile("vol/CD Extra/CDPLUS/INFO.CDP", std::string(5000, 'x'));
    ASSERT_EQ(Process("jacket.quac"), 0) << fAlerts.Shown().size();
    const std::string info = Read("vol/CD Extra/CDPLUS/INFO.CDP");
    EXPECT_EQ(info.size(), 2048u);
    EXPECT_EQ(info.substr(0, 8), "CD_PLUS ");
    EXPECT_EQ(Read("vol/CD Extra/AUTORUN.INF"), "[autorun]\r\n");

    const std::string jacket = Read("vol/CD Extra/PICTURES/JACKET01.00J");
    ASSERT_GT(jacket.size(), 20u);
    EXPECT_EQ(jacket.substr(0, 11), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\0", 11));
    EXPECT_EQ(ReadBE16(jacket.data() + 14), 72) << "the description's resolution in dots per inch";
    if (RunCommand("command -v ffprobe").empty()) {
        std::printf("[  SKIPPED ] ffprobe is missing: the jacket is not decoded\n");
    } else {
        const std::string probe = RunCommand("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" +
                                             Path("vol/CD Extra/PICTURES/JACKET01.00J") + "' 2>&1");
        EXPECT_EQ(probe, "mjpeg,64,48\n");
    }
    // A still of each pair beside it, for the time zone's players.
    const std::string pictures = RunCommand("ls '" + Path("vol/CD Extra/PICTURES") + "'");
    EXPECT_NE(pictures.find("JACKET01.00"), std::string::npos);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '\n'), 4) << pictures;

    // An album without a jacket leaves PICTURES without one.
    RunCommand("rm -rf '" + Path("vol/CD Extra") + "'");
    EXPECT_EQ(Process("album.quac"), 1);
    EXPECT_TRUE(fAlerts.AnyTextContains("no front jacket picture JACKET01.00J"));
}

TEST_F(AlbumFolderTest, ADamagedSubInfoFileStopsTheWalkOverItsPackets) {
    std::unique_ptr<CISOBuilder> builder(CCDplus::CreateNewISOBuilder(nullptr));
    CCDplus files(builder.get(), nullptr);
    files.CheckDirectories(false);
    Handle info = NewHandleClear(2048);
    std::memcpy(*info, "CD_PLUS 0100", 12);
    (*info)[32] = 1;
    std::memcpy(*info + 48, "en", 2);
    ASSERT_EQ(builder->AddMemoryFile(files.GetCDPLUSdir(), TCFString("INFO.CDP"), info, true, nullptr), noErr);
    // One packet claiming 200 bytes of which the file holds 10.
    std::string sub = "SUB_INFO0100" + std::string(32, '\0') + std::string("\0\x01", 2) + "\x02\xC8" +
                      std::string(10, 'a');
    Handle data = NewHandle(long(sub.size()));
    std::memcpy(*data, sub.data(), sub.size());
    ASSERT_EQ(builder->AddMemoryFile(files.GetCDPLUSdir(), TCFString("SUB_INFO.en"), data, true, nullptr), noErr);
    ASSERT_EQ(builder->CreateISONames(0, true), noErr);
    int error = 0;
    try {
        builder->PrepareToBuild();
        files.FinishCDplusFirst();
        builder->PrepareToBuild();
        files.FinishCDplusSecond();
    } catch (const LException& e) {
        error = int(e.GetErrorCode());
    }
    EXPECT_EQ(error, 1);
    EXPECT_TRUE(fAlerts.AnyTextContains("cannot be read: it is damaged"));
}

// JPEG data gets its JFIF segment after the start-of-image marker unless it
// has one; data of another codec, without the marker, or a picture that is
// no PNG, is refused.
TEST_F(AlbumFolderTest, JPEGDataBecomesJFIFOnlyWithItsMarker) {
    auto make = [](const std::string& bytes, CodecType codec, std::string* out) {
        Handle data = NewHandle(long(bytes.size()));
        std::memcpy(*data, bytes.data(), bytes.size());
        auto** description = reinterpret_cast<ImageDescription**>(NewHandleClear(sizeof(ImageDescription)));
        (*description)->cType = codec;
        (*description)->dataSize = SInt32(bytes.size());
        (*description)->hRes = (*description)->vRes = 300 << 16;
        int error = 0;
        try {
            Handle jfif = MakeJFIF(data, description);
            out->assign(*jfif, size_t(GetHandleSize(jfif)));
            DisposeHandle(jfif);
        } catch (const LException& e) {
            error = int(e.GetErrorCode());
        }
        DisposeHandle(data);
        DisposeHandle(reinterpret_cast<Handle>(description));
        return error;
    };
    const std::string body("\xFF\xDB\x00\x43rest", 8);
    std::string out;
    EXPECT_EQ(make(std::string("\xFF\xFF\xD8", 3) + body, kJPEGCodecType, &out), 0);
    EXPECT_EQ(out, std::string("\xFF\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01\x01\x2C\x01\x2C\x00\x00", 21) + body);
    const std::string framed = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + body;
    EXPECT_EQ(make(framed, kJPEGCodecType, &out), 0);
    EXPECT_EQ(out, framed) << "a segment there already is kept";
    EXPECT_EQ(make(framed, 'png ', &out), -50);
    EXPECT_EQ(make(std::string(1026, '\xFF') + "\xD8" + body, kJPEGCodecType, &out), -1);
    EXPECT_EQ(make(std::string("\xFF\xD9", 2) + body, kJPEGCodecType, &out), -1);

    Handle gif = NewHandle(16);
    std::memcpy(*gif, "GIF89a0123456789", 16);
    int error = 0;
    try {
        DisposeHandle(ConvertPICTtoJFIF(reinterpret_cast<Picture**>(gif)));
    } catch (const LException& e) {
        error = int(e.GetErrorCode());
    }
    DisposeHandle(gif);
    EXPECT_EQ(error, -50);
}

} // namespace
