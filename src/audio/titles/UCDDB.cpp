#include "src/audio/titles/UCDDB.h"

#include "src/audio/CTOC.h"
#include "src/foundation/text/MSF.h"

#include <cstdio>
#include <string>

long UCDDB::cddb_sum(int n) {
    long sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

unsigned long UCDDB::GetCDDBID(CTOC& toc) {
    short tracks = toc.NumTracksInSession(1);
    long sum = 0;
    for (short i = 1; i <= tracks; ++i) {
        MSF start;
        SectorsToMSF(toc.TrackStart(i), &start);
        // Two seconds for the 150 sectors before logical sector 0.
        sum += cddb_sum(int(start.minutes * 60 + start.seconds + 2));
    }
    MSF length;
    SectorsToMSF(toc.SessionSize(1), &length);
    unsigned long seconds = static_cast<unsigned long>(length.minutes * 60 + length.seconds);
    return (static_cast<unsigned long>(sum % 255) << 24 | seconds << 8 | static_cast<unsigned long>(tracks)) &
           0xFFFFFFFFUL;
}

void UCDDB::GetCddbTOC(CTOC* toc, char* text) {
    std::string out;
    short tracks = toc->NumTracksInSession(1);
    for (short i = 1; i <= tracks; ++i)
        out += std::to_string(toc->TrackStart(i) + 150) + " ";
    out += std::to_string(toc->LeadOutStart(1) + 150);
    std::snprintf(text, size_t(kTOCTextSize), "%s", out.c_str());
}
