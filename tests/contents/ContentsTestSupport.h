// A files-and-folders content over a fixture folder of its own, with the
// pipeline's application, resources, preferences and image recorder.
#pragma once

#include "tests/pipeline/PipelineTestSupport.h"

#include "carbon/events/Events.h"

#include "src/builders/hfs/CHFSBuilder.h"
#include "src/contents/CDataFilesNFolders.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/Utf8.h"

#include <fstream>
#include <unistd.h>

namespace contentstest {

// Preferences whose file-system type a test chooses.
class TypedPrefs : public TestPrefs {
public:
    short GetDefaultFileSystemType() override { return fFileSystemType; }
    short fFileSystemType = 0;
};

// The image recorder, asked where the next session starts.
class SessionRecorder : public pipetest::ImageRecorder {
public:
    short GetNextWritableAddress(long* address, short) override {
        *address = fNextWritable;
        return fAddressError;
    }
    long fNextWritable = 0;
    short fAddressError = 0;
};

class ContentsTest : public pipetest::PipelineTest {
protected:
    void SetUp() override {
        pipetest::PipelineTest::SetUp();
        gPrefs = &fTypedPrefs;
        gRecorder = &fSessionRecorder;
        fSessionRecorder.fFree = 400000;
        char pattern[] = "/tmp/kavor-contents-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        char real[4096];
        ASSERT_NE(realpath(pattern, real), nullptr);
        fFolder = real;
    }
    void TearDown() override {
        KeyboardReleaseAllKeys();
        RunCommand("rm -rf '" + fFolder + "'");
        pipetest::PipelineTest::TearDown();
    }

    std::string Path(const std::string& name) const { return fFolder + "/" + name; }
    TFSSpec Spec(const std::string& name) const { return TFSSpec(Path(name).c_str()); }
    void MakeFolder(const std::string& name) const { ASSERT_EQ(mkdir(Path(name).c_str(), 0755), 0) << name; }
    void WriteFile(const std::string& name, const std::string& content) const {
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    // The folder "Tree" that the write tests put on a disc: nested folders,
    // an empty one, text and 300,000 random bytes.
    void MakeFixtureTree() const {
        MakeFolder("Tree");
        MakeFolder("Tree/Docs");
        MakeFolder("Tree/Docs/Empty");
        WriteFile("Tree/Docs/readme.txt", "hello\n");
        RunCommand("head -c 300000 /dev/urandom > '" + Path("Tree/random.bin") + "'");
        WriteFile("Tree/notes.text", std::string(5000, 'x'));
    }

    // The display names in a folder of the content's tree, 0 for the root.
    static std::vector<std::string> Names(CISOBuilder* builder, UInt32 folder = 0) {
        std::vector<std::string> names;
        for (long i = 1; i <= builder->GetNumSubnodes(folder); ++i) {
            TCFString name;
            EXPECT_EQ(builder->GetName(folder, i, name), noErr);
            names.push_back(Utf8(name));
        }
        return names;
    }

    TypedPrefs fTypedPrefs;
    SessionRecorder fSessionRecorder;
    std::string fFolder;
};

} // namespace contentstest
