// Handing the disc to the label program: a stand-in program written here
// records the arguments it was started with, its usage variable and a copy
// of the description file it was handed; the copy is checked against the
// description's layout (a header, the disc, one line per track, five
// tab-separated fields each, lines ended by CR).
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/CMessenger.h"
#include "src/ui/label/UMura.h"
#include "tests/disc/DiscTestSupport.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/TestPaths.h"

#include "resources/Resources.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class RecordingMessenger : public CMessenger {
public:
    RecordingMessenger() : CMessenger(128, 128) {}
    short PostMessage(short listID, short index) override {
        posted.emplace_back(listID, index);
        return 0;
    }
    std::vector<std::pair<short, short>> posted;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

class LabelHandOffTest : public ScratchFolderTest {
protected:
    LabelHandOffTest() : ScratchFolderTest("label hand-off") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        // The message and the description's captions come from the bundle.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                         &fResources),
                  noErr);
        const char* old = getenv("XDG_CONFIG_HOME");
        fOldConfig = old ? old : "";
        setenv("XDG_CONFIG_HOME", (Path() + "/config").c_str(), 1);
        // A name with a space and shell syntax: a shell in between would
        // split it or run the substitution, which would leave its mark here,
        // in the folder the program starts in.
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        fOldCwd = cwd;
        ASSERT_EQ(chdir(Path().c_str()), 0);
        fStandIn = Path() + "/label $(touch pwned) program";
        std::ofstream(fStandIn) << "#!/bin/sh\n"
                                   "dir=$(dirname \"$0\")\n"
                                   "printf '%s\\n' \"$@\" > \"$dir/argv.tmp\"\n"
                                   "printf '%s\\n' \"$KAVOR_DISC_USAGE\" > \"$dir/usage\"\n"
                                   "cp \"$1\" \"$dir/description\"\n"
                                   "mv \"$dir/argv.tmp\" \"$dir/argv\"\n";
        chmod(fStandIn.c_str(), 0755);
    }
    void TearDown() override {
        UMura::SetLabelApplication(TCFString());
        CloseResFile(fResources);
        if (!fOldCwd.empty()) {
            EXPECT_EQ(chdir(fOldCwd.c_str()), 0);
        }
        if (fOldConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", fOldConfig.c_str(), 1);
        ScratchFolderTest::TearDown();
    }

    // The program runs on its own: its record appears when it is done.
    std::string AwaitRecord(const std::string& name) {
        const std::string path = Path() + "/" + name;
        for (int i = 0; i < 400 && access(path.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string Quoted(const std::string& path) { return "'" + path + "'"; }

    short fResources = -1;
    std::string fOldCwd;
    std::string fOldConfig;
    std::string fStandIn;
    RecordingMessenger fMessenger;
};

TEST_F(LabelHandOffTest, NothingRunsWithoutANamedProgram) {
    TestDisc disc;
    disc.AddData(100);
    EXPECT_FALSE(UMura::LaunchMura(nullptr, 43, &disc));
    ASSERT_EQ(fMessenger.posted.size(), 1u);
    EXPECT_EQ(fMessenger.posted[0], std::make_pair(short(8105), short(4)));
    EXPECT_NE(TCFString(8105, 4).Length(), 0);
}

TEST_F(LabelHandOffTest, TheProgramGetsTheDescriptionFileAndTheLabel) {
    TestDisc disc;
    disc.AddData(1000);
    disc.AddData(75 * 61);
    disc.AddData(300);
    const std::string label = Path() + "/a label; $(touch pwned).mura";
    std::ofstream(label) << "label";
    TFSSpec labelSpec(label.c_str());
    UMura::SetLabelApplication(TCFString(Quoted(fStandIn).c_str()));
    ASSERT_TRUE(UMura::LaunchMura(&labelSpec, 50, &disc));

    std::vector<std::string> argv = Split(AwaitRecord("argv"), '\n');
    ASSERT_EQ(argv.size(), 3u); // two arguments and the final newline's empty part
    EXPECT_EQ(argv[1], label);
    EXPECT_EQ(AwaitRecord("usage"), "50\n");
    EXPECT_FALSE(Exists("pwned"));

    const std::string description = AwaitRecord("description");
    std::ifstream handed(argv[0], std::ios::binary);
    std::ostringstream handedText;
    handedText << handed.rdbuf();
    EXPECT_EQ(handedText.str(), description);

    std::vector<std::string> lines = Split(description, '\r');
    ASSERT_EQ(lines.size(), 6u); // header, disc, three tracks, nothing after the last CR
    EXPECT_EQ(lines.back(), "");
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(Split(lines[i], '\t').size(), 5u) << lines[i];
    EXPECT_EQ(lines[0], "Name\tSize (KB)\tTime\tDescription\tNotes");
    EXPECT_EQ(Split(lines[3], '\t')[1], std::to_string(2 * 75 * 61));
    EXPECT_EQ(Split(lines[3], '\t')[2], "01:01");
    EXPECT_EQ(Split(lines[4], '\t')[4], "");
}

TEST_F(LabelHandOffTest, ADesktopEntryGetsTheFilesToo) {
    TestDisc disc;
    disc.AddData(10);
    ASSERT_EQ(symlink(fStandIn.c_str(), Path("standin").c_str()), 0);
    WriteFile("labels.desktop", "[Desktop Entry]\nType=Application\nName=Labels\nExec=\"" + Path("standin") + "\"" +
                                    " %F\n");
    UMura::SetLabelApplication(TCFString(Path("labels.desktop").c_str()));
    TFSSpec folder(Path().c_str());
    ASSERT_TRUE(UMura::LaunchMura(&folder, 43, &disc));
    std::vector<std::string> argv = Split(AwaitRecord("argv"), '\n');
    ASSERT_EQ(argv.size(), 3u);
    EXPECT_EQ(argv[1], Path());
    EXPECT_EQ(AwaitRecord("usage"), "43\n");
    EXPECT_EQ(Split(AwaitRecord("description"), '\r').size(), 4u);
}

TEST_F(LabelHandOffTest, AProgramThatCannotStartIsAnError) {
    TestDisc disc;
    UMura::SetLabelApplication(TCFString((Path() + "/no such program").c_str()));
    try {
        UMura::LaunchMura(nullptr, 43, &disc);
        ADD_FAILURE() << "no error";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -10814);
    }
    UMura::SetLabelApplication(TCFString("no-such-label-program.desktop"));
    EXPECT_THROW(UMura::LaunchMura(nullptr, 43, &disc), LException);
}

} // namespace
