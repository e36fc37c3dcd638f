/*
 * Holds the state of one disc asset and reports its changes to the list set as its dependent,
 * which passes them on. Each of the three descriptions is layered: the user's text, a flag saying
 * he emptied it, and a default derived from the video file. Setting file information discards the
 * user's layer and rebuilds the defaults, while the update methods refresh without that loss. Save
 * and ReadRecord must keep the same field order, since the stream carries no field names.
 */
#include "src/assets/model/KavorMediaAsset.h"

#include "base/MacErrors.h"
#include "src/assets/editors/KavorMediaAssetInfoDialog.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/UAssetRecord.h"
#include "src/assets/model/UTimeConversion.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/CKavorStream.h"

KavorMediaAsset::KavorMediaAsset() = default;

KavorMediaAsset::~KavorMediaAsset() {
    if (fPreview) CGImageRelease(fPreview);
}

void KavorMediaAsset::CheckIndex(long index) {
    // Callers count descriptions from 1 to 3; the arrays start at 0, hence the subtraction after
    // each check.
    if (index < 1 || index > 3) LException::Throw(paramErr);
}

void KavorMediaAsset::DoEdit() { KavorMediaAssetInfoDialog::RunMediaAssetInfoDialog(this); }

void KavorMediaAsset::AssetChanged() {
    if (fDependent) fDependent->ProviderChanged(this);
}

void KavorMediaAsset::SetFileInfo(const CFileInfo* info) {
    // The asset keeps its own copy, made before the old one is deleted, so passing the asset's
    // current information also works.
    fVideoInfo.reset(info ? new CFileInfo(*info) : nullptr);
    SetAssetDescriptionsToDefaults();
    AssetChanged();
}

void KavorMediaAsset::SetAudioFileInfo(const CFileInfo* info) {
    fAudioInfo.reset(info ? new CFileInfo(*info) : nullptr);
    SetAssetDescriptionsToDefaults();
    AssetChanged();
}

// Settings that change make the encoded streams stale; either way the
// asset announces a change.
void KavorMediaAsset::SetEncodingSettings(const tAssetEncodingSettings& settings) {
    // Both comparisons need the old settings, so the new ones are stored only afterwards. The
    // final size covers picture and sound together and is reset by either change, the frame count
    // by video changes alone.
    if (!fSettings.SameVideo(settings)) {
        fEncodedVideoValid = false;
        fVideoFrames = -1;
        fFinalByteSize = 0;
    }
    if (!fSettings.SameAudio(settings)) {
        fEncodedAudioValid = false;
        fFinalByteSize = 0;
    }
    fSettings = settings;
    AssetChanged();
}

TCFString KavorMediaAsset::GetAssetDescription(long index) const {
    CheckIndex(index);
    if (!fDescriptions[index - 1].IsEmpty()) return fDescriptions[index - 1];
    // Without this flag an emptied description would fall back to the default and reappear.
    if (fCleared[index - 1]) return TCFString();
    return fDefaults[index - 1];
}

void KavorMediaAsset::SetAssetDescription(long index, const TCFString& text) {
    CheckIndex(index);
    fDescriptions[index - 1] = text;
    // Writing an empty text counts as clearing; writing any other text lifts the flag again.
    fCleared[index - 1] = text.IsEmpty();
    AssetChanged();
}

void KavorMediaAsset::SetDefaultAssetDescription(long index, const TCFString& text) {
    CheckIndex(index);
    fDefaults[index - 1] = text;
    AssetChanged();
}

TCFString KavorMediaAsset::GetDefaultAssetDescription(long index) const {
    CheckIndex(index);
    return fDefaults[index - 1];
}

bool KavorMediaAsset::IsDescriptionCleared(long index) const {
    CheckIndex(index);
    return fCleared[index - 1];
}

void KavorMediaAsset::ClearAll() {
    // The flags go down too, so the defaults show through afterwards.
    for (int i = 0; i < 3; ++i) fDescriptions[i] = TCFString(), fCleared[i] = false;
}

// The file's name, its date and its duration, as the user sees them until
// he writes his own.
void KavorMediaAsset::SetAssetDescriptionsToDefaults() {
    // Comes first so that no old text hides the new defaults. Without a video file the defaults
    // become empty, even if an audio file is set.
    ClearAll();
    if (!fVideoInfo) {
        for (TCFString& text : fDefaults) text = TCFString();
    } else {
        const TFSSpec file = fVideoInfo->GetFSSpec();
        fDefaults[0] = file.GetName().RemoveSuffix();
        TCFString date;
        UTimeConversion::UTCToLocalString(file.GetModificationDate(), &date, nullptr, 2, false);
        fDefaults[1] = date;
        fDefaults[2] = UTimeConversion::HMSFToString(fVideoInfo->GetDurationHMSF(), true, false);
    }
    AssetChanged();
}

// Fresh defaults under what the user wrote or cleared: his texts stay.
void KavorMediaAsset::UpdateAssetDescriptionsToDefaults() {
    TCFString kept[3];
    bool cleared[3];
    // The call below wipes texts and flags, so both are set aside and put back.
    for (int i = 0; i < 3; ++i) kept[i] = fDescriptions[i], cleared[i] = fCleared[i];
    SetAssetDescriptionsToDefaults();
    for (int i = 0; i < 3; ++i) fDescriptions[i] = kept[i], fCleared[i] = cleared[i];
}

// A duration the user left as a time follows the trimmed range.
void KavorMediaAsset::UpdateTimeDescriptionIfApplicable() {
    HMSF parsed;
    // A third description that does not parse as a time is the user's own wording and stays as it
    // is.
    if (!fVideoInfo || !UTimeConversion::StringToHMSF(GetAssetDescription(3), parsed)) return;
    // An end time of 0 stands for the end of the file.
    const SInt64 end = fEndTime ? fEndTime : fVideoInfo->GetDuration();
    const SInt64 seconds = (end - fStartTime) / 90000;
    HMSF time;
    // Start 900000 and end 336150000 leave 3725 seconds, which gives 1 hour, 2 minutes and 5
    // seconds. Fractions of a second are dropped.
    time.hours = UInt8(seconds / 3600), time.minutes = UInt8(seconds / 60 % 60), time.seconds = UInt8(seconds % 60);
    const TCFString text = UTimeConversion::HMSFToString(time, true, false);
    // The fields are written directly, so no change is announced from here.
    fDescriptions[2] = text;
    fDefaults[2] = text;
}

CGImageRef KavorMediaAsset::GetPreview() const { return fPreview ? CGImageRetain(fPreview) : nullptr; }

void KavorMediaAsset::SetPreview(CGImageRef picture, SInt64 time) {
    // Retained before the old picture is released, because both may be the same object.
    if (picture) CGImageRetain(picture);
    if (fPreview) CGImageRelease(fPreview);
    fPreview = picture;
    fPreviewTime = time;
}

void KavorMediaAsset::SetPreviewTime(SInt64 time) {
    if (time == fPreviewTime) return;
    // Stored before UpdatePreview runs, so an override already sees the new time.
    fPreviewTime = time;
    UpdatePreview();
    AssetChanged();
}

void KavorMediaAsset::Save(CKavorStream& stream) {
    // ReadRecord does not read this word back: the type has to be consumed before it is called.
    // Defaults, the preview picture and the encoding results are not written.
    stream.WriteUInt32(UInt32(fAssetType));
    UAssetRecord::WriteFlag(stream, fVideoInfo != nullptr);
    if (fVideoInfo) fVideoInfo->Save(stream);
    UAssetRecord::WriteFlag(stream, fAudioInfo != nullptr);
    if (fAudioInfo) fAudioInfo->Save(stream);
    fSettings.SaveVideo(stream);
    fSettings.SaveAudio(stream);
    UAssetRecord::WriteInt64(stream, fStartTime);
    UAssetRecord::WriteInt64(stream, fEndTime);
    for (int i = 0; i < 3; ++i) {
        UAssetRecord::WriteString(stream, fDescriptions[i]);
        UAssetRecord::WriteFlag(stream, fCleared[i]);
    }
    UAssetRecord::WriteInt64(stream, fPreviewTime);
}

// A vanished file leaves the rest of the record readable: its two words
// are skipped and the asset remembers the note that names the file.
std::unique_ptr<CFileInfo> KavorMediaAsset::ReadFileInfo(CKavorStream& stream) {
    try {
        return std::make_unique<CFileInfo>(stream);
    } catch (const LException& e) {
        // Only a missing file, folder or volume is tolerated; other errors go on to the caller.
        if (e.GetErrorCode() != fnfErr && e.GetErrorCode() != dirNFErr && e.GetErrorCode() != nsvErr) throw;
        stream.ReadUInt32();
        stream.ReadUInt32();
        // With both files gone, the note of the first one read is kept.
        if (fMissingNote.IsEmpty()) fMissingNote = e.GetMessage();
        return nullptr;
    }
}

void KavorMediaAsset::ReadRecord(CKavorStream& stream) {
    if (UAssetRecord::ReadFlag(stream)) fVideoInfo = ReadFileInfo(stream);
    if (UAssetRecord::ReadFlag(stream)) fAudioInfo = ReadFileInfo(stream);
    tAssetEncodingSettings settings;
    settings.LoadVideo(stream);
    settings.LoadAudio(stream);
    fSettings = settings;
    fStartTime = UAssetRecord::ReadInt64(stream);
    fEndTime = UAssetRecord::ReadInt64(stream);
    // The qualified name bypasses overrides in derived kinds. It has to precede the loop, since it
    // clears the descriptions and flags read there.
    KavorMediaAsset::SetAssetDescriptionsToDefaults();
    for (int i = 0; i < 3; ++i) {
        fDescriptions[i] = UAssetRecord::ReadString(stream);
        fCleared[i] = UAssetRecord::ReadFlag(stream);
    }
    fPreviewTime = UAssetRecord::ReadInt64(stream);
}
