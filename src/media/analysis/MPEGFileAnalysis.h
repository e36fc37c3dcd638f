// Which kind of MPEG stream a file holds and when its video and audio begin
// and end: from PES time stamps at the head and tail of multiplexed files,
// from GOP time codes of elementary video, from frame sizes of elementary
// audio, and for a DVD VOB from its navigation packs.
#pragma once

#include "base/MacTypes.h"

class CFileBitIO;
class CMediaReader;

struct TimeInfo {
    SInt64 start = 0, end = 0;
    OSType kind = 0; // 'm12v', 'm12a', 'ac3 ', 'pcm ', 0 when nothing was found
};

// VOBU_SRI of a navigation pack: 21 forward entries, then 21 backward.
struct VOBU_SRI {
    UInt32 entries[42] = {};
};

OSType GetMPEGFormat(CFileBitIO& io);
bool GetMuxedVideoTimeInfo(CFileBitIO& io, long frameRate, TimeInfo& info);
bool GetVOBVideoTimeInfo(CMediaReader& reader, TimeInfo& info);
bool GetElementaryVideoTimeInfo(CFileBitIO& io, long frameRate, TimeInfo& info);
bool GetMuxedAudioTimeInfo(CFileBitIO& io, TimeInfo& info);
bool GetElementaryAudioTimeInfo(CFileBitIO& io, TimeInfo& info);
long CountMPEGVideoFrames(CFileBitIO& io, SInt64 start, SInt64 end);
bool IsVOBSource(CMediaReader& reader);
UInt32 GetMaxVobuRef(const VOBU_SRI& sri, bool forward);
// Ticks of one frame at a 16.16 rate; 0 for an unknown rate.
SInt64 FrameTicks(long frameRate);
