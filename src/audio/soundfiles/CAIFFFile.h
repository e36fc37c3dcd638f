// AIFF and AIFF-C sound files: big-endian IFF chunks, the format in 'COMM',
// the samples in 'SSND'. Of AIFF-C only uncompressed 16-bit PCM is taken, in
// either byte order ('twos' most significant byte first, 'sowt' least).
#pragma once

#include "src/audio/soundfiles/CSoundFile.h"

class CAIFFFile : public CSoundFile {
public:
    // Reader codes: a compression other than 'twos' or 'sowt', a form other
    // than 'AIFF' or 'AIFC', and sample data that is missing, runs past the
    // file's end or is shorter than 'COMM' promises.
    static constexpr SInt32 kUnsupportedCompression = 6513;
    static constexpr SInt32 kNotAIFF = 6514;
    static constexpr SInt32 kBadSampleData = 6515;

    CAIFFFile();

    void GetDescription(TCFString& name, TCFString& kind) override;
    bool SoundBytesAreSwapped() override;
    void ParseSound() override;

    // A quick test: true with the format and the sample byte count, or false
    // with both cleared. Never throws.
    static bool IsValidAIFFFile(const TFSSpec& spec, tSoundInfo& info, Int64& length);

private:
    struct WalkState;
    // Handles the chunk at the walk's position; answers its size in the file
    // as the walk counts it.
    Int64 TakeChunk(const UInt8* bytes, long count, WalkState& state);
    void TakeFormat(const UInt8* bytes, long count, bool aifc);

    bool fSwapped = false;
};
