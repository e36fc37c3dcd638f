#include "src/assets/dv/UVideoExtractor.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "quicktime/DVStreamWriter.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UTVFormatPreference.h"
#include "src/foundation/text/UFormatting.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/streams/TMediaSettingsDV.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr SInt32 kSilentStop = 1;
constexpr long kDefaultRate = 48000;
constexpr SInt64 kTicksPerSecond = 90000;
// Room left in a 255-byte file name for ".dv", the number a unique name may
// take ("[9999]") and the ".tmp" of the file while it is written.
constexpr long kLongestBaseName = 255 - 3 - 6 - 4;

void RemoveQuietly(const TFSSpec& spec) {
    try {
        if (spec.Exists()) UFSSpec::Delete(spec, false);
    } catch (...) {
    }
}

// Both forks: the data, and the resource fork beside it.
SInt64 ReplacedBytes(const TFSSpec* target) {
    if (!target || !target->Exists() || target->IsFolder()) return 0;
    return UFSSpec::GetLength(*target, false).Value() + UFSSpec::GetLength(*target, true).Value();
}

// What stops a conversion that is not the user's cancel nor the target's
// volume: the movie's pictures or sound could not be read.
bool IsReadFailure(SInt32 code) {
    return code != kSilentStop && code != userCanceledErr && code != dskFulErr && code != wPrErr &&
           code != vLckdErr && code != permErr && code != wrPermErr;
}

} // namespace

void UVideoExtractor::GetMediaSettingsDV(const KavorMediaAsset* asset, MediaSettingsVideoStandard& standard,
                                         long& sampleRate) {
    standard = UTVFormatPreference::Get() >= UTVFormatPreference::kPAL ? mediaSettingsVideoStandard_PAL
                                                                        : mediaSettingsVideoStandard_NTSC;
    sampleRate = kDefaultRate;
    if (!asset || !asset->GetFileInfo()) LException::Throw('nilP');
    FileMediaInfo info;
    asset->GetFileInfo()->GetMediaInfo(info);
    const long rate = std::lround(double(info.video.frameRate) * 1000.0 / 65536.0);
    if (rate == 29970) standard = mediaSettingsVideoStandard_NTSC;
    if (rate == 25000) standard = mediaSettingsVideoStandard_PAL;
    const CFileInfo* sound = asset->GetAudioFileInfo();
    if (sound && sound->HasAudio()) {
        FileMediaInfo heard;
        sound->GetMediaInfo(heard);
        if (heard.audio.sampleRate == 32000 || heard.audio.sampleRate == 44100) sampleRate = heard.audio.sampleRate;
    }
}

long UVideoExtractor::GetWrittenSampleRate(const KavorMediaAsset* asset) {
    MediaSettingsVideoStandard standard = mediaSettingsVideoStandard_NTSC;
    long rate = kDefaultRate;
    GetMediaSettingsDV(asset, standard, rate);
    return DVStreamWriter::CarriesSampleRate(int(rate)) ? rate : kDefaultRate;
}

SInt64 UVideoExtractor::GetKeptDuration(const KavorMediaAsset* asset) {
    if (!asset || !asset->GetFileInfo()) LException::Throw('nilP');
    const SInt64 whole = asset->GetFileInfo()->GetDuration();
    // An MPEG file is taken whole; a movie from its start to its end, where
    // an end of 0 (or one past the movie) is the movie's own.
    if (asset->IsMPEGAsset()) return whole;
    const SInt64 start = asset->GetStartTime90000();
    SInt64 end = asset->GetEndTime90000();
    if (end <= 0 || end > whole) end = whole;
    return start < end ? end - start : whole;
}

// Every second begun counts whole: a movie shorter than a second needs room
// too.
Int64 UVideoExtractor::MeasureAssetBytesNeeded(const KavorMediaAsset* asset) {
    const SInt64 seconds = (GetKeptDuration(asset) + kTicksPerSecond - 1) / kTicksPerSecond;
    return Int64(seconds * kBytesPerSecond);
}

Int64 UVideoExtractor::FreeBytes(short volume) {
    XVolumeParam pb{};
    pb.ioVRefNum = volume;
    if (OSErr err = PBXGetVolInfoSync(&pb)) LException::Throw(err);
    return Int64(SInt64(pb.ioVFreeBytes));
}

void UVideoExtractor::CheckVolumeFreeSpace(Int64 bytes, const TFSSpec* target, short volume) {
    const SInt64 available = FreeBytes(volume).Value() + ReplacedBytes(target);
    if (available >= bytes.Value()) return;
    UMessenger::ParamText(TCFString(), TFSSpec(volume, fsRtDirID).GetName(), BytesToSmartMBString(bytes, false),
                          BytesToSmartMBString(Int64(available), false));
    UMessenger::PostMessage(kStrings, kNoRoomItem);
    LException::Throw(kSilentStop);
}

void UVideoExtractor::MakeUniqueTargetFSSpec(TFSSpec& target, const TCFString& name) {
    target.SetName(name);
    target = UFSSpec::MakeUniqueName(target);
}

TCFString UVideoExtractor::ExtractedAssetName(const KavorMediaAsset* asset) {
    if (!asset || !asset->GetFileInfo()) LException::Throw('nilP');
    TCFString base = asset->GetFileInfo()->GetFSSpec().GetName();
    const TCFString suffix = base.Suffix();
    if (!suffix.IsEmpty() && suffix.Length() < base.Length()) base = base.Substring(0, base.Length() - suffix.Length());
    // A name at the file system's limit leaves no room for the extension:
    // the name is shortened, by whole characters.
    char shortened[kLongestBaseName + 1] = {};
    base.UTF8(kLongestBaseName, shortened);
    return TCFString(shortened, kCFStringEncodingUTF8) + TCFString(".dv");
}

void UVideoExtractor::ExtractAsset(const KavorMediaAsset* asset, const TFSSpec& target,
                                   CProgressIndicator* progress) {
    if (!asset || !asset->GetFileInfo()) LException::Throw('nilP');
    const TFSSpec video = asset->GetFileInfo()->GetFSSpec();
    const CFileInfo* sound = asset->GetAudioFileInfo();
    const TFSSpec audio = sound ? sound->GetFSSpec() : TFSSpec();
    MediaSettingsVideoStandard standard = mediaSettingsVideoStandard_NTSC;
    long rate = kDefaultRate;
    GetMediaSettingsDV(asset, standard, rate);
    const TMediaSettingsSystemDV settings(standard, GetWrittenSampleRate(asset));
    // The stream is written under a temporary name beside the target and
    // takes the target's name only when complete: a file it replaces stays
    // as it was when the extraction fails or is cancelled.
    const TFSSpec partial(CMediaConverter::MakeFileTemporary(target));
    CMediaConverter converter;
    converter.SetVideoTFSSpec(&video);
    if (sound && sound->HasAudio()) converter.SetAudioTFSSpec(&audio);
    converter.SetSettings(settings);
    if (!asset->IsMPEGAsset()) {
        converter.SetStartTime90000(asset->GetStartTime90000());
        converter.SetEndTime90000(asset->GetEndTime90000());
    }
    const std::string path = target.GetPosixPath();
    converter.SetWorkFolder(TFSSpec(path.substr(0, path.rfind('/')).c_str()));
    converter.SetFSSpecForDV(partial);
    if (progress) progress->SetString(TCFString(kStrings, kProgressItem).PlugParams(target.GetDisplayName()));
    try {
        converter.DoPrepare();
        if (progress) {
            const long total = converter.GetTimeForPass0() + converter.GetTimeForPass1();
            progress->SetTotalToDo(total > 0 ? total : 1);
        }
        converter.SetProgressIndicator(progress, 0);
        converter.DoPass0();
        converter.SetProgressIndicator(progress, converter.GetTimeForPass0());
        converter.DoPass1(0, nullptr, false);
        converter.Cleanup();
        RemoveQuietly(target);
        UFSSpec::Rename(partial, target.GetName());
    } catch (LException& e) {
        converter.Cleanup();
        RemoveQuietly(partial);
        if (e.GetMessage().IsEmpty() && IsReadFailure(e.GetErrorCode()))
            e.SetErrorString(TCFString(kStrings, kUnreadableItem).PlugParams(video.GetName()));
        throw;
    } catch (...) {
        converter.Cleanup();
        RemoveQuietly(partial);
        throw;
    }
}
