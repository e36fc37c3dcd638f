// The content of the first track of a Video CD (or, with its flag, of a
// Super Video CD): an ISO 9660 tree laid out at construction with the
// folders and fixed files of the format. The video disc adds the files that
// depend on the disc's other tracks for each write (Finalize); they are
// taken away again when the write is done.
//
// Document record ('TRCK', 74 bytes): the disc name as a length-prefixed
// string of at most 73 characters, the rest zero.
#pragma once

#include "src/builders/iso/tISOTreeInfo.h"
#include "src/disc/tracks/CTrackData.h"

class CDisc;
class CISOBuilder;

class CDataVCD : public CTrackData {
public:
    enum ENames : short {
        kVolumeName = 0,
        kInfoFolder,
        kCDIFolder,
        kMPEGFolder,
        kCDDAFolder,
        kInfoFile,
        kEntriesFile,
        kMacOSFolder,
        kSegmentFolder,
        kLOTFile,
        kPSDFile,
        kTracksFile,
        kCDIApplication,
        kCDIFont,
        kCDIImage,
        kSearchFile
    };
    static constexpr long kInfoSize = 2048;
    static constexpr long kSearchSize = 98314;
    static constexpr long kRecordSize = 74;
    static constexpr long kMaxRecordedName = 73;
    // The resources of the CD-i player application: its real-time file
    // and its executable, each named by its resource name.
    static constexpr ResType kCDIType = 'VCD ';
    static constexpr short kRealTimeID = 0, kExecutableID = 1;
    // Not a blank disc in the recorder.
    static constexpr short kMessages = 204, kNotBlankItem = 6;

    explicit CDataVCD(bool svcd);
    ~CDataVCD() override;

    OSErr UseFSSpec(const TFSSpec* spec, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec& spec) override;
    long GetNumSectors() override;
    short GetSectorSize() override;
    void GetDescription(TCFString& name, TCFString& detail, TCFString* format) override;
    void PrepareToWrite(CProgressIndicator*) override;
    void PrepareToCheckSpeed(CProgressIndicator*) override;
    void DoneWriting() override;
    void ReadChunk(CChunk* chunk) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;

    // The name of an item of the tree: the first of two for a Super Video
    // CD, the second for a Video CD.
    virtual TCFString NameOf(ENames name) const;
    virtual void Recalc();
    virtual TCFString GetDiscName();
    virtual void SetDiscName(const TCFString& name);
    virtual void FinalizeVCD(CDisc* disc);
    virtual void ConfigureBuilder();
    // Made by the video disc; -50 here.
    virtual void Finalize(CDisc* disc, short pass);

    // The name of the MPEG file of a track (2: AVSEQ01), length-prefixed.
    void MPEGFileName(short track, unsigned char* name) const;
    // Every track from the second up to the first audio track must be MPEG.
    void AddQTMovies(CDisc* disc);
    // Brings the tree back to its fixed layout.
    void RemoveAllOptionalFiles(unsigned char unused);
    void CheckCDR();
    void SetCreateMacOSFolder(unsigned char create);

    CISOBuilder* GetBuilder() const { return fBuilder; }
    bool IsSVCD() const { return fSVCD; }

private:
    // The folder of that name in the root; 0 when it is missing.
    UInt32 FolderID(ENames name);
    void AddInfoFiles(UInt32 folder);
    void AddCDIFiles(UInt32 folder);

    CISOBuilder* fBuilder = nullptr;
    tISOTreeInfo fTreeInfo{};
    TCFString fExecutableName;
    TCFString fRealTimeName;
    bool fCreateMacOSFolder = false;
    bool fSVCD = false;
};
