// Puts one encoded still picture (a video elementary stream) into the
// 2324-byte packs of a Video CD segment item: an MPEG-1 system stream for a
// Video CD, an MPEG-2 program stream for a Super Video CD. The first pack of
// an item holds only the system header; every pack's clock advances by one
// CD sector's time (1200 ticks of 90 kHz).
#pragma once

#include "base/MacTypes.h"

#include <vector>

class CStillMultiplexer {
public:
    static constexpr long kPackSize = 2324;
    static constexpr UInt32 kSectorTicks = 1200;
    static constexpr UInt32 kVCDMuxRate = 3528;   // 50 bytes a second
    static constexpr UInt32 kSVCDMuxRate = 6972;

    CStillMultiplexer(bool mpeg2, UInt8 streamID, long bufferBytes);

    // The number of packs that carry the stream's bytes.
    long DataPacks(long esBytes, bool endCode) const;
    // Appends the system-header pack (with the given streams and buffers).
    void AddSystemHeaderPack(std::vector<UInt8>& out, const std::vector<std::pair<UInt8, long>>& streams);
    // Appends the data packs of the stream, the first with its presentation
    // time; endCode closes the last one with the program's end code.
    void AddDataPacks(std::vector<UInt8>& out, const std::vector<UInt8>& es, UInt32 pts, bool endCode);
    // Appends one pack holding a whole small picture with its time (a
    // picture that does not fit: -50); endCode closes the program.
    void AddPicturePack(std::vector<UInt8>& out, const std::vector<UInt8>& picture, UInt32 pts, bool endCode);
    // Appends a pack of padding only, with the end code when asked.
    void AddPaddingPack(std::vector<UInt8>& out, bool endCode);

    long PacksWritten() const { return fPacks; }

    // The header of a pack at the given clock (12 bytes MPEG-1, 14 MPEG-2).
    static long WritePackHeader(UInt8* at, bool mpeg2, UInt64 scr, UInt32 muxRate);
    static void WritePadding(UInt8* at, long bytes);
    static long WriteSystemHeader(UInt8* at, bool mpeg2, UInt32 rateBound,
                                  const std::vector<std::pair<UInt8, long>>& streams);

private:
    long PackHeaderSize() const { return fMPEG2 ? 14 : 12; }
    long PESHeaderSize(bool withPTS) const;
    long WritePESHeader(UInt8* at, long dataBytes, bool first, UInt32 pts) const;
    UInt8* NewPack(std::vector<UInt8>& out);

    bool fMPEG2;
    UInt8 fStreamID;
    long fBufferBytes;
    UInt32 fMuxRate;
    long fPacks = 0;
};
