// One folder of small media files made once for a test suite by the outside
// makers (ffmpeg, sox, ImageMagick, dvdauthor, vcdimager), and ffprobe's
// reading of them: the files the media descriptions are checked against.
#pragma once

#include "tests/support/ScratchFolderTest.h"

#include <map>
#include <string>
#include <vector>

class MediaFileTable {
public:
    MediaFileTable() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kavor-media-XXXXXX";
        if (mkdtemp(pattern.data())) fRoot = pattern;
    }
    ~MediaFileTable() {
        if (!fRoot.empty()) RunCommand("chmod -R u+rwx '" + fRoot + "' && rm -rf '" + fRoot + "'");
    }
    MediaFileTable(const MediaFileTable&) = delete;
    MediaFileTable& operator=(const MediaFileTable&) = delete;

    std::string Path(const std::string& name) const { return fRoot + "/" + name; }

    // Runs a maker in the folder; false (with its output kept) when it fails.
    bool Make(const std::string& command) {
        int status = -1;
        std::string out = RunCommand("cd '" + fRoot + "' && timeout 120 " + command + " 2>&1", &status);
        if (status != 0) fErrors += command + "\n" + out + "\n";
        return status == 0;
    }
    const std::string& Errors() const { return fErrors; }

    // ffprobe's key=value lines of the file's format and streams: "format.KEY",
    // "stream<N>.KEY", and "video.KEY" and "audio.KEY" for the first stream of
    // each kind.
    std::map<std::string, std::string> Probe(const std::string& name) const {
        std::map<std::string, std::string> fields;
        std::string out = RunCommand("timeout 60 ffprobe -v error -show_format -show_streams '" + Path(name) + "'");
        std::istringstream lines(out);
        std::string line, section;
        int stream = -1;
        while (std::getline(lines, line)) {
            if (line == "[STREAM]") section = "stream" + std::to_string(++stream) + ".";
            else if (line == "[FORMAT]") section = "format.";
            auto eq = line.find('=');
            if (eq != std::string::npos) fields[section + line.substr(0, eq)] = line.substr(eq + 1);
        }
        for (int i = stream; i >= 0; --i) {
            const std::string prefix = "stream" + std::to_string(i) + ".";
            const std::string kind = fields[prefix + "codec_type"];
            if (kind != "video" && kind != "audio") continue;
            for (auto it = fields.lower_bound(prefix); it != fields.end() && it->first.rfind(prefix, 0) == 0; ++it)
                fields[kind + "." + it->first.substr(prefix.size())] = it->second;
        }
        return fields;
    }

    // The video frames ffprobe decodes in the file.
    long CountFrames(const std::string& name) const {
        return std::atol(RunCommand("timeout 60 ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=nb_read_frames -of csv=p=0 '" + Path(name) + "'").c_str());
    }

private:
    std::string fRoot;
    std::string fErrors;
};

// A test suite whose media files are made once, by its own SetUpTestSuite,
// and go with the suite; no case runs on the files when a maker failed.
template <class Suite>
class MediaFileSuite : public ::testing::Test {
protected:
    static void TearDownTestSuite() {
        delete sFiles;
        sFiles = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(sFiles->Errors().empty()) << sFiles->Errors(); }

    static inline MediaFileTable* sFiles = nullptr;
};
