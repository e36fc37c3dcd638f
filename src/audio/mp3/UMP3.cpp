/*
 * Judges a file by its name first and by its type code only when the name does not fit; the
 * contents are not read.
 */
#include "src/audio/mp3/UMP3.h"

#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

#include <algorithm>
#include <iterator>

bool UMP3::HasMP3Suffix(const TCFString& name) {
    return name.Capitalize().HasSuffix(TCFString(".MP3"));
}

bool UMP3::IsMP3FileType(unsigned long type) {
    // Types are compared exactly, so case and the trailing space both count.
    static const unsigned long kTypes[] = {'MP3 ', 'MP3U', 'MPEG', 'MPG2', 'MPG3', 'Mp3 ',
                                           'Mpeg', 'PLAY', 'mp3 ', 'mp3!', 'mpeg'};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

bool UMP3::IsMP3File(const TFSSpec& file, unsigned long type) {
    if (HasMP3Suffix(file.GetName()))
        return true;
    return IsMP3FileType(type == 0xFFFFFFFF ? file.GetFileType() : type);
}
