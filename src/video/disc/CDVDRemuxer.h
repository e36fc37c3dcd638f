// A DVD title from a movie that already holds DVD-Video streams (MPEG-2
// video of a DVD frame size and rate; AC-3, MPEG audio or LPCM at 48 kHz):
// the program stream is split into its video and audio streams and
// multiplexed again as a title VOB, with a sector reserved at the start of
// every VOBU for its navigation pack and one record per VOBU collected. The
// multiplexing runs once to measure the title and again, into the volume,
// while the disc is written.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

class CBigFile;
class CMediaInformation;
class CMediaMuxerNV_PCKClient;
class CMuxerOutput;
class CProgressIndicator;

struct DVDSourceFormat {
    long width = 0, height = 0;
    bool pal = false, wide = false;
    // 0 none, 1 LPCM, 2 AC-3, 3 MPEG audio (the preset's audio format codes).
    int audio = 0;
    long channels = 0, sampleRate = 0, bitsPerSample = 16;
};

class CDVDRemuxer {
public:
    // Reads the start of the file; false, with the reason, when it is not a
    // program stream of DVD-Video streams.
    static bool ProbeSource(const TFSSpec& file, DVDSourceFormat& format, TCFString& why);
    // The start times (90 kHz, from the stream's start) of the cells of a
    // source that is itself a VOB; nothing for any other file.
    static std::vector<SInt64> ReadCellStarts(const TFSSpec& source);
    // The source's video and audio streams into two open files (the audio
    // one stays empty for a movie without sound).
    static void Demux(const TFSSpec& source, CBigFile& video, CBigFile& audio, CProgressIndicator* indicator);
    // The streams multiplexed again as a title VOB into output, with a sector
    // at the start of every VOBU for its navigation pack, which the client
    // gives (an empty sector when it has none); info, when given, gets the
    // streams' settings. The same streams always give the same bytes.
    static void Mux(CBigFile& video, CBigFile& audio, const DVDSourceFormat& format, CMuxerOutput& output,
                    CMediaMuxerNV_PCKClient& client, CMediaInformation* info);
    // Mux with one record per VOBU collected into info.
    static void CollectRecords(CBigFile& video, CBigFile& audio, const DVDSourceFormat& format, CMuxerOutput& output,
                               CMediaInformation& info);
};
