// What one conversion produced: the settings of its output, the extremes of
// its time stamps, its length in sectors and one record per video object
// unit. The DVD authoring reads the records back to write navigation packs;
// extremes only ever grow.
#pragma once

#include "src/media/analysis/NV_PCK_Info.h"
#include "src/media/streams/TMediaSettingsAudio.h"
#include "src/media/streams/TMediaSettingsMux.h"
#include "src/media/streams/TMediaSettingsVideo.h"

#include <cstdint>
#include <vector>

class CMediaInformation {
public:
    CMediaInformation() = default;
    CMediaInformation(const CMediaInformation&) = default;
    CMediaInformation& operator=(const CMediaInformation& other);
    virtual ~CMediaInformation() = default;

    virtual void SetVideoSettings(const TMediaSettingsVideo& settings) { fVideo = settings; }
    virtual void SetAudioSettings(const TMediaSettingsAudio& settings) { fAudio = settings; }
    virtual void SetMuxSettings(const TMediaSettingsMux& settings) { fMux = settings; }
    virtual SInt64 GetVideoDuration() const { return fGreatestVideoTime - fLeastVideoTime; }
    virtual SInt64 GetAudioDuration() const { return fGreatestAudioTime - fLeastAudioTime; }
    virtual SInt64 GetMuxDuration() const { return fGreatestSCR - fLeastSCR; }
    virtual long GetSectorCount() const { return fSectorCount; }
    virtual TMediaSettingsVideo& GetVideoSettings() { return fVideo; }
    virtual TMediaSettingsAudio& GetAudioSettings() { return fAudio; }
    virtual TMediaSettingsMux& GetMuxSettings() { return fMux; }
    virtual long GetMediaInformationCount() const { return long(fRecords.size()); }
    // A record without sectors only moves the extremes.
    virtual void AddMediaInformation(const NV_PCK_Info& info);
    // The other's records behind this one's, their sectors moved on by this
    // record's sector count.
    virtual void Append(const CMediaInformation& other);
    // 1-based; false out of range, with info untouched.
    virtual bool GetIndMediaInformation(long index, NV_PCK_Info& info) const;
    virtual bool SetIndMediaInformation(long index, const NV_PCK_Info& info);
    // The records and one closing record (the sector count and the greatest
    // times) in one block the caller frees with delete[]; null without memory.
    virtual NV_PCK_Info* CreateTableInMemory() const;
    virtual void CheckNewEntry(const NV_PCK_Info& info);

private:
    TMediaSettingsVideo fVideo;
    TMediaSettingsAudio fAudio;
    TMediaSettingsMux fMux;
    SInt64 fLeastVideoTime = INT64_MAX;
    SInt64 fLeastAudioTime = INT64_MAX;
    SInt64 fLeastSCR = 0;
    SInt64 fGreatestVideoTime = 0;
    SInt64 fGreatestAudioTime = 0;
    SInt64 fGreatestSCR = 0;
    long fSectorCount = 0;
    std::vector<NV_PCK_Info> fRecords;
};
