// MP3 files made at test time by lame from a generated WAV, the reference
// PCM that mpg123 decodes from them, and readers opened on them.
#pragma once

#include "platform/files/Files.h"
#include "src/audio/mp3/TMP3_MPEGFileReader.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/text/TCFString.h"
#include "tests/support/ScratchFolderTest.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class MP3Fixture : public ScratchFolderTest {
protected:
    MP3Fixture() : ScratchFolderTest("mp3reader") {}

    // A tone sweeping upward with a little noise, so every frame differs.
    std::string MakeWav(const std::string& name, double seconds, int rate = 44100, int channels = 2) {
        long frames = long(seconds * rate);
        std::vector<short> samples(size_t(frames * channels));
        unsigned seed = 12345;
        for (long i = 0; i < frames; ++i) {
            double t = double(i) / rate;
            for (int c = 0; c < channels; ++c) {
                seed = seed * 1103515245 + 12345;
                double noise = double((seed >> 16) & 0x3FF) - 512;
                double tone = 9000 * std::sin(2 * M_PI * (220 + 400 * t + 110 * c) * t);
                samples[size_t(i * channels + c)] = short(tone + noise);
            }
        }
        std::string path = fRoot + "/" + name;
        std::ofstream out(path, std::ios::binary);
        auto put32 = [&](UInt32 v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto put16 = [&](UInt16 v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        UInt32 dataBytes = UInt32(samples.size() * 2);
        out.write("RIFF", 4);
        put32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        put32(16);
        put16(1);
        put16(UInt16(channels));
        put32(UInt32(rate));
        put32(UInt32(rate * channels * 2));
        put16(UInt16(channels * 2));
        put16(16);
        out.write("data", 4);
        put32(dataBytes);
        out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(dataBytes));
        return path;
    }

    // An MP3 of the sweep encoded with the given lame options.
    std::string Encode(const std::string& name, const std::string& options, double seconds = 2.0) {
        std::string wav = MakeWav(name + ".wav", seconds);
        std::string path = fRoot + "/" + name;
        Run("lame --quiet " + options + " '" + wav + "' '" + path + "'");
        return path;
    }

    // mpg123's decoding of the whole file, host order: gapless, as a player
    // gives it, or every frame after the information frame whole.
    std::vector<short> Reference(const std::string& path, bool gapless = true) {
        std::string raw = path + ".raw";
        Run(std::string("mpg123 -q ") + (gapless ? "" : "--no-gapless ") + "-s '" + path + "' > '" + raw + "'");
        std::string bytes = ReadAll(raw);
        std::vector<short> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    static std::string Utf8(const TCFString& text) {
        char buffer[1024];
        return text.UTF8(sizeof buffer - 1, buffer);
    }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteAll(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

    struct OpenReader {
        std::unique_ptr<CBigFile> file;
        std::unique_ptr<TMP3_MPEGFileReader> reader;
        int status = 0;
    };

    // The reader with the sound file's settings, started for Layer III.
    static OpenReader Start(const std::string& path) {
        OpenReader open;
        open.file = std::make_unique<CBigFile>(TFSSpec(path.c_str()), false);
        open.file->Open(fsRdPerm);
        open.reader = std::make_unique<TMP3_MPEGFileReader>(open.file.get(), true, 32768, 4096, 8, false);
        open.status = open.reader->Start(true);
        return open;
    }

    // Every sample the reader delivers, in reads of an awkward size.
    static std::vector<short> ReadAllSamples(TMP3_MPEGFileReader& reader) {
        int channels = reader.IsStereo() ? 2 : 1;
        std::vector<short> out;
        std::vector<short> chunk(size_t(1000 * channels));
        for (;;) {
            long n = reader.ReadAudioFrames(chunk.data(), 1000);
            EXPECT_GE(n, 0);
            if (n <= 0)
                break;
            out.insert(out.end(), chunk.begin(), chunk.begin() + n * channels);
        }
        return out;
    }
};
