/*
 * Serves the sectors of an image file to the writer in chunks and keeps the sector size and count
 * that go with it. A file from the dialog, the caller or a document goes through UseFSSpec to
 * UseFile, which opens it, lets CheckImageFile guess the size and then adopts it. SetSectorSize
 * replaces the guess when the user or the document gives another size, and works from
 * fImageLength, so the image has to be in place first. ReadChunk relies on the same size and
 * length to find its bytes.
 */
#include "src/contents/UMissingImage.h"
#include "src/contents/xa/CDataXAImage.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "files/Files.h"
#include "src/contents/bincue/CBinFile.h"
#include "src/contents/xa/CBlocksizeDLOG.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/navigation/CMinFileSizeFilter.h"
#include "src/framework/navigation/UNavigation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr SInt64 kMaxImageLength = SInt64(1) << 32;
constexpr short kReferenceOffset = 0, kSectorSizeOffset = 2;

bool IsKnownSectorSize(short size) { return size == 2056 || size == 2332 || size == 2352; }

} // namespace

CDataXAImage::CDataXAImage() = default;

CDataXAImage::~CDataXAImage() { delete fImage; }

bool CDataXAImage::AskChooseAnyFile(TFSSpec& file) {
    CMinFileSizeFilter filter(kMinImageSize);
    return UNavigation::AskChooseAnyFile(file, nullptr, kChooseFlags, nullptr, &filter, nullptr, false);
}

void CDataXAImage::SelectData() {
    TFSSpec file;
    if (!AskChooseAnyFile(file)) LException::Throw(kSilentErr);
    UseFSSpec(&file, nullptr);
}

OSErr CDataXAImage::UseFSSpec(const TFSSpec* file, void* track) {
    if (!file) {
        SelectData();
        return noErr;
    }
    auto number = long(reinterpret_cast<std::intptr_t>(track));
    UseFile(number != 0 ? new CBinFile(*file, number) : new CBigFile(*file, true));
    return noErr;
}

Boolean CDataXAImage::RequiresFSSpec(const TFSSpec& file) {
    return fImage && fImage->GetFSSpec() == file;
}

void CDataXAImage::GetDescription(TCFString& name, TCFString& size, TCFString* extra) {
    name = fImage ? fImage->GetName() : TCFString();
    size = fImage ? BytesToSmartMBString((unsigned long)fImageLength) : TCFString();
    if (extra) *extra = TCFString();
}

// The first size that divides the length wins, so 4835712 bytes, which is 2056 * 2352, counts as
// 2352 sectors of 2056. An empty file gives 2056 and no sectors.
Boolean CDataXAImage::CheckImageFile(CBigFile* file) {
    SInt64 length = file->GetLength().Value();
    for (short size : {2056, 2352, 2332}) {
        if (length % size == 0) {
            fSectorSize = size;
            fNumSectors = SInt32(length / size);
            return true;
        }
    }
    fSectorSize = 2352;
    fNumSectors = SInt32((length + 2351) / 2352);
    return true;
}

void CDataXAImage::SetSectorSize(short size) {
    fSectorSize = size;
    // Rounds up so that a partial last sector counts: 5000 bytes at 2056 make 3 sectors.
    fNumSectors = SInt32((SInt64(fImageLength) + size - 1) / size);
}

void CDataXAImage::WarnUnlessWholeSectors() {
    if (SInt64(fSectorSize) * fNumSectors == SInt64(fImageLength)) return;
    SysBeep(1);
    UMessenger::ParamText(TCFString(), fImage->GetName(), TCFString(), TCFString());
    UMessenger::PostMessage(kMessages, kPartialSectorItem);
}

void CDataXAImage::UseFile(CBigFile* file) {
    // Holds the new file until it is adopted, so each throw below disposes of it; the former image
    // is deleted only after the new one has passed.
    std::unique_ptr<CBigFile> owned(file);
    file->Open(fsRdPerm);
    if (file->GetLength().Value() >= kMaxImageLength) LException::Throw(paramErr);
    if (!CheckImageFile(file)) LException::Throw(kSilentErr);
    delete fImage;
    fImage = owned.release();
    // The narrowing loses nothing because longer images were refused above.
    fImageLength = UInt32(fImage->GetLength().Value());
    WarnUnlessWholeSectors();
    RestoreChangedFlag(1);
}

void CDataXAImage::DoBlockSizeDLOG() {
    if (!fImage) return;
    // The dialog works on a copy, so fSectorSize changes only after the user confirms.
    short size = fSectorSize;
    auto* dialog = new CBlocksizeDLOG;
    bool confirmed = false;
    try {
        dialog->IBlocksizeDLOG(gApplication);
        confirmed = dialog->DoBlocksizeDLOG(&size);
    } catch (...) {
        delete dialog;
        throw;
    }
    delete dialog;
    if (!confirmed) return;
    if (size != fSectorSize) RestoreChangedFlag(1);
    SetSectorSize(size);
    WarnUnlessWholeSectors();
}

// Reads by position rather than at the image's mark, so a chunk holds its
// own sectors whatever was read before it.
void CDataXAImage::ReadChunk(CChunk* chunk) {
    SInt64 wanted = SInt64(chunk->Count()) * fSectorSize;
    SInt64 start = SInt64(chunk->FirstSector()) * fSectorSize;
    // With 5000 bytes at 2056, a chunk of two sectors from sector 2 starts at 4112 and wants 4112:
    // 888 bytes are read and 3224 zeroed. A chunk wholly past the end clamps to 0 and is all
    // zeros.
    SInt64 n = std::clamp<SInt64>(SInt64(fImageLength) - start, 0, wanted);
    try {
        if (!fImage) LException::Throw(paramErr);
        if (n > 0) fImage->Read(chunk->Sectors(), long(n), Int64(start));
        std::memset(chunk->Sectors() + n, 0, size_t(wanted - n));
    } catch (const LException& e) {
        // The failure is stored instead of passed on, so the calls below still complete the chunk
        // and take it through the queue.
        chunk->SetError(short(e.GetErrorCode()));
    }
    chunk->SetFilled(chunk->Count());
    chunk->SetSectorSize(fSectorSize);
    chunk->PopQueue();
}

void CDataXAImage::Save(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    short reference = fImage ? saver.SaveFileReference(fImage) : 0;
    WriteBE16(record + kReferenceOffset, UInt16(reference));
    WriteBE16(record + kSectorSizeOffset, UInt16(fSectorSize));
    saver.SaveTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(0);
}

// A stored size other than the three this content knows would make no
// sectors; the guess then stands.
Boolean CDataXAImage::Open(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize];
    saver.GetTrackConfiguration(track, record, kRecordSize);
    auto reference = short(ReadBE16(record + kReferenceOffset));
    auto stored = short(ReadBE16(record + kSectorSizeOffset));
    TFSSpec file;
    // A stored reference of 0 takes the same path as a file that cannot be found.
    OSErr err = reference != 0 ? saver.ResolveFileReference(reference, file) : OSErr(fnfErr);
    if (err)
        ImageIsMissing(saver, reference);
    else
        UseFSSpec(&file, nullptr);
    // This has to follow UseFSSpec, since adopting an image overwrites the size with the guess.
    if (stored != fSectorSize && IsKnownSectorSize(stored)) SetSectorSize(stored);
    return true;
}

void CDataXAImage::ImageIsMissing(CKavorSaver& saver, short reference) {
    // Passing no file brings up the file dialog through SelectData, so cancelling there throws;
    // when AskToLocate answers false the content stays without an image.
    if (UMissingImage::AskToLocate(saver, reference)) UseFSSpec(nullptr, nullptr);
}
