// A sectorizer whose sectors go into one memory block, one after the other,
// or nowhere (a dry run that only counts them).
#pragma once

#include "src/images/sectors/CSectorizer.h"

class CMemSectorizer : public CSectorizer {
public:
    // destination may be null; it must hold every sector that will come.
    CMemSectorizer(char* destination, char* buffer, long capacity, short sectorSize);

    long BytesOutput() const { return fBytesOutput; }

protected:
    void OutputSectors(char* data, long count) override;

private:
    char* fDestination;
    long fBytesOutput = 0;
};
