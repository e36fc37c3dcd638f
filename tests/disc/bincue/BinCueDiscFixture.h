// Bin images with their cue sheets made in the contents' scratch folder:
// raw Mode 1 sectors with sync, header and error detection code whose user
// data numbers the track, the sector and the byte, and plain sectors of any
// other size filled the same way.
#pragma once

#include "tests/contents/ContentsTestSupport.h"

#include "src/disc/chunks/GenEDC.h"

#include <string>
#include <vector>

namespace bincuetest {

inline char UserByte(long track, long sector, long offset) {
    return char((track * 29 + sector * 131 + offset * 7 + 3) & 0xFF);
}

inline unsigned char BCD(long value) { return (unsigned char)((value / 10) << 4 | value % 10); }

// One raw Mode 1 sector at image position lba.
inline std::string RawMode1Sector(long track, long lba) {
    std::string sector(2352, '\0');
    for (int i = 1; i <= 10; ++i)
        sector[i] = char(0xFF);
    long address = lba + 150;
    sector[12] = char(BCD(address / 4500));
    sector[13] = char(BCD(address / 75 % 60));
    sector[14] = char(BCD(address % 75));
    sector[15] = 1;
    for (long i = 0; i < 2048; ++i)
        sector[16 + i] = UserByte(track, lba, i);
    GenEDC(reinterpret_cast<unsigned char*>(sector.data()), 2064);
    return sector;
}

// A track of the image: its sheet mode, sector size and length in sectors.
struct ImageTrack {
    std::string mode; // "MODE1/2352", "MODE2/2352", "MODE1/2048", "AUDIO"
    long sectorSize;
    long sectors;
};

class BinCueTest : public contentstest::ContentsTest {
protected:
    // name.bin and name.cue; the sheet's INDEX 01 of each track where its
    // sectors start; extra lines go before the first FILE line.
    void MakeBinCue(const std::string& name, const std::vector<ImageTrack>& tracks,
                    const std::string& extra = std::string()) {
        std::string bin, cue = extra + "FILE \"" + name + ".bin\" BINARY\n";
        long lba = 0;
        for (size_t t = 0; t < tracks.size(); ++t) {
            const ImageTrack& track = tracks[t];
            char line[128];
            snprintf(line, sizeof line, "  TRACK %02zu %s\n    INDEX 01 %s\n", t + 1, track.mode.c_str(),
                     MSF(lba).c_str());
            cue += line;
            for (long s = 0; s < track.sectors; ++s, ++lba) {
                if (track.mode == "MODE1/2352") {
                    bin += RawMode1Sector(long(t + 1), lba);
                } else {
                    std::string sector(size_t(track.sectorSize), '\0');
                    for (long i = 0; i < track.sectorSize; ++i)
                        sector[size_t(i)] = UserByte(long(t + 1), lba, i);
                    bin += sector;
                }
            }
        }
        WriteFile(name + ".bin", bin);
        WriteFile(name + ".cue", cue);
    }

    static std::string MSF(long sectors) {
        char text[32];
        snprintf(text, sizeof text, "%02ld:%02ld:%02ld", sectors / 4500, sectors / 75 % 60, sectors % 75);
        return text;
    }

    static std::string Text(short list, short item, const TCFString& p0 = TCFString(),
                            const TCFString& p1 = TCFString()) {
        return Utf8(TCFString(list, item).PlugParams(p0, p1));
    }
};

} // namespace bincuetest
