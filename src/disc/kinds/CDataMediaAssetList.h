// The content of a video disc's track while the user edits: the list of
// media assets. It stores the list in the document as one track record and
// estimates the disc's size, which picks the DVD video bit rate.
#pragma once

#include "src/assets/model/KavorMediaAssetList.h"
#include "src/disc/tracks/CTrackData.h"

class CDataMediaAssetList : public CTrackData {
public:
    static constexpr UInt32 kRecordVersion = 0x0100;
    static constexpr short kMessages = 8140;
    static constexpr short kMissingItem = 1;
    static constexpr short kNotMediaItem = 2;
    static constexpr short kMissingMemberItem = 8;

    CDataMediaAssetList();
    ~CDataMediaAssetList() override;

    KavorMediaAssetList& AssetList() { return fAssets; }
    static bool IsDVD();
    short GetSectorSize() override;
    long GetNumSectors() override;
    void CalculateNumSectors();
    OSErr UseFSSpec(const TFSSpec* spec, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec& spec) override;
    // Adds the files in order; their pictures become the slides of one new
    // slide show, in the place of the first of them. A file that is no media
    // ends the adding; what was added stays.
    void AddFiles(const std::vector<TFSSpec>& files);
    void GetDescription(TCFString& name, TCFString& info, TCFString* extra) override;
    void ReadChunk(CChunk* chunk) override;
    void Save(CKavorSaver& saver, short track) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    Boolean WasChanged() override;
    void RestoreChangedFlag(unsigned char changed) override;

    // The record bytes of the list, and reading them back; assets whose
    // files vanished are left out and their notes answered.
    std::vector<UInt8> SaveRecord();
    std::vector<TCFString> OpenRecord(const std::vector<UInt8>& bytes);
    // The system settings of the preferences, as a size estimate needs them.
    static tAssetSystemEstimate GetCurrentSettings();

private:
    long Capacity() const;
    void AddFile(const TFSSpec& file);
    // The media of a project bundle in its place; members that cannot be
    // found are named, the others added.
    void AddProject(const TFSSpec& bundle);
    void AddMember(const TFSSpec& member, std::vector<TCFString>& refused);

    KavorMediaAssetList fAssets;
    TCFString fDescription;
    long fSectors = 0;
    long fCapacity = 0;
    long fRememberedChanges = -1;
    long fSavedChanges = -1;
    long fVideoFormat = -1;
    long fAudioFormat = -1;
    bool fAddPhotos = false;
};
