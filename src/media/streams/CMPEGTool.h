// Readers of MPEG-1/2 video, system and PES headers, MPEG audio and AC-3
// frame headers, and conversions between movie time scales and the 90 kHz
// clock. Each parser starts where its caller placed the reader.
#pragma once

#include "src/media/streams/BitIO.h"
#include "src/media/streams/MPEGToolRecords.h"
#include "src/media/streams/MPEGTypes.h"

class CMPEGTool {
public:
    static SInt64 GetClock(BitIO* io, long long adjustment);
    static void GetDtsPts(BitIO* io, SInt64* dts, SInt64* pts, long long adjustment);
    static void GetInfoFromSystemHeader(BitIO* io, MPEGTool_SystemInfo* info);
    static void GetVideoInfoFromSequenceHeader(BitIO* io, MPEGTool_VideoFrameInfo* info);
    static void GetVideoInfoFromGOPHeader(BitIO* io, MPEGTool_VideoFrameInfo* info);
    static void GetVideoInfoFromPictureHeader(BitIO* io, MPEGTool_VideoFrameInfo* info);
    static void GetVideoInfoFromExtension(BitIO* io, MPEGTool_VideoFrameInfo* info);
    static void GetVideoInfoFromUserData(BitIO* io, MPEGTool_VideoFrameInfo* info);
    static double GetAudioInfo(BitIO* io, MPEGTool_AudioFrameInfo* info);
    static void GetAC3AudioInfo(BitIO* io, MPEGTool_AC3AudioFrameInfo* info);
    static SInt64 Modify32BitTimeStamp(unsigned long long stamp, long long delta);
    static SInt64 MovieTimeTo90000(SInt64 time, long timeScale);
    static SInt64 MovieTimeFrom90000(SInt64 time, long timeScale);

};

// ((value + unit - 1) / unit) x factor: positive values round up to whole units.
SInt64 ScaleTime(SInt64 value, SInt64 unit, SInt64 factor);
