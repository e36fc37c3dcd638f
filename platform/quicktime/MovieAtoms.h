// The platform's own reader of a movie file's atoms: the movie atom found
// among the file's top-level atoms, decompressed when it is a compressed one,
// and the time scales and durations of the movie, its tracks and their
// media. Every size is checked against the atom that holds it and the file.
#pragma once

#include "base/MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace movieatoms {

// The most a movie atom may take in memory, compressed or not.
inline constexpr std::uint64_t kMaxMovieAtom = 64u << 20;

struct TrackTimes {
    UInt32 id = 0;
    SInt64 duration = 0; // movie time scale
    SInt32 mediaTimeScale = 0;
    SInt64 mediaDuration = 0;
    OSType handler = 0; // the media handler's subtype: 'soun', 'vide', ...
    std::vector<std::pair<OSType, UInt32>> references; // type and track id
};

struct MovieTimes {
    SInt32 timeScale = 0;
    SInt64 duration = 0;
    std::vector<TrackTimes> tracks;
};

// The whole 'moov' atom of the file (size word first), or empty.
std::vector<UInt8> ReadMovieAtom(const std::string& path);
// A 'moov' atom whose first child is 'cmov' compressed with zlib, as the
// plain 'moov' it stands for; anything else comes back as it was. Empty when
// the compressed data is damaged or would exceed kMaxMovieAtom.
std::vector<UInt8> UncompressMovieAtom(const std::vector<UInt8>& moov);
// False when the atom holds no 'mvhd'.
bool ParseMovieTimes(const std::vector<UInt8>& moov, MovieTimes& times);

} // namespace movieatoms
