// Sessions of images that xorriso wrote in two sessions: a third session
// appended to them and an image rebuilt as a session at another place, both
// read back by xorriso and isoinfo, every file of every session extracted.
#include "builders/iso/IsoImageWriter.h"

#include "files/Files.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/sessions/CSessionBuilder.h"
#include "src/builders/sessions/tISOScannerInfo.h"
#include "src/foundation/files/CBigFile.h"
#include "src/images/readers/CImageFileReader.h"
#include "support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

class XorrisoSessionTest : public ScratchFolderTest {
protected:
    XorrisoSessionTest() : ScratchFolderTest("sessions") {}

    // Two sessions: the first with a file, a binary file and a folder, the
    // second adding a folder with one more file.
    void MakeTwoSessions() {
        RunCommand("mkdir -p '" + Path("first/sub") + "' '" + Path("second") + "' '" + Path("third/sub") + "'");
        WriteFile("first/one.txt", "hello\n");
        std::string bytes(10000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 131 + 7);
        WriteFile("first/two.bin", bytes);
        WriteFile("first/sub/three.txt", "deep\n");
        WriteFile("second/four.txt", "second session\n");
        WriteFile("third/five.txt", "third session\n");
        WriteFile("third/sub/six.txt", "merged folder\n");
        std::string image = Path("disc.iso");
        Run("xorriso -dev '" + image + "' -joliet on -map '" + Path("first") + "' / -commit");
        Run("xorriso -dev '" + image + "' -joliet on -map '" + Path("second") + "' /b -commit");
    }

    // The start of the last session and the next writable address.
    void ReadToc(const std::string& image, long& lastStart, long& next) {
        std::string toc = Run("xorriso -indev '" + image + "' -toc");
        std::smatch m;
        std::regex session(R"(ISO session\s*:\s*(\d+)\s*,\s*(\d+)\s*,)");
        lastStart = -1;
        for (auto it = std::sregex_iterator(toc.begin(), toc.end(), session); it != std::sregex_iterator(); ++it)
            lastStart = std::stol((*it)[2]);
        ASSERT_TRUE(std::regex_search(toc, m, std::regex(R"(Media nwa\s*:\s*(\d+)s)"))) << toc;
        next = std::stol(m[1]);
    }

    std::unique_ptr<CBigFile> Open(const std::string& name) {
        auto file = std::make_unique<CBigFile>(TFSSpec(Path(name).c_str()), true);
        file->OpenFork(fsRdPerm, false);
        return file;
    }

    // The disc: the image with the session written at start.
    void PlaceSession(const std::string& session, long start) {
        Run("cp '" + Path("disc.iso") + "' '" + Path("grown.iso") + "'");
        Run("dd if='" + Path(session) + "' of='" + Path("grown.iso") + "' bs=2048 seek=" + std::to_string(start) +
            " conv=notrunc status=none");
        // As on overwritable media, the volume at sector 16 of the disc is the
        // newest session's: readers find the sessions from there.
        Run("dd if='" + Path(session) + "' of='" + Path("grown.iso") + "' bs=2048 count=32 conv=notrunc status=none");
    }

    // Whether the file at path extracts with exactly the bytes of source.
    bool Extracts(const std::string& options, const std::string& path, const std::string& source) {
        std::string got = Run("isoinfo " + options + " -x '" + path + "'");
        std::string want = ReadFile(source);
        if (got == want) return true;
        ADD_FAILURE() << path << ": " << got.size() << " bytes extracted, " << want.size() << " expected";
        return false;
    }
};

} // namespace

TEST_F(XorrisoSessionTest, AThirdSessionListsTheFilesOfAllThree) {
    MakeTwoSessions();
    long last = 0, next = 0;
    ReadToc(Path("disc.iso"), last, next);
    ASSERT_GT(last, 0);

    CISOBuilder builder;
    builder.SetNaming(CISOBuilder::kNamingJoliet);
    ASSERT_EQ(isotest::AddFolder(builder, Path("third"), "THIRD"), 0);
    auto file = Open("disc.iso");
    CImageFileReader reader(file.get());
    tISOScannerInfo info;
    info.start = UInt32(last);
    info.sessionNumber = 2;
    info.flags = tISOScannerInfo::kEarlierSession;
    builder.AppendTo(reader, info, 0, 1);
    ASSERT_TRUE(builder.ReferencesExistingSession());
    EXPECT_EQ(builder.GetSessionState(0, builder.GetRoot()->FindMacName(TCFString("one.txt"))), 1);

    builder.SetSessionStart(next);
    isotest::WriteImage(builder, Path("session.iso"), 2048);
    PlaceSession("session.iso", next);

    std::string toc = Run("xorriso -indev '" + Path("grown.iso") + "' -toc");
    EXPECT_TRUE(std::regex_search(toc, std::regex("ISO session\\s*:\\s*3\\s*,\\s*" + std::to_string(next) + "\\s*,")))
        << toc;
    std::string listing = Run("isoinfo -N " + std::to_string(next) + " -i '" + Path("session.iso") + "' -l");
    for (const char* name : {"FIVE.TXT", "ONE.TXT", "TWO.BIN", "FOUR.TXT", "SIX.TXT", "THREE.TXT"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;

    // xorriso writes Joliet level 3 descriptors: the old items keep their
    // Joliet names in the Joliet hierarchy.
    std::string disc = "-T " + std::to_string(next) + " -i '" + Path("grown.iso") + "'";
    EXPECT_TRUE(Extracts(disc, "/ONE.TXT", "first/one.txt"));
    EXPECT_TRUE(Extracts(disc, "/TWO.BIN", "first/two.bin"));
    EXPECT_TRUE(Extracts(disc, "/SUB/THREE.TXT", "first/sub/three.txt"));
    EXPECT_TRUE(Extracts(disc, "/B/FOUR.TXT", "second/four.txt"));
    EXPECT_TRUE(Extracts(disc, "/FIVE.TXT", "third/five.txt"));
    EXPECT_TRUE(Extracts(disc, "/SUB/SIX.TXT", "third/sub/six.txt"));
    std::string joliet = "-J " + disc;
    EXPECT_TRUE(Extracts(joliet, "/five.txt", "third/five.txt"));
    EXPECT_TRUE(Extracts(joliet, "/sub/six.txt", "third/sub/six.txt"));
    EXPECT_TRUE(Extracts(joliet, "/sub/three.txt", "first/sub/three.txt"));
}

TEST_F(XorrisoSessionTest, AnImageRebuiltAsASessionKeepsEveryFile) {
    MakeTwoSessions();
    long last = 0, next = 0;
    ReadToc(Path("disc.iso"), last, next);
    auto file = Open("disc.iso");
    long sectors = long(file->GetLength().Value() / 2048);

    CSessionBuilder builder;
    builder.ReadDiscImage(new CImageFileReader(file.get()), sectors);
    builder.SetSessionStart(next);
    isotest::WriteImage(builder, Path("session.iso"), 2048);
    EXPECT_EQ(builder.GetNumSectors(), sectors);
    PlaceSession("session.iso", next);

    std::string toc = Run("xorriso -indev '" + Path("grown.iso") + "' -toc");
    EXPECT_TRUE(std::regex_search(toc, std::regex("ISO session\\s*:\\s*3\\s*,\\s*" + std::to_string(next) + "\\s*,")))
        << toc;
    std::string session = "-N " + std::to_string(next) + " -i '" + Path("session.iso") + "'";
    std::string listing = Run("isoinfo " + session + " -l");
    EXPECT_NE(listing.find("ONE.TXT;1"), std::string::npos) << listing;
    EXPECT_TRUE(Extracts(session, "/ONE.TXT;1", "first/one.txt"));
    EXPECT_TRUE(Extracts(session, "/TWO.BIN;1", "first/two.bin"));
    EXPECT_TRUE(Extracts(session, "/SUB/THREE.TXT;1", "first/sub/three.txt"));
    EXPECT_TRUE(Extracts(session, "/B/FOUR.TXT;1", "second/four.txt"));
}
