#include "src/contents/sound/CDataSoundQT.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/contents/UMissingImage.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/ui/UTCLIconServices.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr long kSector = CDataAudio::kAudioSectorSize;
enum : long { kReferenceAt = 0, kPauseAt = 4, kTitleAt = 8 };
constexpr long kMinReopenedPause = 5;

bool IsProtectedName(const TCFString& name) {
    char text[1024] = {};
    name.UTF8(sizeof text, text);
    const size_t length = std::strlen(text);
    return length >= 4 && strcasecmp(text + length - 4, ".m4p") == 0;
}

} // namespace

CDataSoundQT::CDataSoundQT() = default;

CDataSoundQT::~CDataSoundQT() {
    fConverter.reset();
    fFile.reset();
}

OSErr CDataSoundQT::UseFSSpec(const TFSSpec* file, void*) {
    if (!file) return noErr;
    // Protected store purchases cannot be decoded.
    if (IsProtectedName(file->GetName())) LException::Throw(kSilentErr);
    if (fFile && fFile->GetFSSpec() == *file) return noErr;
    fConverter.reset();
    fFile.reset();
    auto made = std::make_unique<CBigFile>(*file, true);
    auto converter = std::make_unique<CQTSoundConverter>(made.get());
    made->Open(fsRdPerm);
    fFile = std::move(made);
    fConverter = std::move(converter);
    return noErr;
}

Boolean CDataSoundQT::RequiresFSSpec(const TFSSpec& spec) { return fFile && fFile->GetFSSpec() == spec; }

Boolean CDataSoundQT::GetFSSpec(TFSSpec& spec) {
    if (!fFile) return false;
    fFile->UpdateFileInfo();
    spec = fFile->GetFSSpec();
    return true;
}

void CDataSoundQT::MakeConverter() {
    if (!fConverter && fFile) fConverter = std::make_unique<CQTSoundConverter>(fFile.get());
}

long CDataSoundQT::GetNumSectors() {
    if (!fConverter) return 0;
    return long(UInt32((fConverter->GetDataSize().Value() + kSector - 1) / kSector));
}

void CDataSoundQT::GetDescription(TCFString& name, TCFString& kind, TCFString* extra) {
    name = kind = TCFString();
    if (extra) *extra = TCFString();
    if (!fFile) return;
    name = fTitle.IsEmpty() ? fFile->GetFSSpec().GetName() : fTitle;
    // The platform names no kinds of its own.
    kind = TCFString(kKindStrings, kMovieSoundKindItem);
}

void CDataSoundQT::SetCDTextInfo(long index, const TCFString& text) {
    CDataAudio::SetCDTextInfo(index, text);
    if (index == 0) fTitle = text;
}

void CDataSoundQT::SetTrackTitle(const TCFString* title) {
    if (title) {
        if (title->CompareTo(fTitle, 0) != 0) SetCDTextInfo(0, *title);
    } else if (fFile && fTitle.IsEmpty()) {
        SetCDTextInfo(0, fFile->GetFSSpec().GetName());
    }
}

void CDataSoundQT::DoneWriting() {
    if (fConverter) fConverter->DoneWriting();
}

void CDataSoundQT::SeekTo(long sector) {
    MakeConverter();
    if (!fConverter) return;
    const SInt64 position = std::clamp<SInt64>(SInt64(sector) * kSector, 0, fConverter->GetDataSize().Value());
    fConverter->SetPosition(position);
}

OSErr CDataSoundQT::ReadFirstSectors(char* buffer, long count) {
    try {
        SeekTo(0);
    } catch (const LException& e) {
        std::memset(buffer, 0, size_t(count) * kSector);
        return OSErr(e.GetErrorCode());
    } catch (...) {
        std::memset(buffer, 0, size_t(count) * kSector);
        return -1;
    }
    return ReadSectors(buffer, count);
}

OSErr CDataSoundQT::ReadSectors(char* buffer, long count) {
    const long wanted = count * kSector;
    long done = 0;
    OSErr status = noErr;
    try {
        MakeConverter();
        if (!fConverter) LException::Throw(paramErr);
        status = fConverter->ReadBytes(buffer, wanted, &done);
    } catch (const LException& e) {
        status = OSErr(e.GetErrorCode());
    } catch (...) {
        status = -1;
    }
    done = std::clamp(done, 0L, wanted);
    if (done < wanted) std::memset(buffer + done, 0, size_t(wanted - done));
    return status;
}

void CDataSoundQT::Save(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    if (fFile) {
        fFile->UpdateFileInfo();
        WriteBE16(record + kReferenceAt, UInt16(saver.SaveFileReference(fFile->GetFSSpec())));
    }
    WriteBE32(record + kPauseAt, UInt32(GetTrackPause() + 1));
    HFSUniStr255 title;
    fTitle.HFSUniStr(title);
    WriteBE16(record + kTitleAt, title.length);
    for (UInt16 i = 0; i < title.length; ++i) WriteBE16(record + kTitleAt + 2 + 2 * i, title.unicode[i]);
    saver.SaveTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(0);
}

Boolean CDataSoundQT::Open(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    const long size = std::clamp(saver.GetTrackConfigurationSize(track), 0L, kRecordSize);
    saver.GetTrackConfiguration(track, record, size);
    const auto reference = short(ReadBE16(record + kReferenceAt));
    TFSSpec file;
    const OSErr err = reference != 0 ? saver.ResolveFileReference(reference, file) : OSErr(fnfErr);
    if (err) {
        // Locating it again is the base content's choice, which keeps the
        // track without a file.
        if (UMissingImage::AskToLocate(saver, reference)) SelectData();
        return true;
    }
    UseFSSpec(&file, nullptr);
    SetTrackPause(std::max<long>(SInt32(ReadBE32(record + kPauseAt)) - 1, kMinReopenedPause));
    const UInt16 length = std::min<UInt16>(ReadBE16(record + kTitleAt), 255);
    std::vector<unsigned short> units(length);
    for (UInt16 i = 0; i < length; ++i) units[i] = ReadBE16(record + kTitleAt + 2 + 2 * i);
    const TCFString title(length, units.data());
    SetTrackTitle(&title);
    RestoreChangedFlag(0);
    return true;
}

void* CDataSoundQT::GetTrackIconRef() {
    if (!fFile) return nullptr;
    fFile->UpdateFileInfo();
    return UTCLIconServices::GetFileIcon(fFile->GetFSSpec().GetFSSpec(), nullptr, false);
}
