// The command line of the program: the switches that stand for keys held at
// start, the files to open, and the one line that says why it cannot start.
#include "src/app/ULaunch.h"

#include "carbon/events/Events.h"
#include "resources/Resources.h"
#include "src/app/CRiduDORURApp.h"
#include "base/MacErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Turns command words into a tLaunchOptions, holds that record's switches down as keys, and builds
// the line shown when a start fails. The parser is run on a table of word lists and on an option
// that takes a value. The key test goes through GetKeys, so it sees what a key poll would see
// between HoldStartKeys and ReleaseStartKeys. The failure lines are compared whole, with a
// resource file open.
struct ArgumentsCase {
    std::vector<std::string> words;
    bool accepted;
    bool headless, server, noScan;
    std::vector<std::string> files;
};

TEST(LaunchTest, ArgumentsGiveSwitchesAndFiles) {
    // A lone "-" counts as a file, while "--" is dropped and makes every later word a file, so
    // "-y" passes there. Without it, "-s" is refused even after a file name.
    const ArgumentsCase cases[] = {
        {{}, true, false, false, false, {}},
        {{"--headless", "--no-scan"}, true, true, false, true, {}},
        {{"--server", "a.kvr", "b c.iso"}, true, false, true, false, {"a.kvr", "b c.iso"}},
        {{"-", "x"}, true, false, false, false, {"-", "x"}},
        {{"--", "--server", "-y"}, true, false, false, false, {"--server", "-y"}},
        {{"--verbose"}, false, false, false, false, {}},
        {{"a", "-s"}, false, false, false, false, {}},
    };
    for (const ArgumentsCase& c : cases) {
        std::string words;
        for (const std::string& word : c.words)
            words += word + " ";
        SCOPED_TRACE(words);
        // Fresh for each row, so no switch or file carries over from the row before.
        tLaunchOptions options;
        std::string error;
        ASSERT_EQ(ULaunch::ParseArguments(c.words, options, error), c.accepted);
        if (!c.accepted) {
            EXPECT_NE(error.find("unknown option"), std::string::npos);
            continue;
        }
        EXPECT_EQ(options.headless, c.headless);
        EXPECT_EQ(options.server, c.server);
        EXPECT_EQ(options.noScan, c.noScan);
        EXPECT_EQ(options.files, c.files);
    }
}

// A scripted run names its answers file; the option needs the file.
TEST(LaunchTest, AnswersTakeTheNextWordAsTheirFile) {
    tLaunchOptions options;
    std::string error;
    ASSERT_TRUE(ULaunch::ParseArguments({"--answers", "--odd name", "--headless", "a.kvr"}, options, error));
    EXPECT_EQ(options.answersFile, "--odd name");
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.files, std::vector<std::string>{"a.kvr"});
    // As the last word, the option has nothing to take, and the error must name it.
    EXPECT_FALSE(ULaunch::ParseArguments({"--headless", "--answers"}, options, error));
    EXPECT_NE(error.find("--answers"), std::string::npos);
}

// Bit code & 7 of byte code >> 3 holds the key: code 46 is bit 6 of byte 5. Reading bytes keeps
// this independent of the byte order of the map's wider elements.
bool KeyDown(UInt16 code) {
    KeyMap keys;
    GetKeys(keys);
    return (reinterpret_cast<const UInt8*>(keys)[code >> 3] >> (code & 7)) & 1;
}

TEST(LaunchTest, SwitchesHoldTheirKeysUntilStartUpHasReadThem) {
    tLaunchOptions options;
    options.server = true;
    options.noScan = true;
    ULaunch::HoldStartKeys(options);
    EXPECT_TRUE(KeyDown(CRiduDORURApp::kSKey));
    EXPECT_TRUE(KeyDown(CRiduDORURApp::kMKey));
    EXPECT_TRUE(KeyDown(CRiduDORURApp::kShiftKey));
    ULaunch::ReleaseStartKeys();
    // Held keys are state outside the options record, so each must be up again before other tests
    // poll the keyboard.
    for (UInt16 code : {CRiduDORURApp::kSKey, CRiduDORURApp::kMKey, CRiduDORURApp::kShiftKey})
        EXPECT_FALSE(KeyDown(code)) << code;
}

TEST(LaunchTest, TheFailureLineNamesTheCodeAndItsText) {
    short resources = -1;
    ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &resources), noErr);
    EXPECT_EQ(ULaunch::FailureLine(resNotFound, ""),
              "kavor: error -192: A resource that Kavor needs is missing. Please reinstall Kavor.");
    // A text passed in replaces the code's own; with neither, the line ends after the number,
    // without a colon.
    EXPECT_EQ(ULaunch::FailureLine(resNotFound, "no cursor"), "kavor: error -192: no cursor");
    EXPECT_EQ(ULaunch::FailureLine(-12345, ""), "kavor: error -12345") << "a code without a text";
    CloseResFile(resources);
}

} // namespace
