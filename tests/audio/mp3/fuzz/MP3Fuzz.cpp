// libFuzzer harness for the MP3 parsers. The first input byte picks the
// target: an ID3v2 tag (its start check, then the parse when it claims the
// rest of the input), an ID3v1 block, or the whole input as an MP3 file
// started, read, sought and read again by the reader. Every failure must be
// a code, never a fault.
#include "files/Files.h"
#include "src/audio/mp3/TMP3_ID3v1Tag.h"
#include "src/audio/mp3/TMP3_ID3v3Tag.h"
#include "src/audio/mp3/TMP3_MPEGFileReader.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "tests/images/FuzzScratchFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void FuzzID3v2(const uint8_t* data, size_t size) {
    if (size < 10)
        return;
    TMP3_ID3v3Tag tag;
    int claimed = TMP3_ID3v3Tag::CheckStartOfTag(data);
    tag.ParseTag(data, claimed > 0 && size_t(claimed) <= size ? claimed : int(size));
    tag.GetTitle();
}

void FuzzID3v1(const uint8_t* data, size_t size) {
    uint8_t block[128] = {'T', 'A', 'G'};
    std::memcpy(block + 3, data, std::min(size, sizeof block - 3));
    TMP3_ID3v1Tag tag(block);
    tag.GetGenre();
}

void FuzzStream(const uint8_t* data, size_t size) {
    const FuzzScratchFile scratch("kavor-mp3-fuzz", data, size);
    try {
        CBigFile file(TFSSpec(scratch.Path()), false);
        file.Open(fsRdPerm);
        TMP3_MPEGFileReader reader(&file, true, 32768, 4096, 8, false);
        if (reader.Start(true) != 0)
            return;
        std::vector<short> samples(size_t(4000 * 2));
        reader.ReadAudioFrames(samples.data(), 4000);
        reader.Seek(reader.GetAudioFrameCount() / 2);
        reader.ReadAudioFrames(samples.data(), 4000);
        reader.Seek(1);
        reader.ReadAudioFrames(nullptr, 2000);
    } catch (const LException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        FuzzID3v2(data + 1, size - 1);
        break;
    case 1:
        FuzzID3v1(data + 1, size - 1);
        break;
    default:
        FuzzStream(data + 1, size - 1);
        break;
    }
    return 0;
}
