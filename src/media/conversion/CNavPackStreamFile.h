// A DVD stream written to a file, sector by sector, where each empty
// navigation pack takes the clock and rate of the pack that follows it (less
// one sector's time), as a navigation pack must.
#pragma once

#include "src/media/pipeline/CMediaConverterDataConsumerFile.h"

#include <vector>

class CNavPackStreamFile : public CMediaConverterDataConsumerFile {
public:
    CNavPackStreamFile(const TFSSpec& spec, UInt32 fileType, UInt32 creator, SInt32 muxRate);
    ~CNavPackStreamFile() override;
    void ConsumeData(const void* data, SInt32 length) override;
    // Writes what is held back; the last navigation pack follows the pack
    // before it.
    void Finish();

private:
    void TakeSector(const unsigned char* sector);

    SInt32 fMuxRate;
    std::vector<unsigned char> fPartial;
    std::vector<unsigned char> fHeld;
    SInt64 fLastSCR = -1;
};
