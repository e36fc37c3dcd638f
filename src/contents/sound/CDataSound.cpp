#include "src/contents/sound/CDataSound.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "files/folders/Folders.h"
#include "src/app/CKavorPrefs.h"
#include "src/audio/soundfiles/CSoundFile.h"
#include "src/audio/extraction/AudioFades.h"
#include "src/audio/quicktime/UQTAudioConverter.h"
#include "src/audio/soundfiles/CSD2Region.h"
#include "src/contents/bincue/CBinSoundFile.h"
#include "src/contents/UMissingImage.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/tracks/USoundFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/ui/UTCLIconServices.h"

#include <algorithm>
#include <vector>
#include <cstring>

namespace {

constexpr long kSector = CDataAudio::kAudioSectorSize;
constexpr long kFramesPerSector = 588;
constexpr long kFadeFrames = 20;
constexpr unsigned long kChooseFlags = 165;

// Offsets of the track record.
enum : long {
    kReferenceAt = 0,
    kTitleFormAt = 2,
    kPauseAt = 4,
    kMagicAt = 8,
    kRegionStartAt = 12,
    kRegionLengthAt = 16,
    kRegionIDAt = 40,
    kPascalTitleAt = 44,
    kUnicodeTitleAt = 108
};
constexpr long kMaxPascalTitle = 63;
constexpr long kMinReopenedPause = 5;

// Offsets of the dragged region's fields.
enum : long {
    kFlavorVersionAt = 4,
    kFlavorStartAt = 88,
    kFlavorLengthAt = 96,
    kFlavorPascalNameAt = 122,
    kFlavorUnicodeLengthAt = 154,
    kFlavorUnicodeAt = 156
};

short PrefsMarkerSetting() { return gPrefs ? gPrefs->GetMarkerSetting() : 0; }

short PrefsFadeSetting() {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    return prefs ? prefs->GetFadeSetting() : 1;
}

// The fades work on native samples; the buffer holds big-endian ones.
template <typename Fade> void FadeBigEndian(char* buffer, long frames, Fade fade) {
    std::vector<short> samples(size_t(frames) * 2);
    auto* bytes = reinterpret_cast<UInt8*>(buffer);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = short(ReadBE16(bytes + 2 * i));
    if (!fade(samples.data(), frames)) return;
    for (size_t i = 0; i < samples.size(); ++i) WriteBE16(bytes + 2 * i, UInt16(samples[i]));
}

// A folder inside the given one, never the folder itself.
bool LiesInside(const std::string& path, const TFSSpec& folder) {
    if (!folder.IsValid()) return false;
    std::string base = folder.GetPosixPath();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return !base.empty() && path.size() > base.size() + 1 && path.compare(0, base.size(), base) == 0 &&
           path[base.size()] == '/';
}

// The program's own folders a converted file is kept in: the temporary
// folder and the converted-items folder of the preferences.
bool IsOwnFolder(const std::string& path, short volume) {
    FSRef temporary;
    if (FSFindFolder(kOnSystemDisk, kTemporaryFolderType, false, &temporary) == noErr &&
        LiesInside(path, TFSSpec(temporary)))
        return true;
    TFSSpec converted;
    try {
        if (gPrefs && gPrefs->GetConvertedItemsFolder(converted, volume)) return LiesInside(path, converted);
    } catch (const LException&) {
    }
    return false;
}

// A bin track when the file is a bin image with its cue sheet, else a
// region of a Sound Designer II file; opened for reading.
CSoundFile* OpenSoundFileRegion(const TFSSpec& file, long region) {
    std::unique_ptr<CSoundFile> sound;
    if (CBinSoundFile::IsValidBinSoundFile(file))
        sound = std::make_unique<CBinSoundFile>(region);
    else
        sound = std::make_unique<CSD2Region>(region);
    sound->Specify(file);
    sound->Open(fsRdPerm);
    return sound.release();
}

} // namespace

void MixCDMono2Stereo(short* samples, long count) {
    for (long step = count / 4; step > 0; --step) {
        const long first = (step - 1) * 4;
        for (long i = first + 3; i >= first; --i) {
            samples[2 * i + 1] = samples[i];
            samples[2 * i] = samples[i];
        }
    }
}

CDataSound::CDataSound(bool converted) : fConverted(converted) {}

CDataSound::~CDataSound() {
    if (IsQTConverted()) CleanupQTConverted();
}

void CDataSound::SelectData() {
    TFSSpec file;
    if (!UNavigation::AskChooseAnyFile(file, nullptr, kChooseFlags, nullptr, nullptr, nullptr, false))
        LException::Throw(kSilentErr);
    UseFSSpec(&file, nullptr);
}

OSErr CDataSound::UseFSSpec(const TFSSpec* file, void*) {
    if (!file) return noErr;
    InspectSoundFile(CSoundFile::OpenSoundFile(*file));
    return noErr;
}

Boolean CDataSound::RequiresFSSpec(const TFSSpec& spec) { return fSoundFile && fSoundFile->GetFSSpec() == spec; }

void CDataSound::SetOffsets(short before, short after) {
    fLeadingSilence = std::clamp<short>(before, 0, kMaxSilence);
    fTrailingSilence = std::clamp<short>(after, 0, kMaxSilence);
}

long CDataSound::StereoBytes() const { return fChannels == 1 ? fDataLength * 2 : fDataLength; }

long CDataSound::GetNumSectors() { return (StereoBytes() + kSector - 1) / kSector + fLeadingSilence + fTrailingSilence; }

void CDataSound::GetDescription(TCFString& name, TCFString& kind, TCFString* extra) {
    name = kind = TCFString();
    if (extra) *extra = TCFString();
    if (!fSoundFile) return;
    fSoundFile->GetDescription(name, kind);
    TCFString title = fTitle;
    if (!title.IsEmpty()) name = title;
}

long CDataSound::GetTimeStamp() {
    if (!fSoundFile) return 0;
    TFSSpec spec = fSoundFile->GetFSSpec();
    if (!spec.Exists()) {
        fSoundFile->UpdateFileInfo();
        spec = fSoundFile->GetFSSpec();
        if (!spec.Exists()) return 0;
    }
    return long(spec.GetModificationDate().lowSeconds);
}

void CDataSound::SetCDTextInfo(long index, const TCFString& text) {
    CDataAudio::SetCDTextInfo(index, text);
    if (index == 0) fTitle = text;
}

void CDataSound::SetTrackTitle(const TCFString* title) {
    if (title && title->CompareTo(fTitle, 0) != 0) SetCDTextInfo(0, *title);
}

void CDataSound::RestingState() {
    fTailLength = 0;
    if (!fSoundFile) return;
    if (fRegionMagic == kGyreMagic) {
        fDataStart = fSavedStart;
        fDataLength = fSavedLength;
    } else {
        fDataStart = 0;
        fDataLength = fSoundFile->GetSoundDataLength();
    }
}

void CDataSound::DoneWriting() { RestingState(); }

OSErr CDataSound::ReadFirstSectors(char* buffer, long count) {
    fReadPosition = 0;
    if (fSoundFile) fSoundFile->SetSoundMark(fDataStart);
    return ReadSectors(buffer, count);
}

OSErr CDataSound::ReadSectors(char* buffer, long count) {
    while (count > 0 && fReadPosition < fLeadingSilence) {
        long n = std::min<long>(fLeadingSilence - fReadPosition, count);
        std::memset(buffer, 0, size_t(n * kSector));
        fReadPosition += SInt32(n);
        buffer += n * kSector;
        count -= n;
    }
    if (count > 0) ReadStereoSectors(buffer, count);
    return noErr;
}

OSErr CDataSound::ReadStereoSectors(char* buffer, long count) {
    const bool mono = fChannels == 1;
    long pos = long(fReadPosition - fLeadingSilence) * kSector;
    long want = count * kSector;
    if (mono) {
        pos /= 2;
        want /= 2;
    }
    const long pad = std::min(want, std::max(0L, pos + want - long(fDataLength)));
    const long read = want - pad;
    if (read > 0) fSoundFile->ReadSoundBytes(buffer, read);
    if (pad > 0) std::memset(buffer + read, 0, size_t(pad));
    if (mono) {
        // The samples are moved as they are; their byte order is the file's.
        MixCDMono2Stereo(reinterpret_cast<short*>(buffer), count * kFramesPerSector);
    }
    if (fSoundFile && fSoundFile->SoundBytesAreSwapped()) USoundFile::SwapSectorFrames(buffer, count);
    if (pos + read >= fDataLength && read > 0) AddTail(buffer, mono ? read * 2 : read);
    Fade(buffer, pos, mono ? read * 2 : read);
    fReadPosition += SInt32(count);
    return noErr;
}

void CDataSound::AddTail(char* buffer, long audioBytes) {
    if (fTailLength > 0 && fTail) std::memcpy(buffer + audioBytes, fTail.get(), size_t(fTailLength));
}

void CDataSound::Fade(char* buffer, long pos, long audioBytes) {
    if (PrefsFadeSetting() == 0) return;
    if (pos == 0 && fFadeIn && audioBytes > 0)
        FadeBigEndian(buffer, kFramesPerSector, [](short* s, long n) { return DoFadeInAtBegin(s, n); });
    const long mono = fChannels == 1 ? 2 : 1;
    if (fFadeOut && audioBytes > 0 && pos + audioBytes / mono >= fDataLength) {
        const long frames = std::max(audioBytes / 4, kFadeFrames);
        FadeBigEndian(buffer, frames, [](short* s, long n) { return DoFadeOutAtEnd(s, n); });
    }
}

void CDataSound::SeekTo(long sector) {
    SInt64 pos = SInt64(sector - fLeadingSilence) * kSector;
    if (fChannels == 1) pos /= 2;
    pos = std::clamp<SInt64>(pos, 0, fDataLength);
    if (fSoundFile) fSoundFile->SetSoundMark(fDataStart + pos);
    fReadPosition = SInt32(sector);
}

short CDataSound::GetMarkers(short kind, unsigned long* markers) {
    if (!fSoundFile) return 0;
    short count = fSoundFile->GetMarkers(PrefsMarkerSetting(), kind, markers);
    if (!markers) return count;
    short kept = 0;
    for (short i = 0; i < count; ++i) {
        unsigned long sector = markers[i] / kFramesPerSector;
        if (sector == 0) continue;
        markers[kept++] = sector + unsigned(fLeadingSilence);
    }
    return kept;
}

void CDataSound::AdjustDABlocks(CDataAudio* next) {
    const long rem = StereoBytes() % kSector;
    if (rem <= 0) return;
    if (!fTail) {
        fTail.reset(new (std::nothrow) char[kSector]);
        if (!fTail) LException::Throw(memFullErr);
    }
    std::memset(fTail.get(), 0, size_t(kSector));
    if (next) next->SetFadeIn(0);
    SetFadeOut(0);
    fTailLength = SInt32(kSector - rem);
    if (auto* sound = dynamic_cast<CDataSound*>(next)) sound->StealBytes(fTail.get(), fTailLength);
}

void CDataSound::StealBytes(char* buffer, long count) {
    DoneWriting();
    ReadFirstSectors(buffer, 1);
    if (fChannels == 1) count /= 2;
    fDataStart += count;
    fDataLength -= SInt32(count);
    SeekTo(0);
}

// ---- adopting a file

short CDataSound::CheckSoundInfo(const tSoundInfo* info) {
    if (info->numChannels != 1 && info->numChannels != 2) return kBadChannelsItem;
    if (info->sampleSize != 16 || info->sampleRate != 44100) return kBadFormatItem;
    return 0;
}

void CDataSound::InspectSoundFile(CSoundFile* file) {
    std::unique_ptr<CSoundFile> owned(file);
    tSoundInfo info;
    file->GetSoundInfo(&info);
    if (short item = CheckSoundInfo(&info)) {
        TCFString text = TCFString(kSoundMessages, item).PlugParams(file->GetName());
        LException::Throw(paramErr, text);
    }
    fSoundFile = std::move(owned);
    fChannels = info.numChannels;
    fDataLength = fSoundFile->GetSoundDataLength();
    fDataStart = 0;
    fSavedStart = 0;
    fSavedLength = 0;
    fRegionMagic = 0;
    fRegionID = 0;
    fTimeStamp = GetTimeStamp();
    RestoreChangedFlag(1);
    SetCDTextInfo(0, fSoundFile->GetTrackTitle());
    SetCDTextInfo(1, fSoundFile->GetTrackArtist());
}

void CDataSound::ReportRegionFormat(const TFSSpec& file, short item) {
    SysBeep(1);
    UMessenger::ParamText(TCFString(), file.GetName(), TCFString(), TCFString());
    UMessenger::PostMessage(kSoundMessages, item);
    LException::Throw(kSilentErr);
}

void CDataSound::UseRegion(const TFSSpec* file, long region) {
    if (!file) LException::Throw(paramErr);
    std::unique_ptr<CSoundFile> opened(OpenSoundFileRegion(*file, region));
    tSoundInfo info;
    opened->GetSoundInfo(&info);
    if (short item = CheckSoundInfo(&info)) {
        opened.reset();
        ReportRegionFormat(*file, item);
    }
    fSoundFile = std::move(opened);
    fRegionID = SInt32(region);
    fChannels = info.numChannels;
    fDataLength = fSoundFile->GetSoundDataLength();
    fDataStart = 0;
    fTimeStamp = GetTimeStamp();
    TCFString name, kind;
    fSoundFile->GetDescription(name, kind);
    SetTrackTitle(&name);
}

void CDataSound::SetGyreDragFlavor(const UInt8* flavor, long size) {
    auto need = [&](long end) {
        if (!flavor || size < end) LException::Throw(paramErr);
    };
    need(kFlavorPascalNameAt + 1);
    TCFString title;
    if (ReadBE16(flavor + kFlavorVersionAt) == 1) {
        need(kFlavorPascalNameAt + 1 + flavor[kFlavorPascalNameAt]);
        title = TCFString(flavor + kFlavorPascalNameAt);
    } else {
        need(kFlavorUnicodeAt);
        const UInt16 length = ReadBE16(flavor + kFlavorUnicodeLengthAt);
        need(kFlavorUnicodeAt + 2 * long(length));
        std::vector<unsigned short> units(length);
        for (UInt16 i = 0; i < length; ++i) units[i] = ReadBE16(flavor + kFlavorUnicodeAt + 2 * i);
        title = TCFString(length, units.data());
    }
    SetTrackTitle(&title);
    fChannels = 2;
    fFadeIn = fFadeOut = 0;
    fSavedStart = fDataStart = Int64(ReadBE32(flavor + kFlavorStartAt));
    fSavedLength = fDataLength = SInt32(ReadBE32(flavor + kFlavorLengthAt));
    fRegionMagic = kGyreMagic;
    fLeadingSilence = fTrailingSilence = 0;
}

OSErr CDataSound::CleanupQTConverted() {
    if (!fSoundFile) return noErr;
    const TFSSpec spec = fSoundFile->GetFSSpec();
    fSoundFile->Close();
    // A file saved away from the temporary folder is no longer there.
    FSRef file;
    OSErr err = spec.GetFSRef(file) ? FSDeleteObject(&file) : OSErr(fnfErr);
    const FSRef folder = spec.GetParentFSRef();
    const std::string folderPath = TFSSpec(folder).GetPosixPath();
    // A folder goes only when empty, and only one of the program's own.
    if (IsOwnFolder(folderPath, spec.GetVolume())) err = FSDeleteObject(&folder);
    fConverted = false;
    return err;
}

void CDataSound::GetAudioSpec(AudioSpec* spec) {
    if (!fSoundFile || !spec) return;
    fSoundFile->UpdateFileInfo();
    spec->file = fSoundFile->GetFSSpec();
    spec->regionID = fRegionID;
}

// The file may have moved or been renamed since it was added.
void* CDataSound::GetTrackIconRef() {
    if (!fSoundFile || !UTCLIconServices::HasIconServices()) return nullptr;
    fSoundFile->UpdateFileInfo();
    return UTCLIconServices::GetFileIcon(fSoundFile->GetFSSpec().GetFSSpec(), nullptr, false);
}

// ---- the document record

void CDataSound::Save(CKavorSaver& saver, short track) {
    // A converted file is kept with the program's converted items, not in
    // the temporary folder that is emptied.
    if (IsQTConverted()) UQTAudioConverter::MoveQTConvertedItemToConvertedItemsFolder(*this);
    UInt8 record[kRecordSize] = {};
    if (fSoundFile) {
        fSoundFile->UpdateFileInfo();
        WriteBE16(record + kReferenceAt, UInt16(saver.SaveFileReference(fSoundFile->GetFSSpec())));
        if (fRegionMagic == kGyreMagic) {
            WriteBE32(record + kMagicAt, fRegionMagic);
            WriteBE32(record + kRegionStartAt, fSavedStart.Lo32());
            WriteBE32(record + kRegionLengthAt, UInt32(fSavedLength));
        }
        WriteBE32(record + kRegionIDAt, UInt32(fRegionID));
    }
    WriteBE32(record + kPauseAt, UInt32(GetTrackPause() + 1));
    const TCFString title = GetCDTextInfo(0);
    Str255 pascal;
    title.PString(pascal, 255);
    pascal[0] = std::min<UInt8>(pascal[0], kMaxPascalTitle);
    std::memcpy(record + kPascalTitleAt, pascal, size_t(pascal[0]) + 1);
    HFSUniStr255 unicode;
    title.HFSUniStr(unicode);
    WriteBE16(record + kUnicodeTitleAt, unicode.length);
    for (UInt16 i = 0; i < unicode.length; ++i) WriteBE16(record + kUnicodeTitleAt + 2 + 2 * i, unicode.unicode[i]);
    saver.SaveTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(0);
}

Boolean CDataSound::Open(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    const long size = std::min(saver.GetTrackConfigurationSize(track), kRecordSize);
    saver.GetTrackConfiguration(track, record, size);
    const auto reference = short(ReadBE16(record + kReferenceAt));
    TFSSpec file;
    const OSErr err = reference != 0 ? saver.ResolveFileReference(reference, file) : OSErr(fnfErr);
    if (err) {
        if (UMissingImage::AskToLocate(saver, reference)) SelectData();
        RestoreChangedFlag(0);
        return true;
    }
    const auto region = SInt32(ReadBE32(record + kRegionIDAt));
    if (region != 0)
        UseRegion(&file, region);
    else
        UseFSSpec(&file, nullptr);
    ApplyRecord(record);
    RestoreChangedFlag(0);
    return true;
}

void CDataSound::ApplyRecord(const UInt8* record) {
    if (ReadBE32(record + kMagicAt) == kGyreMagic) {
        fRegionMagic = kGyreMagic;
        fSavedStart = fDataStart = Int64(SInt32(ReadBE32(record + kRegionStartAt)));
        fSavedLength = fDataLength = SInt32(ReadBE32(record + kRegionLengthAt));
        fLeadingSilence = fTrailingSilence = 0;
    }
    SetTrackPause(std::max<long>(SInt32(ReadBE32(record + kPauseAt)) - 1, kMinReopenedPause));
    TCFString title;
    if (ReadBE16(record + kTitleFormAt) != 0) {
        const UInt16 length = std::min<UInt16>(ReadBE16(record + kUnicodeTitleAt), 255);
        std::vector<unsigned short> units(length);
        for (UInt16 i = 0; i < length; ++i) units[i] = ReadBE16(record + kUnicodeTitleAt + 2 + 2 * i);
        title = TCFString(length, units.data());
    } else {
        title = TCFString(record + kPascalTitleAt);
    }
    SetTrackTitle(&title);
}
