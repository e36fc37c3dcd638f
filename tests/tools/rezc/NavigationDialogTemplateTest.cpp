// The dialog templates ('DLOG') of rezc, read back by the Dialog Manager's
// layout: item list id at offset 18, the title after it.
#include "base/MacErrors.h"
#include "resources/ResourceForkCodec.h"
#include "tests/tools/rezc/RezcFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace rezctest;

class RezcDialogTemplate : public RezcFixture {
protected:
    // rezc's exit code; its messages in fOutput.
    int Compile(const std::string& text) {
        // This Compile hides the fixture's, so the base call has to be qualified. Each call
        // overwrites d.rez in the test's own folder.
        ToolRun run = RezcFixture::Compile({Source("d.rez", text)});
        fOutput = run.output;
        return run.exitCode;
    }
    std::vector<UInt8> Body(SInt16 id) { return CompiledBody('DLOG', id); }

    std::string fOutput;
};

using Bytes = std::vector<UInt8>;

TEST_F(RezcDialogTemplate, FieldsInTheClassicLayoutWithThePositionWordAligned) {
    ASSERT_EQ(Compile(R"(
resource 'DLOG' 3010 { items 3010 bounds 0 0 30 400 proc 0 }
resource 'DLOG' 200 {
    bounds 40 20 300 400
    proc 5
    visible goaway
    refcon -1
    items 201
    title "Ab"
    position 0x300A
}
)"),
              0)
        << fOutput;
    // Leaving out the position still writes a zero word for it. The empty title is one length byte
    // at offset 20, and a pad byte at 21 brings the position to 22. Item list 3010 is 0x0BC2.
    EXPECT_EQ(Body(3010), Bytes({0, 0, 0, 0, 0, 30, 1, 144, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B, 0xC2, 0, 0, 0, 0}));
    // The title "Ab" fills offsets 20 to 22, so a pad byte at 23 puts the position word 0x300A at
    // 24.
    EXPECT_EQ(Body(200), Bytes({0, 40, 0, 20, 1, 44, 1, 144, 0, 5, 1, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 201, 2,
                                'A', 'b', 0, 0x30, 0x0A}));
}

TEST_F(RezcDialogTemplate, ADialogWithoutItsItemListStopsTheBuild) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"resource 'DLOG' 1 { bounds 0 0 1 1 proc 0 }", "items"},
        {"resource 'DLOG' 1 { bounds 0 0 1 1 proc 0 items 1 items 2 }", "twice"},
        {"resource 'DLOG' 1 { bounds 0 0 1 1 proc 0 items 1 colour 3 }", "colour"},
    };
    // EXPECT lets the loop go on after a failure, so the source is printed to tell which case went
    // wrong.
    for (const Case& c : cases) {
        EXPECT_NE(Compile(c.source), 0) << c.source;
        EXPECT_NE(fOutput.find(c.message), std::string::npos) << fOutput;
        EXPECT_FALSE(fs::exists(fFolder / "out.rsrc")) << c.source;
    }
}

} // namespace
