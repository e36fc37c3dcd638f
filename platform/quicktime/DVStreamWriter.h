// A raw DV stream file (IEC 61834, as camcorders record it) written from
// planar 4:2:0 pictures of 720 × 480 at 29.97 frames per second or 720 × 576
// at 25, and 16-bit stereo sound at 48000 Hz. The file is written
// under the given path; a writer that is not finished removes it.
#pragma once

#include "base/MacTypes.h"

#include <memory>
#include <string>

class DVStreamWriter {
public:
    DVStreamWriter();
    ~DVStreamWriter();
    DVStreamWriter(const DVStreamWriter&) = delete;
    DVStreamWriter& operator=(const DVStreamWriter&) = delete;

    // Whether the stream takes sound of this rate. The DV muxer of the
    // FFmpeg underneath refuses the 32 and 44.1 kHz the format also knows.
    static bool CarriesSampleRate(int rate) { return rate == 48000; }
    // paramErr for another size or rate; a file error as its status.
    OSErr Open(const std::string& path, int width, int height, bool ntsc, int sampleRate);
    // One picture: packed 8-bit planes, luma width × height, each chroma a
    // quarter.
    OSErr WritePicture(const UInt8* planes);
    // Interleaved 16-bit big-endian stereo frames.
    OSErr WriteSound(const UInt8* samples, long frames);
    OSErr Finish();

private:
    struct State;
    std::unique_ptr<State> fState;
};
