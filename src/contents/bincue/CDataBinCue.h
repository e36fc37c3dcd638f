// The content of one data track of a bin image: the track's sectors as the
// cue sheet places them, handed to the recorder as 2048-byte user data when
// the track is Mode 1 and as the image stores them otherwise.
//
// It has no content code of its own, so a disc holding one cannot be saved:
// its records would not reopen without the cue sheet beside them.
#pragma once

#include "src/disc/tracks/CTrackData.h"

#include <memory>

class CBinFile;

class CDataBinCue : public CTrackData {
public:
    static constexpr short kDataSectorSize = 2048;
    static constexpr short kRawSectorSize = 2352;
    // Where a raw Mode 1 sector keeps its user data.
    static constexpr long kUserDataOffset = 16;

    CDataBinCue();
    ~CDataBinCue() override;

    void SelectData() override;
    // data carries the 1-based track number; one out of the sheet's range
    // takes track 1. A file that is no bin image is reported and refused
    // with the silent failure, leaving the content as it was.
    OSErr UseFSSpec(const TFSSpec* spec, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec& spec) override;
    long GetNumSectors() override;
    short GetSectorSize() override;
    void GetDescription(TCFString& name, TCFString& info, TCFString* extra) override;
    // Sectors past the track's end come out as zeros; a conversion other
    // than raw Mode 1 to user data fails with -50.
    void ReadChunk(CChunk* chunk) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;
    Boolean HasPregapData() override;
    void SetAllowPregapData(unsigned char allow) override;

    CBinFile* GetBinFile() const { return fBinFile.get(); }

private:
    void ReadSectors(CChunk* chunk, long count);

    std::unique_ptr<CBinFile> fBinFile;
    Boolean fAllowPregap = true;
};
