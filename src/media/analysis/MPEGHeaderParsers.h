// Single headers read out of an MPEG file through the file bit reader (or out
// of memory): PES time stamps, the sequence header and its extension, picture
// coding extensions and 3:2 pull-down, MPEG audio frame headers, pack spacing,
// the system header, DVD private-stream audio and AC-3 sync information. Each
// search starts where the function puts it and looks only at the file's first
// megabytes; absence is an answer (false, 0, -50), never an exception.
#pragma once

#include "src/media/analysis/FileMediaInfo.h"

class CFileBitIO;

struct SequenceInfo {
    SInt32 width = 0, height = 0;
    SInt32 aspectRatio = 0; // 16.16 pel aspect ratio
    SInt32 frameRate = 0;   // 16.16
    SInt32 bitRate = 0;
    SInt32 vbvBufferSize = 0;
    UInt8 aspectCode = 0, frameRateCode = 0, constrainedParameters = 0;
    UInt8 progressiveSequence = 1, chromaFormat = 0;
};

struct PictureExtensionInfo {
    UInt8 fCode[4] = {};
    UInt8 intraDCPrecision = 0, pictureStructure = 0, topFieldFirst = 0, framePredFrameDCT = 0;
    UInt8 concealmentMotionVectors = 0, qScaleType = 0, intraVLCFormat = 0, alternateScan = 0;
    UInt8 repeatFirstField = 0, chroma420Type = 0, progressiveFrame = 0, compositeDisplayFlag = 0;
    UInt8 vAxis = 0, fieldSequence = 0, subCarrier = 0, burstAmplitude = 0, subCarrierPhase = 0;
};

struct MPEGAudioHdr {
    UInt8 bytes[4] = {};
    UInt32 Word() const { return UInt32(bytes[0]) << 24 | UInt32(bytes[1]) << 16 | UInt32(bytes[2]) << 8 | bytes[3]; }
    bool IsMPEG1() const { return bytes[1] & 8; }
    int LayerIndex() const { return 4 - ((bytes[1] >> 1) & 3); } // 1 to 3
    bool Protected() const { return !(bytes[1] & 1); }
    SInt32 BitRate() const;
    SInt32 SampleRate() const;
    SInt32 SamplesPerFrame() const;
    SInt16 Channels() const { return (bytes[3] >> 6) == 3 ? 1 : 2; }
};

bool GetPTS(CFileBitIO& io, SInt64& pts);
bool GetSequenceInfo(CFileBitIO& io, SequenceInfo& info);
bool GetPictureExtensionInfo(CFileBitIO& io, SInt64 start, PictureExtensionInfo& info);
bool Is32PullDownStream(CFileBitIO& io);
bool GetMPEGAudioHeaderFromMuxedStream(CFileBitIO& io, MPEGAudioHdr& header);
bool GetMPEGAudioHeaderFromElementaryStream(CFileBitIO& io, MPEGAudioHdr& header);
bool IsValidMPEGAudioHeader(unsigned long header);
SInt32 GetSectorSize(CFileBitIO& io, unsigned char& constant);
SInt32 GetMuxRateAndFixedFlag(CFileBitIO& io, unsigned char& fixed);
bool GetMuxedPrivateAudioInfo(CFileBitIO& io, FileAudioInfo& info);
OSErr ParseAc3(const unsigned char* buffer, unsigned long length, FileAudioInfo& info);
bool IsTransportStream(CFileBitIO& io);
// The start of the audio after an ID3v2 tag (0 without one).
SInt64 SkipID3Tag(CFileBitIO& io);
