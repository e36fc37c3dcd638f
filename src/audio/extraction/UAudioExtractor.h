// One audio track of the disc turned into a 16-bit stereo 44.1 kHz AIFF
// file: the track's reader fills a pool of four 75-sector chunks on one
// thread, the AIFF writer empties it on another, while the main thread
// keeps the interface alive.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

class CProgressIndicator;
class CTrack;

class UAudioExtractor {
public:
    // Returns when the file is complete; throws on failure, or the silent
    // code when cancelled, and leaves no file behind.
    static void ExtractTrack(CTrack* track, const TFSSpec& target, CProgressIndicator* progress);
    // name in the folder of spec, numbered when it is taken. A name from a
    // title loses its "/" and NUL; "." and ".." are refused (-50).
    static void MakeUniqueTargetFSSpec(TFSSpec& spec, const TCFString& name);
    // 0 when the volume has room for bytes (counting the file replaced);
    // else tells the user and stops with the silent code.
    static OSErr CheckVolumeFreeSpace(unsigned long bytes, TFSSpec* replaced, short volume);

    static constexpr short kStrings = 247;
};
