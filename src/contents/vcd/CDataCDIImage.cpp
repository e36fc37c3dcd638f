/*
 * Adopts a raw disc image as a track's content and hands out its sectors. A file reaches UseFile
 * through UseFSSpec, and CheckImageFile must accept it before it replaces the current one; that
 * check also fixes where the track starts, how long it is and whether it needs descrambling.
 * Reading is sequential: ReadFirstSectors resets cCurOffset and the file mark, and ReadSectors
 * moves both on. Save stores a file reference, which Open resolves and puts through the same check
 * again.
 */
#include "src/contents/vcd/CDataCDIImage.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "src/contents/ScrambleBlock.h"
#include "src/contents/UMissingImage.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/navigation/CMinFileSizeFilter.h"
#include "src/framework/navigation/UNavigation.h"

#include <algorithm>
#include <cstring>
#include <memory>

SInt64 CDataCDIImage::cCurOffset = 0;

namespace {

constexpr SInt64 kDescriptorByte = 16 * CDataCDIImage::kRawSize;
constexpr long kUserData = 24;

// Two letters after the type byte suffice, so the labels CD001 of ISO 9660 and CD-I of CD-i both
// match.
bool IsDescriptor(const char* sector) {
    return sector[kUserData] == 1 && sector[kUserData + 1] == 'C' && sector[kUserData + 2] == 'D';
}

} // namespace

bool FindPrimaryVolumeDescriptor(CBigFile* file, SInt64* offset, unsigned char* scrambled) {
    const SInt64 length = file->GetLength().Value();
    char sector[CDataCDIImage::kRawSize];
    for (SInt64 at : {kDescriptorByte, kDescriptorByte + CDataCDIImage::kPregapBytes}) {
        // The candidates are bytes 37632 and 390432, 16 and 166 times 2352; one whose sector would
        // run past the end of the file is passed over.
        if (at + CDataCDIImage::kRawSize > length) continue;
        file->Read(sector, CDataCDIImage::kRawSize, Int64(at));
        for (unsigned char plain : {1, 0}) {
            // The plain test must come first, because ScrambleBlock changes the buffer in place;
            // the next candidate reads it afresh.
            if (!plain) ScrambleBlock(sector);
            if (!IsDescriptor(sector)) continue;
            *offset = at;
            *scrambled = !plain;
            return true;
        }
    }
    return false;
}

bool CDIAlert(const TCFString& fileName, short item) {
    if (item == 0) return true;
    SysBeep(1);
    UMessenger::ParamText(TCFString(), fileName, TCFString(), TCFString());
    UMessenger::PostMessage(CDataCDIImage::kMessages, item);
    return false;
}

CDataCDIImage::CDataCDIImage() = default;

CDataCDIImage::~CDataCDIImage() { delete fFile; }

void CDataCDIImage::SelectData() {
    TFSSpec file;
    CMinFileSizeFilter filter(kMinImageSize);
    if (!UNavigation::AskChooseAnyFile(file, nullptr, kChooseFlags, nullptr, &filter, nullptr, false))
        LException::Throw(kSilentErr);
    UseFSSpec(&file, nullptr);
}

OSErr CDataCDIImage::UseFSSpec(const TFSSpec* spec, void*) {
    if (!spec) {
        SelectData();
        return noErr;
    }
    UseFile(new CBigFile(*spec, true));
    return noErr;
}

void CDataCDIImage::UseFile(CBigFile* file) {
    // Holds the new file until the check passes, so a throw disposes of it and leaves the old
    // file, offset and length in use.
    std::unique_ptr<CBigFile> owned(file);
    file->Open(fsRdPerm);
    if (!CheckImageFile(file)) LException::Throw(kSilentErr);
    delete fFile;
    fFile = owned.release();
    RestoreChangedFlag(1);
}

Boolean CDataCDIImage::CheckImageFile(CBigFile* file) {
    const SInt64 length = file->GetLength().Value();
    const TCFString name = file->GetName();
    if (length < kMinImageSize) return CDIAlert(name, kTooShortItem);
    if (length % kRawSize != 0) return CDIAlert(name, kPartialSectorItem);
    SInt64 descriptor = 0;
    unsigned char scrambled = 0;
    if (!FindPrimaryVolumeDescriptor(file, &descriptor, &scrambled)) return CDIAlert(name, kNoDescriptorItem);
    // A descriptor at 390432 gives offset 352800, so an image of 1000 sectors yields a track of
    // 850.
    fOffset = descriptor - kDescriptorByte;
    fLength = length - fOffset;
    fScrambled = scrambled != 0;
    return true;
}

Boolean CDataCDIImage::RequiresFSSpec(const TFSSpec& spec) { return fFile && fFile->GetFSSpec() == spec; }

Boolean CDataCDIImage::GetFSSpec(TFSSpec& spec) {
    if (!fFile) return false;
    spec = fFile->GetFSSpec();
    return true;
}

long CDataCDIImage::GetNumSectors() { return long((fLength + kRawSize - 1) / kRawSize); }

void CDataCDIImage::GetDescription(TCFString& name, TCFString& detail, TCFString* format) {
    name = TCFString();
    detail = TCFString();
    if (format) *format = TCFString();
    if (!fFile) return;
    name = fFile->GetName();
    detail = TCFString(kDescriptions, kImageSizeItem)
                 .PlugParams(TCFString::Int(GetNumSectors()), BytesToMBString(Int64(fLength + fOffset), 1));
}

OSErr CDataCDIImage::ReadFirstSectors(char* buffer, long count) {
    cCurOffset = 0;
    if (fFile) fFile->SetMark(Int64(fOffset));
    return ReadSectors(buffer, count);
}

// A track that ends within the chunk leaves the rest of it empty.
OSErr CDataCDIImage::ReadSectors(char* buffer, long count) {
    const SInt64 wanted = SInt64(count) * kRawSize;
    // With 2 of 10 sectors left and 5 wanted, n is 4704 of 11760 bytes and the other 7056 are
    // zeroed. Without a file n is 0 and the whole buffer is zeroed.
    const SInt64 n = fFile ? std::clamp<SInt64>(fLength - cCurOffset, 0, wanted) : 0;
    if (n > 0) fFile->ReadSome(buffer, long(n));
    std::memset(buffer + n, 0, size_t(wanted - n));
    if (fScrambled) ScrambleBlocks(buffer, long((n + kRawSize - 1) / kRawSize));
    cCurOffset += n;
    return noErr;
}

void CDataCDIImage::Save(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    const short reference = fFile ? saver.SaveFileReference(fFile) : 0;
    WriteBE16(record, UInt16(reference));
    saver.SaveTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(0);
}

Boolean CDataCDIImage::Open(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize];
    saver.GetTrackConfiguration(track, record, kRecordSize);
    const auto reference = short(ReadBE16(record));
    TFSSpec file;
    // Reference 0 means that Save had no file, so it counts as not found without asking the saver.
    const OSErr err = reference != 0 ? saver.ResolveFileReference(reference, file) : OSErr(fnfErr);
    if (err) {
        // A file located by hand goes through UseFile, which sets the changed flag; returning here
        // keeps it set, since the stored reference did not lead to that file.
        if (UMissingImage::AskToLocate(saver, reference)) SelectData();
        return true;
    }
    UseFSSpec(&file, nullptr);
    RestoreChangedFlag(0);
    return true;
}
