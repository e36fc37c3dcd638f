/*
 * Runs rezc as a separate program on small sources and compares the compiled bodies byte for byte
 * with their big-endian layouts. A source goes through Source and Compile to a resource file,
 * which Compiled parses and Find searches, so the exit code is checked before the file is read.
 * RezcMistakes feeds one faulty source per case and expects a message with file and line, and no
 * output. The BundleResources tests compile nothing: they read the bundle's resource file, which
 * must have been built beforehand, and follow ids from alerts to item lists and texts.
 */
#include "base/Endian.h"
#include "base/MacErrors.h"
#include "resources/ResourceForkCodec.h"
#include "tests/tools/rezc/RezcFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace {

using namespace rezctest;

class Rezc : public RezcFixture {};

// Takes ints because values such as 0xFF would be a narrowing error in a list of chars. It also
// lets characters and numbers stand side by side.
std::vector<UInt8> Bytes(std::initializer_list<int> values) {
    std::vector<UInt8> out;
    for (int v : values)
        out.push_back(UInt8(v));
    return out;
}

// A plain literal passed here ends at its first zero byte, so a body with zeros inside needs a
// string built with an explicit length.
std::vector<UInt8> Bytes(const std::string& text) { return std::vector<UInt8>(text.begin(), text.end()); }

TEST_F(Rezc, CompilesEveryKindIntoTheClassicLayout) {
    std::string text = R"(# every kind once
resource 'STR ' 301 "Generic" purgeable {
    "Caf\u00e9"
}
resource 'STR#' 131 {
    "one"
    ""
    "line\nbreak"
}
resource 'Estr' -43 protected preload { "Not found" }
resource 'ALRT' 251 {
    stages 0x5555
    bounds 40 40 158 -2
    items 251
}
resource 'DITL' 251 {
    button 88 330 108 400 "OK"
    disabled static 10 72 58 400 "^0"
    icon 1 2 3 4 -1
    user 5 6 7 8
    control 9 10 11 12 1025
}
resource 'Hexx' 7 { hex "00 01 fe" "FF" }
)";
    // e and a combining acute accent: composed to one character before conversion.
    text.replace(text.find("\\u00e9"), 6, "e\xcc\x81");
    fs::path source = Source("all.rez", text);

    ToolRun run = Compile({source});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ResourceForkModel model = Compiled();
    ASSERT_EQ(model.items.size(), 6u);

    const ResourceItem* str = Find(model, 'STR ', 301);
    ASSERT_NE(str, nullptr);
    EXPECT_EQ(str->data, Bytes({4, 'C', 'a', 'f', 0x8E}));
    EXPECT_EQ(str->name, "Generic");
    EXPECT_EQ(str->attributes, resPurgeable);

    // Count 3, then the three texts, each after its length: 3, 0 and octal 12, which is 10 for
    // "line", the break and "break". The \n of the source is stored as \r. The length 18 is needed
    // because the literal starts with a zero.
    EXPECT_EQ(Find(model, 'STR#', 131)->data, Bytes(std::string("\0\3\3one\0\12line\rbreak", 18)));
    EXPECT_EQ(Find(model, 'Estr', -43)->data, Bytes("\x09Not found"));
    EXPECT_EQ(Find(model, 'Estr', -43)->attributes, resProtected | resPreload);
    // The item list id comes before the stages, although the source gives them in the other order.
    // The last word, 0x300A, is written without any position in the source. The bound -2 is 0xFF,
    // 0xFE.
    EXPECT_EQ(Find(model, 'ALRT', 251)->data,
              Bytes({0, 40, 0, 40, 0, 158, 0xFF, 0xFE, 0, 251, 0x55, 0x55, 0x30, 0x0A}));
    // The count is stored less one. An item is four zero bytes, the bounds, the kind, a length and
    // the data. Disabled adds 0x80 to the kind, so a static text goes from 8 to 0x88. Icon and
    // control ids are two bytes of data: 1025 is 0x0401.
    EXPECT_EQ(Find(model, 'DITL', 251)->data,
              Bytes({0, 4,                                                          // five items
                     0, 0, 0, 0, 0, 88, 1, 74, 0, 108, 1, 144, 4, 2, 'O', 'K',      // button
                     0, 0, 0, 0, 0, 10, 0, 72, 0, 58, 1, 144, 0x88, 2, '^', '0',    // disabled static
                     0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 32, 2, 0xFF, 0xFF,         // icon -1
                     0, 0, 0, 0, 0, 5, 0, 6, 0, 7, 0, 8, 0, 0,                      // user item
                     0, 0, 0, 0, 0, 9, 0, 10, 0, 11, 0, 12, 7, 2, 0x04, 0x01}));    // control 1025
    // The two hex texts are joined. Spaces between digits and the case of letters make no
    // difference.
    EXPECT_EQ(Find(model, 'Hexx', 7)->data, Bytes({0, 1, 0xFE, 0xFF}));
}

TEST_F(Rezc, SenseTextsAndDriveLists) {
    std::string text = R"(
resource 'SCER' 128 {
    0xAD "Underrun"
    0x04 ""
}
resource 'SCEr' 228 {
    0x0C 0x09 "Lost"
}
resource 'KPl#' 128 {
    drive 2000 18 -1 0x0000FFFF "Any" "GENERIC*"
}
)";
    ToolRun run = Compile({Source("rec.rez", text)});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ResourceForkModel model = Compiled();
    // Entries follow each other without a count: code, length, text. An empty text is kept as a
    // zero length.
    EXPECT_EQ(Find(model, 'SCER', 128)->data,
              Bytes({0xAD, 8, 'U', 'n', 'd', 'e', 'r', 'r', 'u', 'n', 0x04, 0}));
    // This type begins with a word of 1 before its one entry, and the entry has two code bytes in
    // front of the text.
    EXPECT_EQ(Find(model, 'SCEr', 228)->data, Bytes({0, 1, 0x0C, 0x09, 4, 'L', 'o', 's', 't'}));

    const std::vector<UInt8>& drives = Find(model, 'KPl#', 128)->data;
    // Four bytes of count, then one record of 80: four longs make 16, and the two texts have 32
    // bytes each.
    ASSERT_EQ(drives.size(), 4u + 80u);
    std::vector<UInt8> expected =
        Bytes({0, 0, 0, 1, 0, 0, 0x07, 0xD0, 0, 0, 0, 18, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF});
    expected.push_back(3);
    for (char c : std::string("Any"))
        expected.push_back(UInt8(c));
    // The name's field is 32 bytes with its length byte, filled up with zeros. That leaves 31 for
    // characters, the limit tested among the mistakes.
    expected.resize(20 + 32, 0);
    expected.push_back(8);
    for (char c : std::string("GENERIC*"))
        expected.push_back(UInt8(c));
    // The second text has the same kind of field, which ends the body at 20 + 64 = 84 bytes.
    expected.resize(20 + 64, 0);
    EXPECT_EQ(drives, expected);
}

TEST_F(Rezc, TextsAreJoinedWithoutALengthAndStyleRunsInTheirRecords) {
    std::string text = R"(
resource 'TEXT' 998 {
    "Kavor\n"
    "Caf\u00e9"
}
resource 'styl' 998 {
    run 0 0 1 18
    run 6 3 0 12 color 65535 0 257
}
)";
    text.replace(text.find("\\u00e9"), 6, "e\xcc\x81");
    ToolRun run = Compile({Source("credits.rez", text)});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ResourceForkModel model = Compiled();
    // Two source texts become one run of characters with nothing between them. The \n is one byte,
    // so "Caf" starts at offset 6, where the second style run below begins.
    EXPECT_EQ(Find(model, 'TEXT', 998)->data, Bytes({'K', 'a', 'v', 'o', 'r', '\r', 'C', 'a', 'f', 0x8E}));
    // After the count come records of 20 bytes: start as a long, two zero words, font, style byte
    // with a filler, size and three colour words. A run without a colour gets zeros. In the second
    // one, 257 is 1, 1.
    EXPECT_EQ(Find(model, 'styl', 998)->data,
              Bytes({0, 2,                                                   // two runs
                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 18, 0, 0, 0, 0, 0, 0,  // system font, bold, 18
                     0, 0, 0, 6, 0, 0, 0, 0, 0, 3, 0, 0, 0, 12, 0xFF, 0xFF, 0, 0, 1, 1}));
}

TEST_F(Rezc, OddItemTextsArePaddedAndMacRomanIsUsed) {
    ToolRun run =
        Compile({Source("d.rez", "resource 'DITL' 1 { static 0 0 1 1 \"\xe2\x80\xa6\xe2\x80\x99s\" }\n")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // "…’s" is three Mac Roman bytes; one pad byte follows.
    EXPECT_EQ(Find(Compiled(), 'DITL', 1)->data,
              Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 8, 3, 0xC9, 0xD5, 's', 0}));
}

TEST_F(Rezc, WindowsControlsBordersAndIconsInTheirClassicLayouts) {
    std::string text = R"(
resource 'WIND' 128 {
    title "Disc"
    bounds 40 20 300 400
    proc 8
    visible
    refcon -1
}
resource 'WIND' 129 { proc 1088 bounds 0 0 10 10 goaway position 0x280A }
resource 'CNTL' 300 {
    bounds 0 0 16 100
    proc 386
    value 5 min 0 max 10
    visible
}
resource 'CNTL' 301 { bounds 0 0 20 120 proc 1009 min 200 max 40 }
resource 'dlgx' 300 { flags 1 }
resource 'tabP' 300 { 301 0 -1 }
resource 'PBrd' 128 {
    flags 15
    pen 2 3
    offset 1 2
    shadow 3 4
    rounding 5 6
    pattern 129
    margin -1 -2 1 2
}
resource 'PBrd' 129 { flags 32 }
resource 'SICN' 200 {
    icon
    "#..............#" "................" "................" "................"
    "................" "................" "................" "................"
    "................" "................" "................" "................"
    "................" "................" "................" "########........"
}
)";
    ToolRun run = Compile({Source("views.rez", text)});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ResourceForkModel model = Compiled();
    // No position is given, so a zero word ends the body. It follows the title directly at offset
    // 23: unlike in a 'DLOG', no pad byte makes it even.
    EXPECT_EQ(Find(model, 'WIND', 128)->data, Bytes({0, 40, 0, 20, 1, 44, 1, 144, 0, 8, 1, 0, 0, 0, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 4, 'D', 'i', 's', 'c', 0, 0}));
    // The missing title is one zero byte at offset 18, which leaves the position 0x280A at 19.
    // Proc 1088 is 4 * 256 + 64.
    EXPECT_EQ(Find(model, 'WIND', 129)->data,
              Bytes({0, 0, 0, 0, 0, 10, 0, 10, 4, 64, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x28, 0x0A}));
    // The maximum is stored ahead of the minimum, so 10 comes before 0. Proc 386 is 0x0182. The
    // last five bytes are a zero long and an empty title.
    EXPECT_EQ(Find(model, 'CNTL', 300)->data,
              Bytes({0, 0, 0, 0, 0, 16, 0, 100, 0, 5, 1, 0, 0, 10, 0, 0, 1, 0x82, 0, 0, 0, 0, 0}));
    // A pop-up: menu 200, title 40 wide.
    EXPECT_EQ(Find(model, 'CNTL', 301)->data,
              Bytes({0, 0, 0, 0, 0, 20, 0, 120, 0, 0, 0, 0, 0, 40, 0, 200, 0x03, 0xF1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Find(model, 'dlgx', 300)->data, Bytes({0, 0, 0, 0, 0, 1}));
    // This count is the plain number of entries, 3, not one less as in an item list. The 301 is 1,
    // 45.
    EXPECT_EQ(Find(model, 'tabP', 300)->data, Bytes({0, 3, 1, 45, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(Find(model, 'PBrd', 128)->data, Bytes({0, 0, 0, 15, 0, 2, 0, 3, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5,
                                                     0, 6, 0, 129, 0xFF, 0xFF, 0xFF, 0xFE, 0, 1, 0, 2}));
    // Flags alone still give the full 30 bytes. The pen defaults to 1 by 1, and the other fields
    // are zero.
    EXPECT_EQ(Find(model, 'PBrd', 129)->data,
              Bytes({0, 0, 0, 32, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<UInt8>& icon = Find(model, 'SICN', 200)->data;
    // Sixteen rows of sixteen pixels, two bytes to a row.
    ASSERT_EQ(icon.size(), 32u);
    // The leftmost pixel is the highest bit. In the first row the two end pixels give 0x80 and
    // 0x01; the last row, half set, fills bytes 30 and 31 with 0xFF and 0.
    EXPECT_EQ(icon[0], 0x80);
    EXPECT_EQ(icon[1], 0x01);
    EXPECT_EQ(icon[30], 0xFF);
    EXPECT_EQ(icon[31], 0x00);
}

struct Mistake {
    const char* what;
    const char* source;
    int line;
    const char* message; // a part of the message
};

// A Mistake keeps just a pointer, so this string has to outlive the cases, which a temporary would
// not. With 256 characters it is one longer than a length byte can tell.
const std::string kLongString = "resource 'STR ' 1 {\n\"" + std::string(256, 'a') + "\" }\n";

class RezcMistakes : public Rezc, public testing::WithParamInterface<Mistake> {};

TEST_P(RezcMistakes, NameFileAndLineAndWriteNothing) {
    const Mistake& m = GetParam();
    fs::path source = Source("bad.rez", m.source);
    ToolRun run = Compile({source});
    EXPECT_NE(run.exitCode, 0);
    // The message has to name the source by the same full path that was passed on the command
    // line.
    std::string where = source.string() + ":" + std::to_string(m.line) + ": error: ";
    EXPECT_NE(run.output.find(where), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(m.message), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(Output()));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RezcMistakes,
    testing::Values(
        Mistake{"missing brace", "resource 'STR ' 1 {\n  \"a\"\n\nresource 'STR ' 2 { \"b\" }\n", 4,
                "expected '}'"},
        Mistake{"unterminated text", "\n\nresource 'STR ' 1 { \"abc\n}\n", 3, "unterminated text"},
        Mistake{"unknown escape", "resource 'STR ' 1 {\n \"a\\qb\" }\n", 2, "unknown escape"},
        Mistake{"id out of range", "resource 'STR ' 40000 { \"a\" }\n", 1, "out of range"},
        Mistake{"unmappable character", "# arrows\nresource 'STR ' 1 {\n  \"a \xe2\x86\x92 b\"\n}\n", 3,
                "U+2192"},
        Mistake{"invalid UTF-8", "resource 'STR ' 1 { \"\xff\" }\n", 1, "not valid UTF-8"},
        Mistake{"string too long", kLongString.c_str(), 2, "at most 255"},
        Mistake{"type not four characters", "resource 'STR' 1 { \"a\" }\n", 1, "not four characters"},
        Mistake{"unknown attribute", "resource 'STR ' 1 shiny { \"a\" }\n", 1, "unknown attribute 'shiny'"},
        Mistake{"unknown item kind", "resource 'DITL' 1 {\n button 0 0 1 1 \"OK\"\n slider 0 0 1 1\n}\n", 3,
                "unknown item kind 'slider'"},
        Mistake{"alert without stages", "resource 'ALRT' 1 {\n bounds 0 0 1 1\n items 1\n}\n", 4,
                "no 'stages'"},
        Mistake{"alert field twice", "resource 'ALRT' 1 {\n items 1\n items 2\n}\n", 3, "given twice"},
        Mistake{"odd hex digits", "resource 'Hexx' 1 {\n hex \"abc\"\n}\n", 2, "odd number of hex digits"},
        Mistake{"other type without hex", "resource 'Hexx' 1 { \"abc\" }\n", 1, "hex form"},
        Mistake{"stray word", "resource 'STR ' 1 { \"a\" }\nresurce 'STR ' 2 { \"b\" }\n", 2,
                "expected 'resource'"},
        Mistake{"empty item list", "resource 'DITL' 1 {\n}\n", 2, "at least one item"},
        Mistake{"drive name too long",
                "resource 'KPl#' 1 {\n drive 1 18 0 0 \"12345678901234567890123456789012\" \"X\"\n}\n", 2,
                "at most 31"},
        Mistake{"drive without its word", "resource 'KPl#' 1 {\n 1 18 0 0 \"a\" \"b\"\n}\n", 2,
                "the word drive"},
        Mistake{"sense code out of range", "resource 'SCEr' 1 {\n 0x04 256 \"a\"\n}\n", 2, "out of range"},
        Mistake{"window without proc", "resource 'WIND' 1 {\n bounds 0 0 1 1\n}\n", 3, "no 'proc'"},
        Mistake{"window field twice", "resource 'WIND' 1 {\n proc 0\n visible\n visible\n}\n", 4,
                "given twice"},
        Mistake{"unknown control field", "resource 'CNTL' 1 {\n proc 0\n colour 3\n}\n", 3,
                "unknown control field 'colour'"},
        Mistake{"control minimum above maximum", "resource 'CNTL' 1 {\n proc 0 bounds 0 0 1 1 min 5 max 1\n}\n",
                3, "minimum is above its maximum"},
        Mistake{"dialog extras without flags", "resource 'dlgx' 1 {\n}\n", 2, "no 'flags'"},
        Mistake{"dialog extras with another field", "resource 'dlgx' 1 {\n theme 1\n}\n", 2, "only flags"},
        Mistake{"border without flags", "resource 'PBrd' 1 {\n pen 1 1\n}\n", 3, "no 'flags'"},
        Mistake{"pattern row too short", "resource 'PAT ' 1 {\n \"#.#.#.#.\"\n \"#.#\"\n}\n", 3,
                "8 pixels, not 3"},
        Mistake{"pattern short of rows", "resource 'PAT ' 1 {\n \"########\"\n}\n", 3, "row 2 is missing"},
        Mistake{"pattern pixel neither set nor clear", "resource 'PAT ' 1 {\n \"#.#.#.#x\"\n}\n", 2,
                "'x' is not a pixel"},
        Mistake{"icon without its word", "resource 'SICN' 1 {\n \"#\"\n}\n", 2, "the word icon"},
        Mistake{"palette channel out of range", "resource 'pltt' 1 {\n color 0 0 65536\n}\n", 2,
                "out of range"},
        Mistake{"colour pattern without colours", "resource 'ppat' 1 {\n \"ab\"\n}\n", 2, "begins with its colours"},
        Mistake{"colour pattern colour twice",
                "resource 'ppat' 1 {\n color \"a\" 0 0 0\n color \"a\" 1 1 1\n \"a\"\n}\n", 3, "given twice"},
        Mistake{"colour pattern rows uneven",
                "resource 'ppat' 1 {\n color \"a\" 0 0 0\n \"aa\"\n \"a\"\n}\n", 4, "as many pixels"},
        Mistake{"colour pattern unknown colour",
                "resource 'ppat' 1 {\n color \"a\" 0 0 0\n \"ab\"\n}\n", 3, "'b' names no colour"},
        Mistake{"colour pattern without rows", "resource 'ppat' 1 {\n color \"a\" 0 0 0\n}\n", 3,
                "at least one row"},
        Mistake{"style runs falling", "resource 'styl' 1 {\n run 4 0 0 12\n run 4 0 0 12\n}\n", 3,
                "must rise"},
        Mistake{"style run without its word", "resource 'styl' 1 {\n 0 0 0 12\n}\n", 2, "the word run"},
        Mistake{"stray character", "resource 'STR ' 1 { \"a\" } ;\n", 1, "unexpected character ';'"}),
    [](const testing::TestParamInfo<Mistake>& info) {
        // The same rule for test names as in any parameterized suite: "invalid UTF-8" becomes
        // invalid_UTF_8, and the results must differ from each other.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(Rezc, AResourceDefinedTwiceNamesBothPlaces) {
    fs::path first = Source("first.rez", "\nresource 'STR#' 131 { \"a\" }\n");
    fs::path second =
        Source("second.rez", "resource 'STR ' 131 { \"b\" }\n\n\nresource 'STR#' 131 { \"c\" }\n");
    ToolRun run = Compile({first, second});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find(second.string() + ":4: error: 'STR#' 131 is already defined at " +
                              first.string() + ":2"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(Output()));
}

TEST_F(Rezc, MissingSourceAndBadArguments) {
    ToolRun missing = Compile({fFolder / "none.rez"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("none.rez: error: cannot be read"), std::string::npos) << missing.output;
    // Compile passes -o and an output path in any case, so the run without arguments goes through
    // Shell directly.
    EXPECT_EQ(Shell(Quoted(kavortest::BinaryDir() + "/tools/rezc/rezc")).exitCode, 2);
}

// The run's process id is known before rezc starts, so a link can wait under
// any name derived from it.
TEST_F(Rezc, ALinkPlantedInTheOutputFolderIsNeverFollowed) {
    fs::path source = Source("one.rez", "resource 'STR ' 128 { \"fresh\" }\n");
    // The link must be in place before rezc runs, so the folder cannot be left for rezc to make.
    fs::create_directories(Output().parent_path());
    fs::path victim = Source("victim", "keep me");
    std::string output = Output().string(), sourcePath = source.string();
    // The child waits on this pipe until the link is planted. exec keeps the process id, so the id
    // returned by fork is also the one rezc will have.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte;
        // While the child held the writing end itself, its read would not see the end of the pipe
        // if the parent stopped early.
        close(go[1]);
        if (read(go[0], &byte, 1) == 1)
            execl((kavortest::BinaryDir() + "/tools/rezc/rezc").c_str(), "rezc", "-o", output.c_str(), sourcePath.c_str(), static_cast<char*>(nullptr));
        // Reached when no byte came or exec failed. _exit leaves out the exit handlers and the
        // buffered output copied from the test process. The code 127 then fails the check for 0
        // below.
        _exit(127);
    }
    close(go[0]);
    fs::path planted = output + ".tmp" + std::to_string(child);
    fs::create_symlink(victim, planted);
    // This byte lets the child go on, so it must come after the link is made.
    EXPECT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(ReadBytes(victim), Bytes("keep me"));
    // symlink_status looks at the entry itself. With status, a link left in place of the output
    // would count as the file it points to.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Output())));
    ResourceForkModel model = Compiled();
    const ResourceItem* item = Find(model, 'STR ', 128);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data, Bytes({5, 'f', 'r', 'e', 's', 'h'}));
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(Output().parent_path()))
        left.push_back(entry.path().filename().string());
    // The order of a directory listing is unspecified. Sorted, the output comes first, because its
    // name is the beginning of the link's name.
    std::sort(left.begin(), left.end());
    // Just the output and the planted link may remain: rezc has to clean up its own temporary file
    // and leave the link where it was.
    EXPECT_EQ(left, (std::vector<std::string>{Output().filename().string(), planted.filename().string()}));
    // A new empty file shows what the current umask allows. An output that kept the tighter
    // permissions of a private temporary file would differ from it.
    fs::path plain = Source("plain", "");
    EXPECT_EQ(fs::status(Output()).permissions(), fs::status(plain).permissions())
        << "the output has the permissions of any new file";
}

// ---- the bundle's own resource file ----

const fs::path kBundleFile = fs::path(kavortest::BinaryDir()) / "bundle" / "Resources" / "Kavor.rsrc";

ResourceForkModel BundleResources() {
    std::vector<UInt8> bytes = ReadBytes(kBundleFile);
    ResourceForkModel model;
    EXPECT_EQ(ResourceForkCodec::Parse(bytes.data(), bytes.size(), model), noErr);
    return model;
}

TEST(BundleResources, AnIndependentReaderFindsTheErrorAlert) {
    // Reads the fork without ResourceForkCodec, so a mistake in the codec cannot hide itself. The
    // type and resource counts are stored less one, hence the + 1 in both loops, and the low 24
    // bits of a reference give the data offset. The script uses double quotes throughout, because
    // Quoted wraps it in single ones.
    std::string script = R"(
import struct, sys
fork = open(sys.argv[1], "rb").read()
data_off, map_off, data_len, map_len = struct.unpack(">IIII", fork[:16])
m = fork[map_off:map_off + map_len]
tl = struct.unpack(">H", m[24:26])[0]
for t in range(struct.unpack(">H", m[tl:tl + 2])[0] + 1):
    code, n, refs = struct.unpack(">4sHH", m[tl + 2 + 8 * t:tl + 10 + 8 * t])
    for r in range(n + 1):
        rid, _, word = struct.unpack(">hHI", m[tl + refs + 12 * r:tl + refs + 12 * r + 8])
        if code == b"ALRT" and rid == 251:
            at = data_off + (word & 0xFFFFFF)
            size = struct.unpack(">I", fork[at:at + 4])[0]
            body = fork[at + 4:at + 4 + size]
            print("ALRT 251 items", struct.unpack(">h", body[8:10])[0])
)";
    ToolRun run = Shell("python3 -c " + Quoted(script) + " " + Quoted(kBundleFile.string()));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The whole output is compared, so the alert must be found exactly once and python3 must print
    // nothing else, not even a warning.
    EXPECT_EQ(run.output, "ALRT 251 items 251\n");
}

// A missing alert ends the program (there is nothing to tell the user with),
// so every alert the program presents must be in the bundle with its items.
TEST(BundleResources, EveryAlertTheProgramPresentsIsThere) {
    ResourceForkModel model = BundleResources();
    for (SInt16 id : {251, 252, 511, 518, 520, 523, 529, 531, 622, 629}) {
        const ResourceItem* alert = Find(model, 'ALRT', id);
        ASSERT_NE(alert, nullptr) << id;
        // Bytes 8 and 9, after the four words of bounds, hold the item list id read next.
        ASSERT_GE(alert->data.size(), 10u) << id;
        EXPECT_NE(Find(model, 'DITL', SInt16(ReadBE16(&alert->data[8]))), nullptr) << id;
    }
}

// The texts of a 'STR#' list.
std::vector<std::string> Items(const ResourceItem& list) {
    std::vector<std::string> items;
    // Skips the count word. From here on, this is the offset of a length byte.
    std::size_t at = 2;
    for (int i = 0; i < ReadBE16(list.data.data()); ++i) {
        // With the bytes 0, 3, 3, o, n, e, 0 the first length is at 2 and gives "one"; the next is
        // at 6 and gives an empty text, which is kept. The lengths are followed as they stand, so
        // the list has to be complete.
        items.emplace_back(list.data.begin() + long(at) + 1,
                           list.data.begin() + long(at) + 1 + list.data[at]);
        at += 1 + list.data[at];
    }
    return items;
}

TEST(BundleResources, ErrorAlertsShowTheTextAndTheCode) {
    ResourceForkModel model = BundleResources();
    for (SInt16 id : {251, 252}) {
        const ResourceItem* alert = Find(model, 'ALRT', id);
        ASSERT_NE(alert, nullptr) << id;
        // Two bytes more than the item list id needs, because the stages word at offset 10 is read
        // as well.
        ASSERT_GE(alert->data.size(), 12u);
        SInt16 listID = SInt16(ReadBE16(&alert->data[8]));
        // Only the lowest four bits matter here, one stage of the alert. A word such as 0x5555
        // passes, since 5 & 8 is 0.
        EXPECT_FALSE(ReadBE16(&alert->data[10]) & 8) << "item 1 is the default button";
        const ResourceItem* list = Find(model, 'DITL', listID);
        ASSERT_NE(list, nullptr) << id;
        // Walk the items: item 1 is a button, and the static texts hold ^0 and ^1.
        std::string texts;
        std::size_t at = 2;
        // The count is stored less one, so the loop includes it. A stored 4 means five items.
        for (int i = 0; i <= ReadBE16(list->data.data()); ++i) {
            // Takes off the disabled bit, so that a disabled static text, 0x88, still counts as
            // kind 8. The kind follows four reserved bytes and eight of bounds.
            UInt8 kind = list->data[at + 12] & 0x7F;
            std::size_t length = list->data[at + 13];
            std::string data(list->data.begin() + long(at) + 14, list->data.begin() + long(at + 14 + length));
            if (i == 0) {
                EXPECT_EQ(kind, 4) << "item 1 is a button";
            }
            // The bar keeps neighbouring texts apart: a text ending in ^ and one beginning with 0
            // would otherwise look like ^0.
            if (kind == 8)
                texts += data + "|";
            // Data of odd length has a pad byte that the length leaves out. Three bytes of text
            // make an item of 14 + 3 + 1 = 18.
            at += 14 + length + (length & 1);
        }
        // Ending exactly at the end shows that the count, the lengths and the pad bytes agree with
        // each other.
        EXPECT_EQ(at, list->data.size());
        EXPECT_NE(texts.find("^0"), std::string::npos) << texts;
        EXPECT_NE(texts.find("^1"), std::string::npos) << texts;
    }
}

TEST(BundleResources, MessagesAndErrorTextsAreThere) {
    ResourceForkModel model = BundleResources();
    ASSERT_NE(Find(model, 'STR ', 301), nullptr);
    // More than the length byte alone, so the text is not empty.
    EXPECT_GT(Find(model, 'STR ', 301)->data.size(), 1u);
    ASSERT_NE(Find(model, 'STR#', 131), nullptr);
    EXPECT_GE(Items(*Find(model, 'STR#', 131)).size(), 10u);
    ASSERT_NE(Find(model, 'STR#', 1027), nullptr);
    EXPECT_GE(Items(*Find(model, 'STR#', 1027)).size(), 5u);
    // The resource id is the error code itself, which is why these ids are negative.
    for (SInt16 code : {-34, -35, -36, -37, -39, -43, -44, -46, -47, -48, -49, -50, -51, -54, -61, -108, -120,
                        -192, -1708}) {
        const ResourceItem* text = Find(model, 'Estr', code);
        ASSERT_NE(text, nullptr) << code;
        // The length byte and at least ten characters, which rules out an empty or token text.
        EXPECT_GT(text->data.size(), 10u) << code;
        // The length byte and its text must fill the resource, with no pad or other bytes behind
        // them.
        EXPECT_EQ(text->data.size(), std::size_t(text->data[0]) + 1) << code;
    }
}

} // namespace
