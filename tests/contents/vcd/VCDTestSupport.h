// Video CD tracks and images: streams made by ffmpeg, images made by the
// Video CD imager, and the raw sectors a content hands to the recorder.
#pragma once

#include "tests/contents/ContentsTestSupport.h"

#include "base/Endian.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/tracks/CTrackData.h"
#include "tests/support/TestPaths.h"

#include <string>

namespace vcdtest {

inline bool HaveTool(const std::string& tool) {
    return RunCommand("command -v " + tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

// count raw sectors from the content's first, read a chunk at a time.
inline std::string ReadSectors(CTrackData& content, long count, long chunkSectors = 30) {
    std::string out;
    CChunk chunk;
    if (!chunk.Allocate(chunkSectors, 0)) return out;
    for (long first = 0; first < count; first += chunkSectors) {
        const long n = std::min(chunkSectors, count - first);
        chunk.ExpectSectors(first, n, count);
        content.ReadChunk(&chunk);
        out.append(chunk.Sectors(), size_t(n) * 2352);
    }
    return out;
}

inline std::string Subheader(const std::string& sectors, long sector) {
    return sectors.substr(size_t(sector) * 2352 + 16, 4);
}

inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace vcdtest
