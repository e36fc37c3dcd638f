/*
 * Builds file names with a leading length byte and no terminating zero.
 */
#include "src/builders/dvdvideo/DVDVideoNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
void MakeName(unsigned char* out, short titleSet, short part, const char* suffix) {
    // The remainders keep the numbers short: title set 1, part 0 gives "VTS_01_0.IFO", 12
    // characters, so 13 bytes go to out.
    char text[16];
    int length = std::snprintf(text, sizeof text, "VTS_%02d_%d.%s", titleSet % 100, part % 10, suffix);
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text, size_t(length));
}
} // namespace

void VTSName(unsigned char* out, short titleSet, short part) { MakeName(out, titleSet, part, "IFO"); }

void VOBName(unsigned char* out, short titleSet, short part) { MakeName(out, titleSet, part, "VOB"); }

void MakeBackupFileName(const unsigned char* name, unsigned char* out) {
    // "VIDEO_TS.IFO" keeps 9 of its 12 characters; a name under 3 characters becomes just "BUP".
    unsigned char length = name[0] < 3 ? 0 : static_cast<unsigned char>(name[0] - 3);
    std::memcpy(out + 1, name + 1, length);
    std::memcpy(out + 1 + length, "BUP", 3);
    out[0] = static_cast<unsigned char>(length + 3);
}

DVDFileName::DVDFileName(const char* text) {
    size_t length = std::min(std::strlen(text), sizeof bytes - 1);
    bytes[0] = static_cast<unsigned char>(length);
    std::memcpy(bytes + 1, text, length);
}
