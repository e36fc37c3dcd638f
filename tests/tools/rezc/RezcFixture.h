// Running rezc on sources written into a scratch folder, and reading back the
// resource file it makes.
#pragma once

#include "base/MacErrors.h"
#include "resources/ResourceForkCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

namespace rezctest {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode;
    std::string output;
};

// The shell leaves spaces, dollar signs and double quotes alone inside single quotes. The text
// must hold no single quote itself, since that would end the quoting.
inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The command's exit code and everything it printed.
inline ToolRun Shell(const std::string& command) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, "<could not start>"};
    std::string output;
    char buffer[4096];
    std::size_t n;
    // The pipe is drained before pclose waits, so a command with much to print cannot block on a
    // full pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = pclose(pipe);
    // pclose gives a wait status, not an exit code. A shell ended by a signal yields -1, which no
    // real exit code equals.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline std::vector<UInt8> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The result points into the model, so it can be used only while that model lives and its items
// stay unchanged.
inline const ResourceItem* Find(const ResourceForkModel& model, ResType type, SInt16 id) {
    for (const ResourceItem& item : model.items)
        if (item.type == type && item.id == id)
            return &item;
    return nullptr;
}

class RezcFixture : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kavor-rezc-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so the pattern has to be a
        // modifiable string.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
    }
    void TearDown() override { fs::remove_all(fFolder); }

    fs::path Source(const std::string& leaf, const std::string& text) {
        fs::path path = fFolder / leaf;
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // rezc reads it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    ToolRun Compile(const std::vector<fs::path>& sources, const std::string& extraArguments = "") {
        std::string command = Quoted(kavortest::BinaryDir() + "/tools/rezc/rezc") + " -o " + Quoted(Output().string());
        // Added without quotes, so that one string can carry an option and its value.
        if (!extraArguments.empty())
            command += " " + extraArguments;
        for (const fs::path& source : sources)
            command += " " + Quoted(source.string());
        return Shell(command);
    }
    // SetUp does not make the "out" folder, so a plain compile relies on rezc to make it.
    fs::path Output() const { return fFolder / "out" / "Test.rsrc"; }
    ResourceForkModel Compiled() {
        std::vector<UInt8> bytes = ReadBytes(Output());
        ResourceForkModel model;
        // EXPECT is used because ASSERT needs a function that returns void. A missing file arrives
        // here as zero bytes.
        EXPECT_EQ(ResourceForkCodec::Parse(bytes.data(), bytes.size(), model), noErr);
        return model;
    }
    // The body of one compiled resource; empty when there is none.
    std::vector<UInt8> CompiledBody(ResType type, SInt16 id) {
        ResourceForkModel model = Compiled();
        const ResourceItem* item = Find(model, type, id);
        return item ? item->data : std::vector<UInt8>();
    }

    fs::path fFolder;
};

} // namespace rezctest
