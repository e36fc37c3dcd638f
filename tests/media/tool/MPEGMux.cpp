// Multiplexes a video and an AC-3 elementary stream into a DVD program stream
// with the DVD preset, or splits a program stream into its elementary
// streams: the benchmark's way to time the stream core on large files.
//   kavor_mpegmux mux VIDEO AC3 OUT [ntsc|pal]
//   kavor_mpegmux demux IN VIDEO AUDIO
#include "src/media/streams/CDemuxer.h"
#include "src/media/streams/CDemuxerControl.h"
#include "src/media/streams/CDemuxerInput.h"
#include "src/media/streams/CDemuxerOutput.h"
#include "src/media/streams/CMuxer.h"
#include "src/media/streams/CMuxerDataStream.h"
#include "src/media/streams/CMuxerInputAC3Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Video.h"
#include "src/media/streams/CMuxerOutput.h"
#include "src/media/streams/TMediaSettingsDVD.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Transfers of 128 KiB each way: the C library would otherwise move a page
// at a time, and much larger ones leave the processor's caches and cost the
// system more time per byte.
struct BufferedFile {
    std::vector<char> buffer = std::vector<char>(size_t(1) << 17);
    FILE* file = nullptr;
    ~BufferedFile() {
        if (file) std::fclose(file);
    }
    FILE* get() const { return file; }
    explicit operator bool() const { return file != nullptr; }
};
using FilePtr = std::unique_ptr<BufferedFile>;

FilePtr Open(const char* path, const char* mode) {
    auto file = std::make_unique<BufferedFile>();
    file->file = std::fopen(path, mode);
    if (file->file) std::setvbuf(file->file, file->buffer.data(), _IOFBF, file->buffer.size());
    return file;
}

class FileStream : public CMuxerDataStream {
public:
    explicit FileStream(FILE* file) : CMuxerDataStream(65536), fFile(file) {}
    long ReadData(void* buffer, long& count) override {
        count = long(std::fread(buffer, 1, size_t(count), fFile));
        return 0;
    }

private:
    FILE* fFile;
};

class FileOutput : public CMuxerOutput {
public:
    explicit FileOutput(FILE* file) : fFile(file) {}
    long PutData(const void* data, long count) override {
        return std::fwrite(data, 1, size_t(count), fFile) == size_t(count) ? 0 : -34;
    }

private:
    FILE* fFile;
};

class FileInput : public CDemuxerInput {
public:
    explicit FileInput(FILE* file) : fFile(file) {}
    long GetData(void* buffer, long count) override {
        return std::fread(buffer, 1, size_t(count), fFile) == size_t(count) ? 0 : -39;
    }

private:
    FILE* fFile;
};

class SplitOutput : public CDemuxerOutput {
public:
    SplitOutput(FILE* video, FILE* audio) : fVideo(video), fAudio(audio) {}
    long PutData(long streamID, const void* data, long count) override {
        FILE* file = streamID >= 0xE0 && streamID <= 0xEF ? fVideo : fAudio;
        return std::fwrite(data, 1, size_t(count), file) == size_t(count) ? 0 : -34;
    }

private:
    FILE* fVideo;
    FILE* fAudio;
};

int Mux(const char* videoPath, const char* audioPath, const char* outPath, bool pal) {
    FilePtr video = Open(videoPath, "rb"), audio = Open(audioPath, "rb"), out = Open(outPath, "wb");
    if (!*video || !*audio || !*out) return 2;
    TMediaSettingsSystemDVD preset(pal ? mediaSettingsVideoStandard_PAL : mediaSettingsVideoStandard_NTSC,
                                   mediaSettingsAudioFormat_AC3, 48000, 2);
    FileStream videoStream(video->get()), audioStream(audio->get());
    CMuxerInputMPEG1Video videoInput(&videoStream, 0xE0, 1, preset.video.stdBufferSize / 1024, true, true, 2048, 0);
    CMuxerInputAC3Audio audioInput(&audioStream, 0xBD, 1, preset.audio.stdBufferSize / 1024, 2048, 0);
    FileOutput output(out->get());
    CMuxer muxer(preset.mux.muxRate / 8, preset.mux.sectorSize);
    muxer.AddInput(&videoInput);
    muxer.AddInput(&audioInput);
    muxer.SetOutput(&output);
    muxer.SetWriteEmptySectors(false);
    muxer.SetUseNavPacks(true);
    muxer.SetMPEGFormat(muxerFormat_MPEG2);
    muxer.SetMaxOverrunsPerSecond(100);
    muxer.SetMaxSCRDistance(preset.mux.maxSCRDistance);
    long result = muxer.Prepare(0, 0);
    if (result == 0) result = muxer.Mux();
    if (result != 0) std::fprintf(stderr, "kavor_mpegmux: multiplexing failed: %ld\n", result);
    return result == 0 ? 0 : 1;
}

int Demux(const char* inPath, const char* videoPath, const char* audioPath) {
    FilePtr in = Open(inPath, "rb"), video = Open(videoPath, "wb"), audio = Open(audioPath, "wb");
    if (!*in || !*video || !*audio) return 2;
    CDemuxerControl control;
    FileInput input(in->get());
    SplitOutput output(video->get(), audio->get());
    CDemuxer demuxer(&control, &input, &output);
    long result = demuxer.Demux();
    if (result != 0) std::fprintf(stderr, "kavor_mpegmux: demultiplexing failed: %ld\n", result);
    return result == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "mux" && (argc == 5 || argc == 6)) return Mux(argv[2], argv[3], argv[4], argc == 6 && !std::strcmp(argv[5], "pal"));
    if (verb == "demux" && argc == 5) return Demux(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: kavor_mpegmux mux VIDEO AC3 OUT [ntsc|pal]\n       kavor_mpegmux demux IN VIDEO AUDIO\n");
    return 2;
}
