// The content of one MPEG track of a Video CD or Super Video CD: raw
// 2352-byte Mode 2 Form 2 sectors, each framing 2324 bytes of an MPEG-1
// system or MPEG-2 program stream, between empty margin sectors. The stream
// comes from a file (of payloads, or of whole raw sectors) or from a virtual
// stream that the video-disc authoring makes while the disc is written.
//
// Document record ('TRCK', 44 bytes, big-endian): the file reference of the
// MPEG file (0 when none), 42 zero bytes.
#pragma once

#include "src/contents/UMissingImage.h"
#include "src/disc/tracks/CTrackData.h"

union CInfoPBRec;
class VirtualFileContents;

class CDataMPEG : public CTrackData {
public:
    static constexpr long kPayloadSize = 2324;
    static constexpr long kRawSize = 2352;
    static constexpr long kFrontMargin = 30, kRearMargin = 45;
    // A stream led by this many sectors or more brings its own margins.
    static constexpr long kOwnMarginsLead = 15;
    // The sectors searched for the first sequence header.
    static constexpr long kSearchedSectors = 45;
    static constexpr unsigned long kChooseFlags = 0xA5;
    // A file that holds no usable MPEG stream: ^1 its name.
    static constexpr short kMessages = 213, kNotMPEGItem = 13;
    // The picture format of the description.
    static constexpr short kDescriptions = 8101, kPALItem = 64, kNTSCItem = 65;
    static constexpr long kRecordSize = 44;
    static constexpr long kEntryPointsSize = 5;

    CDataMPEG();
    ~CDataMPEG() override;

    void SelectData() override;
    OSErr UseFSSpec(const TFSSpec* spec, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec& spec) override;
    Boolean GetFSSpec(TFSSpec& spec) override;
    long GetNumSectors() override;
    short GetSectorSize() override { return short(kRawSize); }
    void GetDescription(TCFString& name, TCFString& detail, TCFString* format) override;
    void PrepareToWrite(CProgressIndicator*) override;
    void DoneWriting() override;
    void ReadChunk(CChunk* chunk) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;

    // Takes the stream (owned from now on); -50 when the content has a file.
    virtual void UseVirtualFile(VirtualFileContents* contents, const TCFString& name, Int64 length, bool pal);

    long GetFileSectors();
    // Raw file: whether it is one, its margins and PAL flag; throws the
    // silent code after telling the user when the file is no MPEG stream.
    void CheckFile();
    // count payloads framed into raw sectors (a raw file's sectors as they
    // are), from the stream's current position.
    void ReadFileSectors(char* buffer, long count);
    // The 'EPL ' 128 of the file's resource fork, else a cleared block.
    void GetEntryPointsList();

    static bool FilterMPEGFiles(const CInfoPBRec* info, bool acceptMovies);

    // The video-disc authoring numbers the track before writing.
    void SetTrackNumber(long track) { fTrackNumber = track; }
    long GetTrackNumber() const { return fTrackNumber; }
    bool IsPAL() const { return fPAL; }
    bool IsRaw() const { return fRaw; }
    long GetFrontMargin() const { return fFrontMargin; }
    long GetRearMargin() const { return fRearMargin; }
    Handle GetEntryPoints() const { return fEntryPoints; }

private:
    // A silent stop after telling the user that file is no MPEG stream.
    [[noreturn]] void RefuseFile(CBigFile* file);
    bool FindSequenceHeader();
    void DropFile();
    void FillEmpty(char* buffer, long count);

    CBigFile* fFile = nullptr;
    bool fPAL = false;
    long fFileSectors = 0;
    // Sector 0 of the disc is never an MPEG track, so file number 0 is kept
    // for sectors no track owns until the authoring says otherwise.
    long fTrackNumber = 1;
    Handle fEntryPoints = nullptr;
    bool fRaw = false;
    OSType fFileType = 0;
    VirtualFileContents* fVirtual = nullptr;
    TCFString fVirtualName;
    Int64 fVirtualLength = 0;
    bool fVirtualOpen = false;
    long fFrontMargin = 0;
    long fRearMargin = 0;
};
