// The document file: numbered records in the resource fork, bulk data (saved
// file trees) in the data fork. A save writes everything into a temporary
// file and only then exchanges it with the document, so a failed save leaves
// the document as it was.
#pragma once

#include "base/MacTypes.h"
#include "src/disc/kinds/tDiscConfig.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

class CBigFile;
class CFile;
class CResFile;
class CRiduDORURDoc;

class CKavorSaver {
public:
    static constexpr long kBufferSize = 10240;
    static constexpr OSType kDocumentType = 'ZaZA';
    static constexpr OSType kCreator = 'ZAv3';

    // For saving into a temporary file that will replace document.
    explicit CKavorSaver(const TFSSpec& document);
    // For reading the document's open resource file (not owned).
    CKavorSaver(CResFile* file, bool readDiscRecord);
    CKavorSaver(const CKavorSaver&) = delete;
    CKavorSaver& operator=(const CKavorSaver&) = delete;
    virtual ~CKavorSaver();

    void CreateTempFile(short volume);
    void ExchangeFiles();

    short SaveConfiguration(unsigned long type, short id, Handle data);
    short SaveConfiguration(unsigned long type, short id, const void* data, long size);
    Handle GetConfigurationResource(unsigned long type, short id, unsigned char required);
    void GetConfiguration(unsigned long type, short id, void* data, long size);
    long GetConfigurationSize(unsigned long type, short id);

    void GetDiscConfiguration(tDiscConfig* config);
    void SaveDiscConfiguration(tDiscConfig* config);
    void SaveTrackConfiguration(short id, const void* data, long size);
    void GetTrackConfiguration(short id, void* data, long size);
    long GetTrackConfigurationSize(short id);

    void MakeCurrent();
    void SetDocument(CRiduDORURDoc* document) { fDocument = document; }
    CRiduDORURDoc* GetDocument() const { return fDocument; }
    const tDiscConfig& GetDiscRecord() const { return fDiscRecord; }
    bool GetStopOpening() const { return fStopOpening; }
    void SetStopOpening(bool stop) { fStopOpening = stop; }
    const TFSSpec& GetDocumentSpec() const { return fDocumentFile; }

    void AllocateDataFork(long size);
    void WriteToDataFork(const void* data, long count);
    void FlushDataForkBuffer();
    void ReadFromDataFork(void* data, long count);
    bool DataForkIsEmpty();

    short SaveFileReference(CFile* file);
    short SaveFileReference(const TFSSpec& spec);
    OSErr ResolveFileReference(short id, TFSSpec& spec);
    // The name of the item a reference was made for, kept in the reference
    // itself, so that a missing item can be named; empty when there is no
    // such reference.
    TCFString GetFileReferenceName(short id);
    short SaveVolumeReference(short volume);
    short ResolveVolumeReference(short id, unsigned char* volumeName);
    void ReportMissingVolume(const unsigned char* volumeName);

private:
    void OpenDataForkForReading();
    void RefillReadBuffer();
    void SyncDataFork();
    void ReplaceDocument();
    // The target and volume names a reference keeps. A missing reference
    // raises when required, else answers -192.
    OSErr ReadReferenceNames(short id, bool required, HFSUniStr255* name, HFSUniStr255* volume);
    void DiscardTempFile();

    CResFile* fResFile = nullptr;
    CBigFile* fDataFork = nullptr;
    bool fSaving;
    TFSSpec fDocumentFile;
    bool fStopOpening = false;
    char* fWriteBuffer = nullptr;
    long fBytesBuffered = 0;
    char* fReadBuffer = nullptr;
    long fReadPosition = 0;
    long fReadFill = 0;
    tDiscConfig fDiscRecord;
    CRiduDORURDoc* fDocument = nullptr;
    bool fCreatedDocument = false;
};
