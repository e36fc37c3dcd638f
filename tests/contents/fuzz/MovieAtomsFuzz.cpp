// libFuzzer harness of the readers of movie atoms. First byte 0: the rest is
// a 'moov' atom for the platform's reader of time scales and durations
// (unpacked first when compressed); 1: the rest is a movie file's data fork,
// whose sound track's edit list the movie-sound converter looks for.
#include "quicktime/MovieAtoms.h"
#include "quicktime/Movies.h"
#include "src/contents/sound/CQTSoundConverter.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string gFolder;

void ParseMovieAtom(const uint8_t* data, size_t size) {
    const std::vector<UInt8> moov(data, data + size);
    movieatoms::MovieTimes times;
    movieatoms::ParseMovieTimes(movieatoms::UncompressMovieAtom(moov), times);
}

void ParseDataFork(const uint8_t* data, size_t size) {
    const std::string path = gFolder + "/movie.mov";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    CBigFile file(TFSSpec(path.c_str()), false);
    short count = 0;
    EditListType entries{};
    ParseEditList(&file, &count, &entries);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kavor-moviefuzz-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    gFolder = pattern;
    EnterMovies();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] == 0) ParseMovieAtom(data + 1, size - 1);
    if (data[0] == 1) ParseDataFork(data + 1, size - 1);
    return 0;
}
