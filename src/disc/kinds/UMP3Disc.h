// The names of an MP3 disc's files: every MP3 file is to end in ".mp3".
#pragma once

class CISOBuilder;
class CISODir;

class UMP3Disc {
public:
    static constexpr short kMissingSuffixAlert = 544;
    enum : short { kAddSuffixItem = 1, kCancelItem = 3 };

    // Asks before adding ".mp3" to the MP3 files that lack it; a cancel is
    // the silent failure 1 with no name changed.
    static void FixupMP3Extensions(CISOBuilder& builder);
    static void FixupMP3FileName(CISOBuilder& builder, CISODir* dir, long index);
};
