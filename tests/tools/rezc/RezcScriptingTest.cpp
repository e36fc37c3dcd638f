// The scripting dictionary ('aete') and version ('vers') bodies of rezc.
#include "base/MacErrors.h"
#include "resources/ResourceForkCodec.h"
#include "tests/tools/rezc/RezcFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace rezctest;
using ToolResult = ToolRun;

class RezcScripting : public RezcFixture {
protected:
    // Compiles one source; the resource's bytes, or none when rezc failed.
    ToolResult Compile(const std::string& text, const std::string& extraArguments = "") {
        return RezcFixture::Compile({Source("s.rez", text)}, extraArguments);
    }
    // Unlike CompiledBody, this reports a missing resource as a failure, so it cannot pass for an
    // empty body. The bytes are copied out because the model ends with the call.
    std::vector<UInt8> Body(ResType type, SInt16 id) {
        ResourceForkModel model = Compiled();
        if (const ResourceItem* item = Find(model, type, id)) return item->data;
        ADD_FAILURE() << "no such resource";
        return {};
    }
};

// Bytes written as a mix of numbers and texts, as the layout reads best.
class Expected {
public:
    // Appends in order and returns the object, so a chain of calls reads in the order of the
    // bytes. Taking ints lets numbers and characters mix in one list.
    Expected& B(std::initializer_list<int> bytes) {
        for (int b : bytes)
            fBytes.push_back(UInt8(b));
        return *this;
    }
    // High byte first: 0x4000 becomes 0x40, 0.
    Expected& W(int word) { return B({(word >> 8) & 0xFF, word & 0xFF}); }
    // An array of five chars is a four-letter literal with its end mark, so a code of another
    // length does not compile.
    Expected& C(const char (&code)[5]) { return B({code[0], code[1], code[2], code[3]}); }
    Expected& P(const std::string& text) {
        fBytes.push_back(UInt8(text.size()));
        fBytes.insert(fBytes.end(), text.begin(), text.end());
        return *this;
    }
    // A text followed by its pad byte where the next field would be odd.
    Expected& PA(const std::string& text) {
        P(text);
        // The parity is that of all bytes so far, not of this text. In the dictionary below 8
        // bytes come first, "Required" brings them to 17 and "The four events" to 33, so one pad
        // byte makes 34. A text written with P just before is therefore not padded by itself.
        if (fBytes.size() % 2) fBytes.push_back(0);
        return *this;
    }
    std::vector<UInt8> fBytes;
};

TEST_F(RezcScripting, DictionaryInItsClassicLayoutWithWordAlignedFields) {
    ToolResult run = Compile(R"(resource 'aete' 0 {
    version 1 0  language 0  script 0
    suite "Required" "The four events" 'reqd' level 1 version 1
        event "open" "Open the files" 'aevt' 'odoc'
            direct 'alis' "what to open" list
        class "application" 'capp' "The program"
            property "frontmost" 'pisf' 'bool' "in front"
            property "name" 'pnam' 'itxt' "its name" readwrite
            element 'cwin' 'indx' 'name'
        event "quit" "Quit" 'aevt' 'quit'
            param "saving" 'savo' 'savo' "whether to save" optional enumerated
        enumeration 'savo'
            enumerator "yes" 'yes ' "Save"
        comparison "starts with" 'bgwt' "begins with"
}
)");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Expected e;
    // The last of these words counts the suites.
    e.B({1, 0}).W(0).W(0).W(1);
    e.P("Required").PA("The four events").C("reqd").W(1).W(1);
    // In the source "quit" comes after a class, yet both events are counted and written together,
    // ahead of the classes.
    e.W(2);                                                           // events
    e.P("open").PA("Open the files").C("aevt").C("odoc");
    // A reply that is not given still takes its place, as type 'null', an empty text and zero
    // flags. The empty text is two bytes here, its length and a pad.
    e.C("null").PA("").W(0);                                          // no reply
    e.C("alis").PA("what to open").W(0x4000);                         // a list
    e.W(0);
    e.P("quit").PA("Quit").C("aevt").C("quit");
    // The reply and then the direct parameter, both left out in the source.
    e.C("null").PA("").W(0).C("null").PA("").W(0);
    // The words optional and enumerated share one flags word, together 0xA000.
    e.W(1).PA("saving").C("savo").C("savo").PA("whether to save").W(0xA000);
    e.W(1);                                                           // classes
    e.PA("application").C("capp").PA("The program");
    e.W(2).PA("frontmost").C("pisf").C("bool").PA("in front").W(0);
    e.PA("name").C("pnam").C("itxt").PA("its name").W(0x1000);
    // The element's own count of key forms stands between its type and the forms.
    e.W(1).C("cwin").W(2).C("indx").C("name");
    // Comparisons are written before enumerations, although the source has them the other way
    // round.
    e.W(1).PA("starts with").C("bgwt").PA("begins with");
    e.W(1).C("savo").W(1).PA("yes").C("yes ").PA("Save");
    EXPECT_EQ(Body('aete', 0), e.fBytes);
}

TEST_F(RezcScripting, VersionFromTheTextOrFromTheBuild) {
    ToolResult run = Compile(R"(resource 'vers' 1 { version "2.1.3" stage beta release 4 region 3 long "2.1.3, a test" }
resource 'vers' 2 { version program }
)",
                      "--program-version 12.5");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Minor and patch numbers share one byte as two hex digits, so .1.3 is 0x13. The stage beta is
    // 0x60, and release 4 follows it.
    EXPECT_EQ(Body('vers', 1), Expected().B({0x02, 0x13, 0x60, 4}).W(3).P("2.1.3").P("2.1.3, a test").fBytes);
    // The major number is stored by its decimal digits, 12 as 0x12. Without a stage the byte is
    // 0x80, release and region are 0, and the long text repeats the short one. The minor number
    // has a single digit, which is why "1.10" is among the mistakes below.
    EXPECT_EQ(Body('vers', 2), Expected().B({0x12, 0x50, 0x80, 0}).W(0).P("12.5").P("12.5").fBytes);
}

struct Mistake {
    const char* what;
    const char* source;
    const char* message;
};

class RezcScriptingMistakes : public RezcScripting, public testing::WithParamInterface<Mistake> {};

TEST_P(RezcScriptingMistakes, AreReportedAndNothingIsWritten) {
    ToolResult run = Compile(GetParam().source);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(Output()));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RezcScriptingMistakes,
    testing::Values(
        Mistake{"property before any class",
                "resource 'aete' 0 {\n suite \"a\" \"b\" 'reqd'\n property \"n\" 'pnam' 'itxt' \"\"\n}\n",
                ":3: error: this line belongs to a class"},
        Mistake{"line before any suite", "resource 'aete' 0 {\n class \"a\" 'capp' \"b\"\n}\n",
                ":2: error: unknown dictionary line 'class'"},
        Mistake{"element without forms",
                "resource 'aete' 0 {\n suite \"a\" \"b\" 'reqd'\n class \"a\" 'capp' \"\"\n element 'cwin'\n}\n",
                ":4: error: an element needs at least one key form"},
        Mistake{"version not a version", "resource 'vers' 1 { version \"one\" }\n", "is not a version"},
        Mistake{"minor version above 9", "resource 'vers' 1 { version \"1.10\" }\n", "is not a version"},
        Mistake{"program version not given", "resource 'vers' 1 { version program }\n", "no program version"},
        Mistake{"version missing", "resource 'vers' 1 { stage alpha }\n", "has no 'version'"}),
    [](const testing::TestParamInfo<Mistake>& info) {
        // Test names may hold letters, digits and underscores, so "minor version above 9" becomes
        // minor_version_above_9. Two cases must not end up with the same name. The cast is there
        // because isalnum is undefined for negative chars.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
