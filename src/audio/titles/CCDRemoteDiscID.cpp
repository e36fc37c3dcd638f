// The disc identifier, apart from the file's reading, so that a table of
// contents needs nothing more to name its disc.
#include "src/audio/titles/CCDRemote.h"

#include "src/audio/CTOC.h"
#include "src/foundation/text/MSF.h"

unsigned long CCDRemote::GetDiscID(const CTOC& toc) {
    if (toc.NumTracks() == 0) return 0;
    unsigned char bcd[3];
    Long2BCD(toc.LeadOutStart(1), bcd);
    return (static_cast<unsigned long>(toc.NumAudioTracksInSession(1) & 0xFF) << 24) |
           (static_cast<unsigned long>(bcd[0]) << 16) | (static_cast<unsigned long>(bcd[1]) << 8) | bcd[2];
}
