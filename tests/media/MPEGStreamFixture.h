// A scratch folder in which ffmpeg makes short MPEG test streams and ffprobe
// reads streams back: the outside maker and reader of the MPEG tests.
#pragma once

#include "tests/support/ScratchFolderTest.h"

#include <map>
#include <string>
#include <vector>

class MPEGStreamFixture : public ScratchFolderTest {
protected:
    MPEGStreamFixture() : ScratchFolderTest("kavor-mpeg") {}

    // The elementary streams of one second of moving picture and tone.
    struct StreamSet {
        std::string video, audio;
    };

    // NTSC MPEG-1 video at 352x240 with MPEG audio (a Video CD's streams).
    StreamSet MakeVideoCDStreams(double seconds = 1) {
        StreamSet set{Path("vcd.m1v"), Path("vcd.mp2")};
        Run("timeout 120 ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=352x240:rate=30000/1001:duration=" +
            Seconds(seconds) + " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + Seconds(seconds) +
            " -map 0:v -c:v mpeg1video -b:v 1150k -minrate 1150k -maxrate 1150k -bufsize 327680 -aspect 4:3"
            " -f mpeg1video '" + set.video + "' -map 1:a -c:a mp2 -b:a 224k -ac 2 -f mp2 '" + set.audio + "'");
        return set;
    }

    // PAL MPEG-2 video at 720x576, 16:9, with AC-3 audio (a DVD's streams).
    StreamSet MakeDVDStreams(double seconds = 1) {
        StreamSet set{Path("dvd.m2v"), Path("dvd.ac3")};
        Run("timeout 120 ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25:duration=" +
            Seconds(seconds) + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + Seconds(seconds) +
            " -map 0:v -c:v mpeg2video -b:v 5000k -maxrate 8000k -bufsize 1835008 -aspect 16:9 -g 12"
            " -f mpeg2video '" + set.video + "' -map 1:a -c:a ac3 -b:a 448k -ac 2 -f ac3 '" + set.audio + "'");
        return set;
    }

    std::vector<unsigned char> ReadBytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // ffprobe's key=value lines of one section kind ("stream", "packet"), one map per section.
    std::vector<std::map<std::string, std::string>> Probe(const std::string& path, const std::string& what) {
        std::string out = Run("timeout 120 ffprobe -v error -show_" + what + "s '" + path + "'");
        std::vector<std::map<std::string, std::string>> sections;
        std::istringstream lines(out);
        std::string line;
        std::string open = "[" + upper(what) + "]";
        while (std::getline(lines, line)) {
            if (line == open) sections.emplace_back();
            auto eq = line.find('=');
            if (eq != std::string::npos && !sections.empty()) sections.back()[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return sections;
    }

private:
    static std::string Seconds(double s) {
        std::ostringstream text;
        text << s;
        return text.str();
    }
    static std::string upper(std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
};
