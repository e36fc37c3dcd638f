/*
 * Accepts a file by its Finder type first, then by a .CDDA name suffix, and otherwise leaves the
 * decision to UMP3's own test.
 */
#include "src/audio/mp3/CAudioFileFilter.h"

#include "src/audio/mp3/UMP3.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

bool CAudioFileFilter::FileAccepted(const TFSSpec& spec, const FInfo& finderInfo) {
    OSType type = finderInfo.fdType;
    if (type == 'AIFC' || type == 'AIFF' || type == 'Sd2f' || type == 'trak')
        return true;
    if (spec.GetName().Capitalize().HasSuffix(TCFString(".CDDA")))
        return true;
    return UMP3::IsMP3File(spec, type);
}
