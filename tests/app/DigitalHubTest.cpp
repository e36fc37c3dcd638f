// The desktop's choice for blank discs, read back by the desktop's own
// tool, the desktop entry checked by the desktop's validator, and the main
// window's refresh on request.
#include "src/assets/UKavorDigitalHub.h"
#include "src/app/hub/UKavorGUI.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/ScratchFolderTest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include "tests/support/TestPaths.h"

namespace {

// Reads in binary mode, so the copy has the same bytes as the file. A path that cannot be opened
// gives an empty string, not an error.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DigitalHubTest : public ScratchFolderTest {
protected:
    DigitalHubTest() : ScratchFolderTest("kavor-hub") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        const char* was = std::getenv("XDG_CONFIG_HOME");
        // The text is copied at once, since a later setenv may invalidate what getenv returned.
        // fHadConfig keeps an unset variable apart from an empty one, which fSaved alone could
        // not.
        fSaved = was ? was : "";
        fHadConfig = was != nullptr;
        // The code under test runs in this process and so sees this value. SetUp names the config
        // folder but does not make it, which lets AMissingListIsMade start without one.
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        // The desktop's tool answers only with entries that are installed and
        // whose programs are there: ours as installed, the others as tiny
        // stand-ins.
        for (const char* folder : {"data", "data/applications", "bin"})
            mkdir(Path(folder).c_str(), 0700);
        WriteFile("data/applications/kavor.desktop",
                  ReadWhole(kavortest::SourceDir() + "/resources/desktop/kavor.desktop"));
        for (const char* other : {"other-burner", "old-burner", "browser"})
            WriteFile(std::string("data/applications/") + other + ".desktop",
                      std::string("[Desktop Entry]\nType=Application\nName=") + other + "\nExec=true\n");
        WriteFile("bin/kavor", "#!/bin/sh\n");
        // A program counts as there only when it can be executed. Query puts this bin folder first
        // in its PATH.
        chmod(Path("bin/kavor").c_str(), 0700);
    }
    // The environment belongs to the whole test process, so it goes back to its former state,
    // unset included, or later tests would read this scratch folder's settings.
    void TearDown() override {
        if (fHadConfig)
            setenv("XDG_CONFIG_HOME", fSaved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ScratchFolderTest::TearDown();
    }

    // What the desktop's tool answers in a session of nothing but the
    // scratch folder.
    std::string Query(const char* type) const {
        // env -i drops the tester's own session. The two DIRS variables must name a folder that
        // holds nothing, because when unset they fall back to the system's folders, whose entries
        // could answer instead.
        std::string home = Path();
        std::string out =
            Run("env -i PATH='" + home + "/bin':/usr/bin:/bin HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                "/config' XDG_CONFIG_DIRS='" + home + "/none' XDG_DATA_HOME='" + home +
                "/data' XDG_DATA_DIRS='" + home + "/none' xdg-mime query default " + type);
        // The tool ends its answer with a newline. Stripping it lets the tests compare whole
        // names, and no answer at all becomes an empty string.
        while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
            out.pop_back();
        return out;
    }

    std::string fSaved;
    bool fHadConfig = false;
};

// Each call changes its own medium's choice only, and every other line of the
// list stays.
TEST_F(DigitalHubTest, EachMediumsChoiceLeavesTheOtherAlone) {
    struct {
        bool dvd;
        const char* chosen;
        const char* other;
    } const kCases[] = {{true, "x-content/blank-dvd", "x-content/blank-cd"},
                        {false, "x-content/blank-cd", "x-content/blank-dvd"}};
    for (const auto& c : kCases) {
        // On the second pass the folder is already there and mkdir's failure is ignored. The list
        // is written anew, so the first pass's choice does not carry over.
        mkdir(Path("config").c_str(), 0700);
        WriteFile("config/mimeapps.list", std::string("[Added Associations]\ntext/plain=editor.desktop;\n\n"
                                                      "[Default Applications]\n") +
                                              c.other + "=other-burner.desktop\n" + c.chosen +
                                              "=old-burner.desktop\ntext/html=browser.desktop\n");
        EXPECT_EQ(UKavorDigitalHub::SetKavorAsDefaultHandler(c.dvd), noErr);
        EXPECT_EQ(Query(c.chosen), "kavor.desktop") << c.chosen;
        EXPECT_EQ(Query(c.other), "other-burner.desktop") << c.chosen;
        EXPECT_EQ(Query("text/html"), "browser.desktop");
        // The query reports defaults only, so the added association has to be looked for in the
        // file's text.
        EXPECT_NE(ReadFile("config/mimeapps.list").find("text/plain=editor.desktop;"), std::string::npos);
    }
}

TEST_F(DigitalHubTest, AMissingListIsMade) {
    EXPECT_EQ(UKavorDigitalHub::SetKavorAsDefaultDVDHandler(), noErr);
    // The second call meets the list the first one made. It has to add its line under the same
    // heading, as the exact text below shows.
    EXPECT_EQ(UKavorDigitalHub::SetKavorAsDefaultCDHandler(), noErr);
    EXPECT_EQ(Query("x-content/blank-dvd"), "kavor.desktop");
    EXPECT_EQ(Query("x-content/blank-cd"), "kavor.desktop");
    EXPECT_EQ(
        ReadFile("config/mimeapps.list"),
        "[Default Applications]\nx-content/blank-dvd=kavor.desktop\nx-content/blank-cd=kavor.desktop\n");
}

TEST(DesktopEntry, PassesTheValidator) {
    std::string entry = kavortest::SourceDir() + "/resources/desktop/kavor.desktop";
    // Starting at -1 makes the check fail if no status is ever stored.
    int status = -1;
    std::string out = RunCommand("desktop-file-validate '" + entry + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // The validator can print warnings and still exit with 0, so silence is checked on its own,
    // with the error stream merged into the output.
    EXPECT_EQ(out, "");
}

// Counts what the window was asked to bring up to date.
class CountingDocument : public CRiduDORURDoc {
public:
    // The overrides count and do not call the base class, so a count shows the request alone and
    // nothing is really refreshed.
    void UpdateFormatsDrawer() override { ++drawer; }
    void RefreshContentsPane(bool, bool) override { ++contents; }
    void UpdateRecorderPane() override { ++recorder; }
    int drawer = 0, contents = 0, recorder = 0;
};

TEST_F(DocumentTest, UpdateGUIRefreshesWhatItsFlagsName) {
    // All flags at once, before this test has started its document: the call only has to return.
    UKavorGUI::UpdateGUI(15);
    auto& document = StartWithDocumentOf<CountingDocument>();
    // Flags 5, 2 and 8 share no bits and add up to 15, so the row for 15 must show the effects of
    // the three together. The table does not separate bits 1 and 4, which it only uses jointly.
    struct {
        long flags;
        int drawer, contents, recorder;
        bool fill;
    } const kCases[] = {{5, 1, 0, 0, true},
                        {2, 0, 1, 0, false},
                        {8, 0, 0, 1, false},
                        {15, 1, 1, 1, true},
                        {0, 0, 0, 0, false}};
    for (const auto& c : kCases) {
        // The first row leaves the fill indicator dirty, and the null event is what clears it. The
        // counts are zeroed after it, so refreshes made by the event itself are not charged to
        // UpdateGUI.
        NullEvent();
        ASSERT_FALSE(document.FillIndicatorDirty());
        document.drawer = document.contents = document.recorder = 0;
        UKavorGUI::UpdateGUI(c.flags);
        EXPECT_EQ(document.drawer, c.drawer) << c.flags;
        EXPECT_EQ(document.contents, c.contents) << c.flags;
        EXPECT_EQ(document.recorder, c.recorder) << c.flags;
        EXPECT_EQ(document.FillIndicatorDirty(), c.fill) << c.flags;
    }
}

} // namespace
