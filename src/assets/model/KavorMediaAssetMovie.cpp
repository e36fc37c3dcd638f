/*
 * Keeps the chapter marks and trim-dependent behaviour of a movie asset, on top of what the base
 * asset stores. Editing compares the kept range before and after the dialog and drops the encoded
 * streams if it moved, while the play duration feeds the size estimate. Saving and reading are a
 * pair: the base record comes first, then chapter minutes, a count and the marks.
 */
#include "src/assets/model/KavorMediaAssetMovie.h"

#include "base/MacErrors.h"
#include "src/assets/editors/CMovieAssetDialog.h"
#include "src/assets/model/UAssetRecord.h"
#include "src/assets/model/UEncodedNames.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/CKavorStream.h"

#include <algorithm>
#include <utility>

namespace {
// More chapter marks than any movie has: a damaged record.
constexpr UInt32 kMostChapters = 100000;
} // namespace

// Times are 90 kHz ticks, so 90000 is one second; UpdatePreview reads this value back to choose
// the frame.
KavorMediaAssetMovie::KavorMediaAssetMovie(SInt32 type) : KavorMediaAsset(type) { SetPreview(nullptr, 90000); }

void KavorMediaAssetMovie::DeleteSceneIndex(long i) {
    if (i < 0 || size_t(i) >= fSceneTimes.size()) LException::Throw(paramErr);
    fSceneTimes.erase(fSceneTimes.begin() + i);
}

namespace {
// An unset end is the whole source.
std::pair<SInt64, SInt64> KeptRange(const KavorMediaAsset& asset) {
    // Resolving 0 to the source's duration makes an unset end equal to one set explicitly at the
    // end, so DoEdit sees no change between them.
    SInt64 end = asset.GetEndTime90000();
    if (end == 0 && asset.GetFileInfo()) end = asset.GetFileInfo()->GetDuration();
    return {asset.GetStartTime90000(), end};
}
} // namespace

void KavorMediaAssetMovie::DoEdit() {
    // Taken before the dialog, which edits this asset in place.
    const auto before = KeptRange(*this);
    if (IsVideoAsset())
        CMovieAssetDialog::DoMovieAssetDialog(*this);
    else
        KavorMediaAsset::DoEdit();
    if (KeptRange(*this) != before) UEncodedNames::DeleteEncodedFiles(*this);
    UpdateTimeDescriptionIfApplicable();
}

void KavorMediaAssetMovie::UpdatePreview() {
    CFileInfo* info = GetFileInfo();
    if (!info) return;
    CGImageRef picture = info->GetPreview(GetPreviewTime());
    SetPreview(picture, GetPreviewTime());
    // The image is released only after SetPreview has been given it.
    if (picture) CGImageRelease(picture);
}

SInt64 KavorMediaAssetMovie::GetPlayDuration() const {
    SInt64 source = 0;
    if (CFileInfo* video = GetFileInfo()) source = video->GetDuration();
    if (CFileInfo* audio = GetAudioFileInfo()) source = std::max(source, audio->GetDuration());
    if (GetStartTime90000() < GetEndTime90000()) return GetEndTime90000() - GetStartTime90000();
    return source;
}

// Re-encoded streams at the target rates, with a twentieth for the
// multiplex; a Video CD streams at its constant multiplex rate.
SInt64 KavorMediaAssetMovie::GetEstimatedSize(const tAssetSystemEstimate& system) {
    const SInt64 dt = GetPlayDuration();
    // Multiplying first keeps the fraction: 900000 ticks (10 s) at 4,000,000 bit/s give 5,000,000
    // bytes.
    if (system.systemType == 1) return dt * system.muxRate / 8 / 90000;
    CFileInfo* audio = GetAudioFileInfo();
    const SInt64 audioRate = audio && audio->HasAudio() ? system.audioBitRate : 0;
    const SInt64 videoBytes = dt * system.videoBitRate / 8 / 90000;
    const SInt64 audioBytes = dt * audioRate / 8 / 90000;
    return (videoBytes + audioBytes) * 105 / 100;
}

void KavorMediaAssetMovie::Save(CKavorStream& stream) {
    KavorMediaAsset::Save(stream);
    stream.WriteUInt32(UInt32(SInt32(fChapterMinutes)));
    stream.WriteUInt32(UInt32(fSceneTimes.size()));
    for (SInt64 t : fSceneTimes) UAssetRecord::WriteInt64(stream, t);
}

void KavorMediaAssetMovie::ReadMovieRecord(CKavorStream& stream) {
    ReadRecord(stream);
    fChapterMinutes = SInt32(stream.ReadUInt32());
    const UInt32 count = stream.ReadUInt32();
    // Checked before the loop, so a damaged count cannot drive it.
    if (count > kMostChapters) LException::Throw(paramErr);
    for (UInt32 i = 0; i < count; ++i) fSceneTimes.push_back(UAssetRecord::ReadInt64(stream));
}
