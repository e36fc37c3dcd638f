// What the program needs to know from raw DV frames, as a camcorder sends
// them and as raw DV files keep them: the sound format, the television system,
// the display format, the time code, the recording time and the recording-start
// flag. Only the packs named here are read; nothing is kept between calls, so
// any thread may call these.
#pragma once

#include "base/MacTypes.h"

class CBigFile;

inline constexpr int kDVFrameSize525 = 120000;
inline constexpr int kDVFrameSize625 = 144000;
// The wanted packs are missing or invalid.
inline constexpr int kDVFormatErr = -27345;

// BCSYS x 8 + DISP of the video source control pack.
using DVF_DisplayMode = SInt32;
// The frame/field and first/second field flags, as a two-bit number.
using DVF_FieldInfo = SInt32;

// Every word is -1 until found.
struct DVF_FilePars {
    SInt32 samplingRate;
    SInt32 quantisation;
    SInt32 displayMode;
    SInt32 fieldInfo;
    SInt32 pal;
    SInt32 interlaced;
    SInt32 notStillCamera;
    SInt32 stillField;
};

// 0 or kDVFormatErr. The recording-time pack is looked for only when
// recordingFrames is given, the source control pack only when recordingStart
// is given.
int DVF_ExtractPars(const void* data, int length, int& tcSeconds, int& tcFrames, int& samplingRate,
                    int& quantisation, bool strict, bool* recordingStart = nullptr,
                    int* recordingSeconds = nullptr, int* recordingFrames = nullptr);
// 0, -1 (too short to tell) or kDVFormatErr.
int DVF_ExtractSoundPars(const void* data, int length, int& samplingRate, int& quantisation);
// 1 for 625/50, 0 for 525/60, -1 or kDVFormatErr.
int DVF_IsThisPAL(const void* data, int length);
// 0, -1 or kDVFormatErr.
int DVF_GetVideoFormatInfo(const void* data, int length, DVF_DisplayMode& mode, bool& interlaced,
                           bool& notStillCamera, DVF_FieldInfo& fieldInfo, bool& stillField);
// Reads up to `chunks` frame-sized blocks from the file's mark; throws
// kDVFormatErr when they run out before every parameter was found.
void DVF_ExtractFilePars(DVF_FilePars& pars, CBigFile& file, int chunks);
