// Fills a title information from a finished VOB file (walking its navigation
// packs and reading the stream headers of its first VOBU) or from the media
// information the multiplexer collected; and the two audio header tests that
// recognise a VOB's sound.
#pragma once

#include "src/video/dvd/CDVDTitleInfo.h"

class BitIO;
class CMediaInformation;

class UDVDTitleInfo {
public:
    static constexpr Int64 kSegmentSize = 0x3FFF8000;
    static void SetInfoFromVobFile(const TFSSpec& vob, CDVDTitleInfo& info);
    static void SetInfoFromMediaInformation(CMediaInformation& media, CDVDTitleInfo& info);

private:
    static void ReadStreamAttributes(const unsigned char* vobu, unsigned long sectors, CDVDTitleInfo& info);
};

bool IsValidLayer2Header(unsigned long header, unsigned long& channels);
bool IsValidAC3Header(BitIO& io, unsigned long& channels);
