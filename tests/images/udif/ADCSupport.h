// A reference decoder of the ADC token stream, for checking what the
// compressor writes.
#pragma once


#include <cstddef>
#include <cstdint>
#include <vector>

using std::size_t;

// False for a token stream that is cut short or reaches before its start.
inline bool DecodeADC(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        uint8_t t = in[i];
        size_t length, distance;
        if (t & 0x80) {
            length = (t & 0x7F) + 1;
            if (i + 1 + length > in.size()) return false;
            out.insert(out.end(), in.begin() + long(i + 1), in.begin() + long(i + 1 + length));
            i += 1 + length;
            continue;
        }
        if (t & 0x40) {
            if (i + 3 > in.size()) return false;
            length = (t & 0x3F) + 4;
            distance = ((size_t(in[i + 1]) << 8) | in[i + 2]) + 1;
            i += 3;
        } else {
            if (i + 2 > in.size()) return false;
            length = ((t >> 2) & 0x0F) + 3;
            distance = (((size_t(t) & 3) << 8) | in[i + 1]) + 1;
            i += 2;
        }
        if (distance > out.size()) return false;
        for (size_t k = 0; k < length; ++k)
            out.push_back(out[out.size() - distance]);
    }
    return true;
}

// The kinds of token in a stream: 'L' literal run, 'S' short, 'M' long match,
// with the lengths and distances.
struct ADCToken {
    char kind;
    size_t length;
    size_t distance;
};

inline std::vector<ADCToken> ADCTokens(const std::vector<uint8_t>& in) {
    std::vector<ADCToken> tokens;
    size_t i = 0;
    while (i < in.size()) {
        uint8_t t = in[i];
        if (t & 0x80) {
            tokens.push_back({'L', size_t(t & 0x7F) + 1, 0});
            i += 2 + (t & 0x7F);
        } else if (t & 0x40) {
            tokens.push_back({'M', size_t(t & 0x3F) + 4, ((size_t(in[i + 1]) << 8) | in[i + 2]) + 1});
            i += 3;
        } else {
            tokens.push_back({'S', size_t((t >> 2) & 0x0F) + 3, (((size_t(t) & 3) << 8) | in[i + 1]) + 1});
            i += 2;
        }
    }
    return tokens;
}
