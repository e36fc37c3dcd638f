// What the disc model knows of sound files: the byte order of CD audio
// sectors, and the type of a sound file that carries none.
#pragma once

#include "base/MacTypes.h"

class TFSSpec;

class USoundFile {
public:
    // Exchanges the two bytes of every 16-bit sample of whole 2352-byte
    // sectors, in place.
    static void SwapSectorFrames(char* buffer, long sectors);
    // The file's own type; for an untyped ".cdda", ".aif" or ".aiff" file
    // (any case): 'trak' on an audio CD, 'AIFF' when it opens as AIFF, else 0.
    static OSType GetFileType(const TFSSpec& file);
};
