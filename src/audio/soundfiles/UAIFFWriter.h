// Writing CD audio to AIFF files: a 54-byte header for 16-bit stereo at
// 44100 Hz, then the sectors' bytes unchanged. Track extraction runs the
// writer on a worker thread that empties a queue of full chunks.
#pragma once

#include "src/foundation/core/Int64.h"

class CBigFile;
class CProgressIndicator;
class LXSharedQueue;
class TFSSpec;

// The header of an AIFF file of that many CD sectors, written at the file's
// mark.
void WriteAIFFHeader(CBigFile& file, long sectors);

class UAIFFWriter {
public:
    static constexpr long kHeaderSize = 54;

    // Writes that many sectors, taken from the queue of full chunks, into a
    // new file (an existing one of that name is replaced); with noHeader the
    // bare sectors. Any failure, a chunk's error code or a cancel removes
    // the file it made and passes on unchanged.
    static void WriteAIFFFile(LXSharedQueue& fullQueue, const TFSSpec& target, long sectors,
                              CProgressIndicator* progress, bool noHeader);
};
