// Told about every sector the multiplexer writes (the DVD authoring builds its
// navigation records from these reports) and asked for navigation packs.
#pragma once

#include "src/media/streams/MPEGTypes.h"

enum MuxerInfoType {
    muxerInfoType_MuxStarted = 1,
    muxerInfoType_MuxFinished = 2,
    muxerInfoType_MuxNewSector = 3,
    muxerInfoType_MuxEndInfo = 4,
};

// Bits of a sector report's flags.
using MuxerInfoFlags = long;
constexpr MuxerInfoFlags muxerInfoFlag_HasDTS = 0x1;
constexpr MuxerInfoFlags muxerInfoFlag_HasPTS = 0x2;
constexpr MuxerInfoFlags muxerInfoFlag_Video = 0x4;
constexpr MuxerInfoFlags muxerInfoFlag_Audio = 0x8;
constexpr MuxerInfoFlags muxerInfoFlag_AccessUnitStart = 0x10;
constexpr MuxerInfoFlags muxerInfoFlag_KeyFrame = 0x20;
constexpr MuxerInfoFlags muxerInfoFlag_PictureTypeChange = 0x40;
constexpr MuxerInfoFlags muxerInfoFlag_PictureTypeChangeAtStart = 0x80;
constexpr MuxerInfoFlags muxerInfoFlag_SceneChange = 0x100;
constexpr MuxerInfoFlags muxerInfoFlag_SystemHeader = 0x200;
constexpr MuxerInfoFlags muxerInfoFlag_MissingNavPack = 0x400;
constexpr MuxerInfoFlags muxerInfoFlag_GOPAudioStart = 0x800;
constexpr MuxerInfoFlags muxerInfoFlag_SequenceEnd = 0x1000;


class CMuxerInfoClient {
public:
    virtual ~CMuxerInfoClient() = default;
    virtual void AddMuxerInfo(MuxerInfoType, long /*bytes*/, long /*streamID*/, SInt64 /*scr*/, SInt64 /*scrExtension*/,
                              SInt64 /*dts*/, SInt64 /*pts*/, long /*duration*/, long /*flags*/) {}
    // Fills a complete 2048-byte navigation pack; false when there is none.
    virtual bool GetNV_PCK_Data(unsigned char* /*sector*/) { return false; }
};
