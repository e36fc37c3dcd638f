// libFuzzer harness of the cue sheet parser: each input is a sheet beside a
// fixed sparse image and a CD-Text file; a parsed sheet is then asked for
// every record, name and resource.
#include "src/contents/bincue/CCueInfo.h"

#include "base/MacMemory.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string gFolder;

void Query(const CCueInfo& cue) {
    for (short n = 0; n <= cue.GetNumTracks() + 1; ++n) {
        BinTrackInfo info;
        cue.GetTrackInfo(n, info);
        TCFString text;
        cue.GetTrackName(n, text);
        cue.GetArtist(n, text);
        unsigned char isrc[16];
        cue.GetISRC(n, isrc);
        Handle h = cue.GetResource('KAit', n);
        if (h) DisposeHandle(h);
    }
    for (UInt32 type : {UInt32('ddRL'), UInt32('sdML')})
        if (Handle h = cue.GetResource(type, 1000)) DisposeHandle(h);
    if (Handle h = cue.GetResource('KAat', 0)) DisposeHandle(h);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kavor-cuefuzz-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    gFolder = pattern;
    std::ofstream(gFolder + "/disc.bin").close();
    std::filesystem::resize_file(gFolder + "/disc.bin", 3000 * 2352);
    std::ofstream(gFolder + "/texts.cdt") << std::string(18 * 8, 'p');
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(gFolder + "/disc.cue", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    CCueInfo cue;
    cue.InitWithCueAndBinFile(TFSSpec((gFolder + "/disc.cue").c_str()), TFSSpec((gFolder + "/disc.bin").c_str()));
    Query(cue);
    CCueInfo copy(cue);
    Query(copy);
    return 0;
}
