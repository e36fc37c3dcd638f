// The content of a hybrid data track: one volume that a Mac reads as HFS and
// other systems read as ISO 9660. It joins an HFS volume content (a mounted
// Mac volume, copied or rebuilt), an ISO 9660 content whose tree the user
// fills, and the hybrid builder that lays both out in one image: the ISO
// part first, with the Apple partition map in its system area, its files
// that lie on the Mac volume pointing at the Mac volume's copy of their
// data.
#pragma once

#include "src/disc/tracks/CTrackData.h"

class CDataHFSVolume;
class CDataISO9660;
class CHybridBuilder;

class CDataHybrid : public CTrackData {
public:
    // Track numbers of the parts in a document.
    static constexpr short kMacTrackOffset = 1000, kISOTrackOffset = 2000;
    static constexpr short kMessages = 232, kSwitchToOptimizeItem = 3;
    static constexpr short kDescriptions = 223, kNoMacPartItem = 1;

    CDataHybrid();
    ~CDataHybrid() override;

    // No item chooses the ISO part's settings; a volume becomes the Mac
    // part; anything else goes into the ISO tree.
    OSErr UseFSSpec(const TFSSpec* item, void* parent) override;
    Boolean RequiresFSSpec(const TFSSpec& file) override;
    long GetNumSectors() override;
    short GetSectorSize() override;
    void GetDescription(TCFString& name, TCFString& size, TCFString* details) override;
    void PrepareToWrite(CProgressIndicator* progress) override;
    OSErr PrepareToWriteAgain(CProgressIndicator* progress) override;
    void PrepareToCheckSpeed(CProgressIndicator* progress) override;
    void DoneWriting() override;
    void ReadChunk(CChunk* chunk) override;
    void CalculateHardDiskCacheSize(long limit, long* bytes, long* items) override;
    void CacheToHardDisk(long limit, CProgressIndicator* progress) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;
    Boolean WasChanged() override;
    void SaveImageFileConfiguration(const TFSSpec& image) override;

    // Both parts hold a volume of some sectors.
    virtual Boolean IsReadyToWrite();
    virtual OSErr UseISOFSSpec(TFSSpec* item, void* parent);
    // The volume dialog; a new volume or drive is taken as the Mac part.
    virtual void SelectMacData();
    virtual void SelectISOData();
    // Puts the partition map into the ISO system area and points the ISO
    // files that lie on the Mac volume at its copy of their data.
    virtual void ResolveMacReferences();
    virtual void GetMacDescription(TCFString& name, TCFString& size, TCFString* details);
    virtual void GetISODescription(TCFString& name, TCFString& size, TCFString* details);
    // Tells the ISO part which volume it shares; a copied volume whose
    // allocation blocks do not fill whole sectors is rebuilt instead.
    virtual void NewMacVolume();

    CDataHFSVolume* GetMacPart() const { return fMac; }
    CDataISO9660* GetISOPart() const { return fISO; }
    CHybridBuilder* GetBuilder() const { return fBuilder; }

protected:
    // The builder is given both parts before it builds or caches.
    void HandBuilderItsParts();

    CDataHFSVolume* fMac = nullptr;
    CDataISO9660* fISO = nullptr;
    CHybridBuilder* fBuilder = nullptr;
};
