// A video disc: a DVD-Video disc, a Video CD or a Super Video CD. While the
// user edits it holds one track whose content is the list of media assets.
#pragma once

#include "src/disc/CDisc.h"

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

private:
    void AppendAssetTrack();
};
