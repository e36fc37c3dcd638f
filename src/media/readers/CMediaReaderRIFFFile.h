// A RIFF CDXA file: a 44-byte little-endian header, then raw 2352-byte
// sectors whose payloads form the stream.
#pragma once

#include "src/media/readers/CMediaReaderRegularFile.h"
#include "src/media/readers/CMediaReaderSectorized.h"

class CMediaReaderRIFFFile : public CMediaReaderSectorized {
public:
    explicit CMediaReaderRIFFFile(const TFSSpec& spec);
    ~CMediaReaderRIFFFile() override;

    void Open() override;
    void Close() override;
    void RefillSectors(UInt32 sector) override;

    // Opens the reader and checks the header: 0 with the data's start and
    // length, or -50.
    static OSErr OpenRIFFFile(CMediaReaderRegularFile& reader, SInt64& start, SInt64& length);
    static bool IsRIFFFile(const TFSSpec& spec);

private:
    CMediaReaderRegularFile fFile;
};
