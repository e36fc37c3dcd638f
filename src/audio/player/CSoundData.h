// Where the preview player's sound comes from: CD-DA sectors of 2352 bytes,
// read in order from a position.
#pragma once

class CSoundData {
public:
    CSoundData() = default;
    CSoundData(const CSoundData&) = delete;
    CSoundData& operator=(const CSoundData&) = delete;
    virtual ~CSoundData() = default;

    virtual void SeekToSector(long) {}
    virtual void ReadSectors(char* buffer, unsigned long count) = 0;
    virtual long GetNumSectors() { return 0; }
};
