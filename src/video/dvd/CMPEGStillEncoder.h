// Encodes one picture as an MPEG-2 intra frame (Main Profile at Main Level,
// 4:2:0): sequence header and extension, a closed GOP, one I picture and the
// sequence end code. The DVD menus need nothing more than such stills; the
// quantiser grows until the frame fits the decoder's buffer.
#pragma once

#include <cstdint>
#include <vector>

class CMPEGStillEncoder {
public:
    // The largest frame, in bytes, that the decoder buffer of the sequence
    // header holds with room to spare.
    static constexpr unsigned long kMostFrameBytes = 200000;

    // Planes at 8 bits a sample: luma width x height, chroma half each way;
    // width and height multiples of 16. pal chooses 25 frames a second.
    static std::vector<unsigned char> Encode(const std::vector<uint8_t>& y, const std::vector<uint8_t>& cb,
                                             const std::vector<uint8_t>& cr, long width, long height, bool pal);

private:
    static std::vector<unsigned char> EncodeWithScale(const std::vector<float>& coefficients, long width,
                                                      long height, bool pal, int scaleCode);
};
