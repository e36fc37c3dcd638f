// The online CD-title database: look-up and submission of the names of an
// audio CD through the title-database client library, and the service's
// classic disc id.
#pragma once

#include "base/MacTypes.h"

class CTOC;

class UCDDB {
public:
    // The service's 32-bit disc id: digit sums of the track starts, the
    // length of session 1 in seconds and its track count.
    static unsigned long GetCDDBID(CTOC& toc);
    // The service's text form of a table of contents: the disc address of
    // every track of session 1, then of its lead-out, separated by blanks.
    static constexpr long kTOCTextSize = 1024;
    static void GetCddbTOC(CTOC* toc, char* text);

private:
    static long cddb_sum(int n);
};
