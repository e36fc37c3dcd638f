// libFuzzer harness of the AIFF and Sound Designer II readers. First byte 0:
// the rest is an AIFF or AIFF-C file; 1: the rest is the resource fork of a
// Sound Designer II file beside a fixed data fork, read whole and by region
// and asked for its markers.
#include "files/forks/FSAppleDouble.h"
#include "src/audio/soundfiles/CAIFFFile.h"
#include "src/audio/soundfiles/CSD2Region.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string gFolder;

void WriteWhole(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void ReadAll(CSoundFile& file) {
    std::vector<char> buffer(4096);
    file.SetSoundMark(0);
    SInt32 length = file.GetSoundDataLength();
    if (length > 0) file.ReadSoundBytes(buffer.data(), std::min<long>(length, long(buffer.size())));
    unsigned long positions[8];
    file.GetMarkers(3, 8, positions);
    file.GetMarkers(1, 2, nullptr);
}

template <typename Reader> void Parse(Reader& reader, const std::string& path) {
    try {
        reader.Specify(TFSSpec(path.c_str()));
        reader.Open(fsRdPerm);
        ReadAll(reader);
    } catch (...) {
    }
}

void ParseAIFF(const uint8_t* data, size_t size) {
    std::string path = gFolder + "/sound.aiff";
    WriteWhole(path, data, size);
    CAIFFFile file;
    Parse(file, path);
    tSoundInfo info;
    Int64 length;
    CAIFFFile::IsValidAIFFFile(TFSSpec(path.c_str()), info, length);
}

void ParseSD2(const uint8_t* data, size_t size) {
    std::string path = gFolder + "/sound.sd2";
    UInt8 finderInfo[FSAppleDouble::kFinderInfoSize] = {'S', 'd', '2', 'f', 'S', 'd', '2', 'a'};
    std::vector<UInt8> fork(data, data + size);
    std::vector<UInt8> partner = FSAppleDouble::Build(finderInfo, fork);
    WriteWhole(FSAppleDouble::PartnerPath(path), partner.data(), partner.size());
    CSD2File whole;
    Parse(whole, path);
    for (long region : {1L, 2L, 3L}) {
        CSD2Region part(region);
        Parse(part, path);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kavor-soundfuzz-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    gFolder = pattern;
    std::ofstream(gFolder + "/sound.sd2").close();
    std::filesystem::resize_file(gFolder + "/sound.sd2", 400000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] == 0) ParseAIFF(data + 1, size - 1);
    else if (data[0] == 1) ParseSD2(data + 1, size - 1);
    return 0;
}
