// A video disc: a DVD-Video disc, a Video CD or a Super Video CD. While the
// user edits it holds one track whose content is the list of media assets.
#pragma once

#include "src/disc/CDisc.h"

#include <vector>

class CDataMediaAssetList;
class KavorMediaAsset;
class KavorMediaAssetList;

class CVideoDisc : public CDisc {
public:
    static constexpr short kVideoDiscType = 18;
    static constexpr long kMostAssets = 98;
    static constexpr long kMostSlides = 99;
    static constexpr long kMostVCDSlides = 1900;

    CVideoDisc();
    ~CVideoDisc() override;

    short GetTocType() override { return IsDVD() ? 1 : 3; }
    long GetDiscSubtype() override;
    void SetDiscSubtype(long subtype) override;
    CTrack* CreateNewDataTrack() override;
    void PrepareToWrite() override;
    Boolean CanWriteSession() override { return false; }
    Boolean RequiresBlankMedia() override { return true; }
    OSType GetImageFileType() override;
    TCFString GetImageFileName() override { return GetDiscName(); }
    void OpenTrack(CKavorSaver& saver, short n) override;
    void EncodeAndBuild(CProgressIndicator* indicator) override;
    // Encodes the items as a write would, under a progress dialog of its
    // own, and keeps the elementary streams among the converted items;
    // nothing is laid out or written.
    long TestEncoding();
    void DoneWriting() override;
    Boolean IsEmpty() override;
    long CalcDiscSize(bool withGaps, bool forNewSession) override;
    // Camera assets become the video assets of their tapes, in place.
    void ImportMedia(CProgressIndicator* indicator) override;

    void InsertAsset(KavorMediaAsset* asset, long position);
    bool IsDVD();
    bool HasAssets();
    CDataMediaAssetList* PeekMediaAssetList();
    CDataMediaAssetList& GetMediaAssetList();
    KavorMediaAssetList* GetAssets();
    // The first limit of the write that the assets break, as the item of
    // the note that says so (with its ^0); 0 when they keep them all.
    short CheckLimits(TCFString& param);

    // The tracks that stand for a Video CD's assets: its first track, then
    // one MPEG track per movie; appended to tracks, deleted on failure.
    void BuildVCD(CProgressIndicator* indicator, std::vector<CTrack*>& tracks);
    bool IsBuilt() const { return fSavedAssetTrack != nullptr; }
    // A Video CD needs a movie: a list without one gets a black movie at its
    // end for the write.
    void AddFakeVideoTrack();
    void MakeFakeVideoAsset(KavorMediaAssetList& list);
    void RemoveFakeVideoTrack();

private:
    void AppendAssetTrack();
    void EncodeAndBuildDVD(CProgressIndicator* indicator);
    void EncodeAndBuildVCD(CProgressIndicator* indicator);

    // The asset track while the built tracks stand in its place.
    CTrack* fSavedAssetTrack = nullptr;
    bool fBlackFillerAdded = false;
};
