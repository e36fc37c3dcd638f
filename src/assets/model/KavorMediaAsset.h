// One item a user puts on a video disc: a movie, an MPEG file, a picture or a
// slide show. It keeps the analysis of its source, the encoding chosen for
// the disc, the trimmed range, three visible descriptions and a preview.
#pragma once

#include "carbon/hiview/CoreGraphics.h"
#include "src/assets/model/tAssetEncodingSettings.h"
#include "src/foundation/text/TCFString.h"

#include <initializer_list>
#include <memory>

#include "src/media/analysis/CFileInfo.h"
class CKavorStream;
class KavorMediaAssetList;

class KavorMediaAsset {
public:
    enum EAssetType : SInt32 { kVideo = 1, kMPEG = 2, kPicture = 3, kSlideShow = 4, kCamcorder = 5, kStillCamera = 6 };

    KavorMediaAsset();
    KavorMediaAsset(const KavorMediaAsset&) = delete;
    KavorMediaAsset& operator=(const KavorMediaAsset&) = delete;
    virtual ~KavorMediaAsset();

    // Reads the asset record after its type; kinds read their extensions.
    static std::unique_ptr<KavorMediaAsset> CreateFromStream(CKavorStream& stream);

    virtual void InitializeWithFileInfo(CFileInfo& info) = 0;
    virtual void Save(CKavorStream& stream);
    virtual SInt64 GetEstimatedSize(const tAssetSystemEstimate& system) = 0;
    virtual bool AssetSupportsThumbnailSlider() const { return false; }
    // Opens the information sheet; kinds with an editor of their own open it.
    virtual void DoEdit();
    virtual void AssetChanged();
    virtual void SetAssetDescriptionsToDefaults();
    virtual void UpdatePreview() {}
    virtual long GetNumberOfItems() const { return 1; }
    virtual TCFString GetAssetDescription(long index) const;
    virtual bool IsMovieAsset() const { return IsVideoAsset() || IsMPEGAsset(); }

    SInt32 GetAssetType() const { return fAssetType; }
    bool IsVideoAsset() const { return fAssetType == kVideo; }
    bool IsMPEGAsset() const { return fAssetType == kMPEG; }
    bool IsPictureAsset() const { return fAssetType == kPicture; }
    bool IsSlideShowAsset() const { return fAssetType == kSlideShow; }
    bool IsCamcorderAsset() const { return fAssetType == kCamcorder; }
    bool IsStillCameraAsset() const { return fAssetType == kStillCamera; }

    void SetFileInfo(const CFileInfo* info);
    void SetAudioFileInfo(const CFileInfo* info);
    CFileInfo* GetFileInfo() const { return fVideoInfo.get(); }
    // The file that carries the sound.
    CFileInfo* GetAudioFileInfo() const { return fAudioInfo ? fAudioInfo.get() : fVideoInfo.get(); }

    void SetEncodingSettings(const tAssetEncodingSettings& settings);
    const tAssetEncodingSettings& GetEncodingSettings() const { return fSettings; }
    bool GetEncodedVideoValid() const { return fEncodedVideoValid; }
    bool GetEncodedAudioValid() const { return fEncodedAudioValid; }
    long GetNumberOfVideoFrames() const { return fVideoFrames; }
    SInt64 GetFinalByteSize() const { return fFinalByteSize; }

    void SetStartTime90000(SInt64 t) { fStartTime = t; }
    void SetEndTime90000(SInt64 t) { fEndTime = t; }
    SInt64 GetStartTime90000() const { return fStartTime; }
    SInt64 GetEndTime90000() const { return fEndTime; }

    void SetAssetDescription(long index, const TCFString& text);
    void SetDefaultAssetDescription(long index, const TCFString& text);
    TCFString GetDefaultAssetDescription(long index) const;
    bool IsDescriptionCleared(long index) const;
    void UpdateAssetDescriptionsToDefaults();
    void UpdateTimeDescriptionIfApplicable();

    // Retained for the caller, or null.
    CGImageRef GetPreview() const;
    void SetPreview(CGImageRef picture, SInt64 time);
    void SetPreviewTime(SInt64 time);
    SInt64 GetPreviewTime() const { return fPreviewTime; }

    // The list told of every change of this asset.
    void SetDependent(KavorMediaAssetList* list) { fDependent = list; }

    // A file of the record that could not be found when it was read; such an
    // asset is dropped by its reader, which names the file to the user.
    const TCFString& GetMissingNote() const { return fMissingNote; }

protected:
    explicit KavorMediaAsset(SInt32 type) : fAssetType(type) {}
    void ReadRecord(CKavorStream& stream);
    static void CheckIndex(long index);
    void SetDescriptionQuietly(long index, const TCFString& text) { fDescriptions[index - 1] = text; }
    void SetDefaultQuietly(long index, const TCFString& text) { fDefaults[index - 1] = text; }
    void ClearAll();

    SInt32 fAssetType = kVideo;

private:
    std::unique_ptr<CFileInfo> ReadFileInfo(CKavorStream& stream);

    std::unique_ptr<CFileInfo> fVideoInfo;
    std::unique_ptr<CFileInfo> fAudioInfo;
    tAssetEncodingSettings fSettings;
    bool fEncodedVideoValid = false;
    bool fEncodedAudioValid = false;
    long fVideoFrames = -1;
    SInt64 fFinalByteSize = 0;
    SInt64 fStartTime = 0;
    SInt64 fEndTime = 0;
    CGImageRef fPreview = nullptr;
    SInt64 fPreviewTime = 0;
    TCFString fDefaults[3];
    TCFString fDescriptions[3];
    bool fCleared[3] = {false, false, false};
    KavorMediaAssetList* fDependent = nullptr;
    TCFString fMissingNote;
};
