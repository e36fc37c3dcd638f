/*
 * Saves a document to disk and reads it back: records and aliases go into resources, bulk data
 * into the data fork through a buffer. A save builds a temporary file, and the document itself
 * changes only when ExchangeFiles swaps the two; without that call the destructor throws the new
 * content away. AllocateDataFork has to precede WriteToDataFork, while reading opens the data fork
 * on first use. For reading, the resource file belongs to the caller and is not deleted here.
 */
#include "src/disc/CKavorSaver.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "files/aliases/Aliases.h"
#include "resources/Resources.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/files/StCurrentResFile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr SInt8 kReadPermission = 1;
constexpr SInt8 kReadWritePermission = 3;
// These types are part of the document format, so changing one makes the records in existing
// documents unreachable.
constexpr ResType kDiscRecordType = 'DISC';
constexpr ResType kTrackRecordType = 'TRCK';
constexpr ResType kAliasType = 'alis';
constexpr short kMissingVolumeMessages = 237;
constexpr short kMissingVolumeItem = 1;
constexpr unsigned char kNoName[1] = {0};

// Returns null when memory is short instead of throwing; the read and write paths then work
// unbuffered.
char* NewBufferCanFail() { return new (std::nothrow) char[CKavorSaver::kBufferSize]; }
} // namespace

CKavorSaver::CKavorSaver(const TFSSpec& document) : fSaving(true), fDocumentFile(document) {
    fDiscRecord.Clear();
    fDataFork = new CBigFile(false, false);
    try {
        // The temporary file goes on the document's own volume because FSExchangeObjects cannot
        // swap files across volumes.
        CreateTempFile(document.GetVolume());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the cleanup is
        // repeated here.
        delete fDataFork;
        DiscardTempFile();
        throw;
    }
}

// Reads from a file the caller has supplied and keeps; with fSaving false the destructor leaves it
// alone. If readDiscRecord is false, fDiscRecord stays cleared.
CKavorSaver::CKavorSaver(CResFile* file, bool readDiscRecord)
    : fResFile(file), fSaving(false), fDocumentFile(file->GetFSSpec()) {
    fDiscRecord.Clear();
    fDataFork = new CBigFile(false, false);
    if (readDiscRecord) {
        try {
            GetDiscConfiguration(&fDiscRecord);
        } catch (...) {
            delete fDataFork;
            throw;
        }
    }
}

// After ExchangeFiles the temporary file holds the previous document; after
// a failed save it holds the unfinished one. Either way it goes.
CKavorSaver::~CKavorSaver() {
    delete fDataFork;
    delete[] fWriteBuffer;
    delete[] fReadBuffer;
    if (fSaving) DiscardTempFile();
}

// Runs from the destructor and from a failing constructor, so errors are swallowed: one escaping
// here would end the program or hide the first failure.
void CKavorSaver::DiscardTempFile() {
    if (!fResFile) return;
    try {
        fResFile->DoClose(false);
        fResFile->ThrowOut();
    } catch (...) {
    }
    delete fResFile;
    fResFile = nullptr;
    // Still set only if an empty placeholder was made at the document's place and the exchange
    // never succeeded, so no earlier document is deleted here.
    if (fCreatedDocument) {
        try {
            UFSSpec::Delete(fDocumentFile, false);
        } catch (...) {
        }
    }
}

void CKavorSaver::CreateTempFile(short volume) {
    StCurrentResFile keep;
    fResFile = new CResFile;
    fResFile->SetResolveAlias(false);
    fResFile->Specify(UFSSpec::TempFileSpec(volume));
    fResFile->CreateNew(kCreator, kDocumentType);
    fResFile->Open(kReadWritePermission);
}

// Everything reaches the disk before the temporary file takes the
// document's name, so a crash leaves either document whole.
void CKavorSaver::ExchangeFiles() {
    if (!fSaving) return;
    // The last, partly filled buffer is written only by this call, and it needs the data fork
    // still open.
    FlushDataForkBuffer();
    fResFile->DoClose(true);
    if (fDataFork->IsOpen()) fDataFork->Close();
    SyncDataFork();
    ReplaceDocument();
}

// Opens the fork a second time just to flush it. The flush error is held back until the fork is
// closed, so a failure does not leave it open.
void CKavorSaver::SyncDataFork() {
    FSRef ref = fResFile->GetFSSpec().GetFSRef();
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    FSIORefNum fork = 0;
    FailOSErr(FSOpenFork(&ref, dataFork.length, dataFork.unicode, kReadPermission, &fork));
    OSErr err = FSFlushFork(fork);
    FSCloseFork(fork);
    FailOSErr(err);
}

// A document saved for the first time gets an empty file to exchange with;
// the temporary file then carries that away.
void CKavorSaver::ReplaceDocument() {
    if (!fDocumentFile.Exists()) {
        UFSSpec::CreateFile(fDocumentFile, kCreator, kDocumentType);
        fCreatedDocument = true;
    }
    FSRef temp = fResFile->GetFSSpec().GetFSRef();
    FSRef document = fDocumentFile.GetFSRef();
    if (OSErr err = FSExchangeObjects(&temp, &document)) UFSSpec::FailSaving(err, fDocumentFile);
    // The document's place now holds the finished content, so DiscardTempFile must no longer
    // delete it.
    fCreatedDocument = false;
}

// Unique1ID, AddResource and Get1Resource work on the current resource file, so callers switch to
// this one first and hold a StCurrentResFile around the change.
void CKavorSaver::MakeCurrent() {
    UseResFile(fResFile->GetRefNum());
    FailResError();
}

// Takes over the handle whether it succeeds or throws. An id of 0 asks for an unused one, and the
// id really used is returned. Any other id should be new for its type, since AddResource does not
// replace an existing resource.
short CKavorSaver::SaveConfiguration(unsigned long type, short id, Handle data) {
    StCurrentResFile keep;
    bool added = false;
    try {
        MakeCurrent();
        if (id == 0) {
            id = Unique1ID(type);
            FailResError();
        }
        AddResource(data, type, id, kNoName);
        FailResError();
        added = true;
        WriteResource(data);
        FailResError();
    } catch (...) {
        // Once added, the handle belongs to the resource map and must go through ReleaseResource;
        // before that it is an ordinary handle for DisposeHandle.
        if (added)
            ReleaseResource(data);
        else
            DisposeHandle(data);
        throw;
    }
    return id;
}

short CKavorSaver::SaveConfiguration(unsigned long type, short id, const void* data, long size) {
    Handle h = NewHandle(size);
    if (!h) LException::Throw(kNilObjectErr);
    if (size > 0) std::memcpy(*h, data, size_t(size));
    return SaveConfiguration(type, id, h);
}

// A missing resource gives null when not required and throws otherwise. The handle belongs to the
// resource map, so callers give it back with ReleaseResource, not DisposeHandle.
Handle CKavorSaver::GetConfigurationResource(unsigned long type, short id, unsigned char required) {
    StCurrentResFile keep;
    MakeCurrent();
    Handle h = Get1Resource(type, id);
    if (!h && required) {
        // Get1Resource can return null while ResError reports no error, so the null handle needs
        // its own check.
        FailResError();
        FailNILRes(h);
    }
    return h;
}

// A shorter resource leaves the rest of data zero; a longer one is cut.
void CKavorSaver::GetConfiguration(unsigned long type, short id, void* data, long size) {
    Handle h = GetConfigurationResource(type, id, true);
    std::memset(data, 0, size_t(size));
    // With size 120 and a resource of 100 bytes, 100 are copied and the last 20 stay zero; with
    // 150 bytes, the last 30 are ignored.
    long count = std::min<long>(size, GetHandleSize(h));
    if (count > 0) std::memcpy(data, *h, size_t(count));
    ReleaseResource(h);
}

long CKavorSaver::GetConfigurationSize(unsigned long type, short id) {
    Handle h = GetConfigurationResource(type, id, true);
    long size = GetResourceSizeOnDisk(h);
    ReleaseResource(h);
    return size;
}

void CKavorSaver::GetDiscConfiguration(tDiscConfig* config) {
    UInt8 record[tDiscConfig::kSize];
    GetConfiguration(kDiscRecordType, 1, record, tDiscConfig::kSize);
    config->Read(record);
}

void CKavorSaver::SaveDiscConfiguration(tDiscConfig* config) {
    // Changes the caller's record too: whatever version it was read with, it is written as the
    // current one.
    config->version = tDiscConfig::kVersion;
    UInt8 record[tDiscConfig::kSize];
    config->Write(record);
    SaveConfiguration(kDiscRecordType, 1, record, tDiscConfig::kSize);
}

void CKavorSaver::SaveTrackConfiguration(short id, const void* data, long size) {
    // The returned id is dropped, so a track saved with id 0 would land under a number the caller
    // never learns.
    SaveConfiguration(kTrackRecordType, id, data, size);
}

void CKavorSaver::GetTrackConfiguration(short id, void* data, long size) {
    GetConfiguration(kTrackRecordType, id, data, size);
}

long CKavorSaver::GetTrackConfigurationSize(short id) { return GetConfigurationSize(kTrackRecordType, id); }

// Without a buffer the container writes straight through rather than fail.
void CKavorSaver::AllocateDataFork(long size) {
    fDataFork->SetResolveAlias(false);
    fDataFork->Specify(fResFile->GetFSSpec());
    fDataFork->Open(kReadWritePermission);
    fDataFork->Allocate(Int64(size));
    delete[] fWriteBuffer;
    fWriteBuffer = NewBufferCanFail();
    fBytesBuffered = 0;
}

void CKavorSaver::WriteToDataFork(const void* data, long count) {
    auto* bytes = static_cast<const char*>(data);
    if (!fWriteBuffer) {
        fDataFork->WriteSome(const_cast<char*>(bytes), count);
        return;
    }
    while (count > 0) {
        // With room for 10 bytes and 25 coming in, 10 are copied, the full buffer is written out,
        // and the other 15 start it afresh.
        long piece = std::min(count, kBufferSize - fBytesBuffered);
        std::memcpy(fWriteBuffer + fBytesBuffered, bytes, size_t(piece));
        fBytesBuffered += piece;
        bytes += piece;
        count -= piece;
        if (fBytesBuffered == kBufferSize) FlushDataForkBuffer();
    }
}

void CKavorSaver::FlushDataForkBuffer() {
    if (!fWriteBuffer || fBytesBuffered <= 0) return;
    fDataFork->WriteSome(fWriteBuffer, fBytesBuffered);
    // Cleared only after the write has returned, so the bytes count as pending until then.
    fBytesBuffered = 0;
}

void CKavorSaver::OpenDataForkForReading() {
    fDataFork->SetResolveAlias(false);
    fDataFork->Specify(fResFile->GetFSSpec());
    fDataFork->Open(kReadPermission);
    delete[] fReadBuffer;
    fReadBuffer = NewBufferCanFail();
    // Equal position and fill mean an empty buffer, which makes the first read refill it.
    fReadPosition = 0;
    fReadFill = 0;
}

void CKavorSaver::ReadFromDataFork(void* data, long count) {
    if (!fDataFork->IsOpen()) OpenDataForkForReading();
    if (!fReadBuffer) {
        if (count > 0) fDataFork->ReadSome(data, count);
        return;
    }
    auto* bytes = static_cast<char*>(data);
    while (count > 0) {
        // With 10 unread bytes and 25 wanted, the first round copies 10, the next refills and
        // copies 15. If the file ends between them, the refill throws eofErr with those 10 already
        // in the caller's memory.
        if (fReadPosition >= fReadFill) RefillReadBuffer();
        long piece = std::min(count, fReadFill - fReadPosition);
        std::memcpy(bytes, fReadBuffer + fReadPosition, size_t(piece));
        fReadPosition += piece;
        bytes += piece;
        count -= piece;
    }
}

void CKavorSaver::RefillReadBuffer() {
    Int64 left = fDataFork->GetLength() - fDataFork->GetMark();
    // The comparison is made in 64 bits and the remainder narrowed to long only when it is below
    // the buffer size, so a very long file cannot overflow it.
    long fill = left < Int64(kBufferSize) ? long(left.Value()) : kBufferSize;
    if (fill <= 0) LException::Throw(eofErr);
    fDataFork->ReadSome(fReadBuffer, fill);
    fReadFill = fill;
    fReadPosition = 0;
}

bool CKavorSaver::DataForkIsEmpty() {
    // A read of zero bytes copies nothing but opens the data fork, which GetLength needs.
    if (!fDataFork->IsOpen()) ReadFromDataFork(nullptr, 0);
    return fDataFork->GetLength() == Int64(0);
}

short CKavorSaver::SaveFileReference(CFile* file) { return SaveFileReference(file->GetFSSpec()); }

// Relative to the document when both lie on one volume, so that a document
// moved together with its files still finds them. The alias is made from the
// document's own place, which therefore has to exist: a new document gets an
// empty file there, taken away again unless the save completes.
short CKavorSaver::SaveFileReference(const TFSSpec& spec) {
    FSRef target = spec.GetFSRef();
    bool relative = spec.GetVolume() == fDocumentFile.GetVolume();
    if (relative && fSaving && !fDocumentFile.Exists()) {
        UFSSpec::CreateFile(fDocumentFile, kCreator, kDocumentType);
        fCreatedDocument = true;
    }
    FSRef document;
    bool hasDocument = relative && fDocumentFile.GetFSRef(document);
    AliasHandle alias = nullptr;
    FailOSErr(FSNewAlias(hasDocument ? &document : nullptr, &target, &alias));
    // Id 0 lets the resource get a free number; the caller has to keep the returned id to find the
    // alias again. The alias handle is handed over here.
    return SaveConfiguration(kAliasType, 0, reinterpret_cast<Handle>(alias));
}

// A missing alias resource throws, whereas an alias that does not resolve gives an error code and
// leaves spec untouched.
OSErr CKavorSaver::ResolveFileReference(short id, TFSSpec& spec) {
    Handle h = GetConfigurationResource(kAliasType, id, true);
    FSRef document, target;
    bool hasDocument = fDocumentFile.GetFSRef(document);
    OSErr err = FSResolveAlias(hasDocument ? &document : nullptr, reinterpret_cast<AliasHandle>(h), &target,
                               nullptr);
    ReleaseResource(h);
    if (err) return err;
    spec = TFSSpec(target);
    return noErr;
}

short CKavorSaver::SaveVolumeReference(short volume) {
    // Directory ID 2 is the root of an HFS volume, so a volume is stored as an alias to its root
    // folder.
    TFSSpec root(volume, 2);
    if (!root.Exists()) LException::Throw(nsvErr);
    return SaveFileReference(root);
}

// 0 when the volume is missing and the caller gave a buffer to decide with.
short CKavorSaver::ResolveVolumeReference(short id, unsigned char* volumeName) {
    HFSUniStr255 volume{};
    // The name comes from the alias record itself, so it is available even when the volume is not
    // mounted.
    FailOSErr(ReadReferenceNames(id, true, nullptr, &volume));
    unsigned char name[256];
    TCFString(volume).PString(name, 255);
    // The caller's buffer gets a Pascal string, on success as well, and needs room for up to 256
    // bytes.
    if (volumeName) std::memcpy(volumeName, name, size_t(name[0]) + 1);
    TFSSpec root;
    if (ResolveFileReference(id, root) == noErr) return root.GetVolume();
    if (volumeName) return 0;
    ReportMissingVolume(name);
    LException::Throw(kSilentErr);
}

// Gives the name stored when the alias was made, without looking for the file; a missing or
// unreadable alias gives an empty string.
TCFString CKavorSaver::GetFileReferenceName(short id) {
    HFSUniStr255 name{};
    return ReadReferenceNames(id, false, &name, nullptr) == noErr ? TCFString(name) : TCFString();
}

// Either output may be null when it is not wanted. Without the resource this throws if it is
// required and returns resNotFound if not.
OSErr CKavorSaver::ReadReferenceNames(short id, bool required, HFSUniStr255* name, HFSUniStr255* volume) {
    Handle h = GetConfigurationResource(kAliasType, id, required);
    if (!h) return resNotFound;
    OSErr err = FSCopyAliasInfo(reinterpret_cast<AliasHandle>(h), name, volume);
    ReleaseResource(h);
    return err;
}

// Only tells the user; ResolveVolumeReference throws afterwards to end the operation.
void CKavorSaver::ReportMissingVolume(const unsigned char* volumeName) {
    UMessenger::ParamText(TCFString(), TCFString(volumeName), TCFString(), TCFString());
    UMessenger::PostMessage(kMissingVolumeMessages, kMissingVolumeItem);
}
