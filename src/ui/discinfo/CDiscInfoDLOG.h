// The director of the disc information window: it owns the facts about the
// disc in the current recorder (its status, kind, free space, table of
// contents, CD-Text and catalogue number, one record per track) and has the
// window show whatever changed. The facts are read under one recursive lock
// that the window's idle task also takes.
#pragma once

#include "src/audio/CTOC.h"
#include "src/hiview/nib/CNibDialogDirector.h"
#include "src/ui/discinfo/tDiscInfoRecords.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CArray;
class CDTextGroup;
class CDiscInfoDialog;
class CThreadController;
class TFSSpec;

class CDiscInfoDLOG : public CNibDialogDirector {
public:
    using tTrackInfo = UDiscInfoRecords::tTrackInfo;
    using tSessionInfo = UDiscInfoRecords::tSessionInfo;
    enum : UInt32 {
        kTitleChanged = 1, kTypeChanged = 2, kTracksChanged = 4, kSpeedsChanged = 0x200, kFreeSpaceChanged = 0x400,
        kAllChanged = 0xFFFFFFFF,
    };
    enum : long { kNextDisplayFormat = 25096, kNextFreeSpaceUnit = 25097 };

    // The whole window, run modally; the command that ended it.
    static long RunDiscInfoDialog();

    CDiscInfoDLOG();
    ~CDiscInfoDLOG() override;

    void IDiscInfoDLOG(CDirectorOwner* owner);
    // The quick facts, before the window shows and after a blank: readiness,
    // disc information, erasability, table of contents, kind, free space.
    void PreflightDialog(bool report);
    // The slow facts (CD-Text, the catalogue number, the track records and
    // the speeds) are gathered on a worker thread while the window shows;
    // the window's idle time shows them as they come.
    void GatherDiscInfo();
    // On the worker: the slow facts once.
    void GatherInfoInThread();
    // On the worker: until the window goes, the recorder is asked now and
    // then whether its disc changed; a new disc is read anew, a disc taken
    // out leaves the window saying so.
    void WatchDisc();
    // The worker is asked to end and waited for.
    void StopGathering();
    CThreadController* GetThreadController() const { return fController.get(); }
    bool HasDisc();
    // How many times the worker has finished gathering.
    long GetGatherings() const { return fGatherings.load(); }

    void DoCommand(long command) override;
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;

    // --- What the window shows, applied while the window holds the lock.
    void ApplyChanges();
    void UpdateDiscType();
    void UpdateFreeSpaceValue();
    void UpdateDiscTitle();
    void UpdateTrackList();
    void UpdateSpeeds();
    TCFString GetDiscTitle();
    long DeriveDataType();
    static short DeriveMediumType(UInt8 status, bool erasable);
    static bool HasAudio(const CTOC& toc);
    static bool IsEnhancedCD(const CTOC& toc);

    // --- The records and rows of the track list.
    long GetNumberOfTracks();
    const tTrackInfo* GetInfoForTrack(long n, bool read);
    bool GetInfoForSession(long s, tSessionInfo& info);
    // One entry a row: n the n-th record, -s the heading of session s.
    CArray* GetArray();
    TCFString GetDiscArtist();
    std::recursive_mutex& GetLock() { return fLock; }
    UInt32 GetChangeFlags() const { return fChangeFlags; }
    CDiscInfoDialog* GetDiscInfoDialog() const;
    long GetDisplayFormat() const { return fDisplayFormat; }

private:
    void WaitForRecorderToBecomeReady(bool report);
    void ReadDiscInformation(bool report = true);
    void ReadTOC(bool report);
    // On the worker: the quick facts of a new disc, or none.
    void RereadDisc();
    void ForgetDisc();
    void GatherSlowFacts();
    bool Stopping() const { return fStop.load(); }
    void GetErasability();
    void CheckForVCD();
    void GetTOCAndCDText();
    void ReadMCN();
    void DoGetSpeeds();
    void MakeTrackInfoForAllTracks();
    void MakeTrackInfoFromTOC(short track, tTrackInfo& record);
    void MakeTrackInfoWithoutTOC(short track, tTrackInfo& record);
    void MakeTextForTrackInfo(tTrackInfo& record);
    bool FetchTrackInformation(short track, tTrackInfo& record);
    TCFString GetISRC(short track);
    bool GetInfoForSessionWithTOC(long s, tSessionInfo& info);
    bool GetInfoForSessionWithoutTOC(long s, tSessionInfo& info);
    void Changed(UInt32 flags);
    void DoBlankDisc();
    void DoExtractMPEG();
    void ExtractMPEGWithProgress(short track, long size, const TFSSpec& target);

    UInt8 fDiscStatus = 0;
    bool fErasable = false;
    UInt8 fDiscType = 0;
    SInt32 fFreeSpace = 0;
    SInt32 fNextSessionStart = 0;
    long fLastTrack = 0;
    short fMediumType = 0;
    short fVideoCDKind = 0;
    std::unique_ptr<CDTextGroup> fCDText;
    CTOC fTOC;
    SInt32 fFreeSpaceIfErased = 0;
    long fSessionSetting = 0;
    std::unique_ptr<CArray> fRows;
    std::vector<std::unique_ptr<tTrackInfo>> fRecords;
    long fDisplayFormat = 1;
    long fFreeSpaceUnit = 2048;
    long long fSpeedMap = 0;
    TCFString fCatalogueNumber;
    std::recursive_mutex fLock;
    UInt32 fChangeFlags = 0;
    // Set by the worker, taken by the window's idle time.
    bool fInfoThreadDone = false;
    bool fErasabilityChanged = false;
    bool fNoDisc = false;
    std::atomic<bool> fStop{false};
    std::atomic<long> fGatherings{0};
    std::unique_ptr<CThreadController> fController;
};
