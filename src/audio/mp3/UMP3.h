// Whether a file is an MP3 file: by its ".mp3" suffix in any case, or by one
// of the file types MP3 files are given.
#pragma once

#include "base/MacTypes.h"

class TCFString;
class TFSSpec;

class UMP3 {
public:
    static bool HasMP3Suffix(const TCFString& name);
    static bool IsMP3FileType(unsigned long type);
    // type 0xFFFFFFFF: the file's own type.
    static bool IsMP3File(const TFSSpec& file, unsigned long type);
};
