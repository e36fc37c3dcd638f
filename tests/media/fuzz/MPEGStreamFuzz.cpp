// libFuzzer harness for the MPEG readers: the input is split as a program
// stream by the demultiplexer (with and without resynchronisation), cut into
// frames as a video, an MPEG audio and an AC-3 stream by the multiplexer's
// inputs, and read by every header parser. Every failure must be a code,
// never a fault or a hang.
#include "src/foundation/core/LException.h"
#include "src/media/streams/CDemuxer.h"
#include "src/media/streams/CDemuxerInput.h"
#include "src/media/streams/CDemuxerOutput.h"
#include "src/media/streams/CMPEGTool.h"
#include "src/media/streams/CMuxer.h"
#include "src/media/streams/CMuxerDataStream.h"
#include "src/media/streams/CMuxerInputAC3Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Video.h"
#include "src/media/streams/CMuxerOutput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class Input : public CDemuxerInput {
public:
    Input(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    long GetData(void* buffer, long count) override {
        if (count < 0 || fAt + static_cast<size_t>(count) > fSize) return -39;
        if (count) std::memcpy(buffer, fData + fAt, static_cast<size_t>(count));
        fAt += static_cast<size_t>(count);
        return 0;
    }

private:
    const uint8_t* fData;
    size_t fSize, fAt = 0;
};

class Output : public CDemuxerOutput, public CMuxerOutput {
public:
    long PutData(long, const void*, long) override { return 0; }
    long PutData(const void*, long) override { return 0; }
};

class Stream : public CMuxerDataStream {
public:
    Stream(const uint8_t* data, size_t size) : CMuxerDataStream(4096), fData(data), fSize(size) {}
    long ReadData(void* buffer, long& count) override {
        long n = std::min<long>(count, static_cast<long>(fSize - fAt));
        if (n > 0) std::memcpy(buffer, fData + fAt, static_cast<size_t>(n));
        fAt += static_cast<size_t>(std::max(0L, n));
        count = std::max(0L, n);
        return 0;
    }

private:
    const uint8_t* fData;
    size_t fSize, fAt = 0;
};

void Demux(const uint8_t* data, size_t size, bool resync) {
    Input input(data, size);
    Output output;
    CDemuxer demuxer(nullptr, &input, &output);
    demuxer.AllowResync(resync);
    demuxer.Demux(false);
}

void Mux(const uint8_t* data, size_t size, int kind) {
    Stream stream(data, size);
    CMuxerInputMPEG1Video video(&stream, 0xE0, 1, 46, false, true, 2324, 0);
    CMuxerInputMPEG1Audio mp2(&stream, 0xC0, 0, 32, 2324, 0);
    CMuxerInputAC3Audio ac3(&stream, 0xBD, 1, 58, 2048, 0);
    CMuxerInput* inputs[] = {&video, &mp2, &ac3};
    Output output;
    CMuxer muxer(kind == 2 ? 1260000 : 176400, kind == 2 ? 2048 : 2352);
    muxer.SetMPEGFormat(kind == 2 ? muxerFormat_MPEG2 : muxerFormat_MPEG1);
    muxer.SetMaxOverrunsPerSecond(100);
    muxer.SetUseNavPacks(kind == 2);
    muxer.AddInput(inputs[kind]);
    muxer.SetOutput(&output);
    if (muxer.Prepare(0, 0) == 0) muxer.Mux();
}

void Parse(const uint8_t* data, size_t size) {
    std::vector<unsigned char> copy(data, data + size);
    auto reader = [&]() { return BitIO(copy.data(), copy.size()); };
    MPEGTool_VideoFrameInfo video;
    MPEGTool_AudioFrameInfo audio;
    MPEGTool_AC3AudioFrameInfo ac3;
    MPEGTool_SystemInfo system;
    SInt64 dts, pts;
    BitIO a = reader(), b = reader(), c = reader(), d = reader(), e = reader(), f = reader(), g = reader(),
          h = reader(), i = reader();
    CMPEGTool::GetVideoInfoFromSequenceHeader(&a, &video);
    CMPEGTool::GetVideoInfoFromGOPHeader(&b, &video);
    CMPEGTool::GetVideoInfoFromPictureHeader(&c, &video);
    CMPEGTool::GetVideoInfoFromExtension(&d, &video);
    CMPEGTool::GetVideoInfoFromUserData(&e, &video);
    CMPEGTool::GetAudioInfo(&f, &audio);
    CMPEGTool::GetAC3AudioInfo(&g, &ac3);
    CMPEGTool::GetInfoFromSystemHeader(&h, &system);
    CMPEGTool::GetDtsPts(&i, &dts, &pts, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    Parse(data, size);
    Demux(data, size, true);
    Demux(data, size, false);
    for (int kind = 0; kind < 3; ++kind) {
        try {
            Mux(data, size, kind);
        } catch (const LException&) {
        }
    }
    return 0;
}
