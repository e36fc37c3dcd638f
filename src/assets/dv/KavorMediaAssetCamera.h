// The asset that stands for a connected DV camcorder: while it is in the
// video disc's list the user can import its tape, which becomes an ordinary
// video asset chaptered at the recorded scenes; a camera asset still in the
// list when the disc is written is imported then. There is at most one, the
// primary camera; it is never saved in a document.
#pragma once

#include "src/assets/dv/FWDV_Camera.h"
#include "src/assets/dv/SVideoSegment.h"
#include "src/assets/dv/Z6CameraTransportButton.h"
#include "carbon/hiview/HIView.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <memory>
#include <vector>

class CProgressIndicator;
class FWDV_DeviceMonitor;
class FWDV_VideoWidget;
class FWDV_VirtualControlDialog;
class Z6Picture;
class KavorMediaAssetVideo;

class KavorMediaAssetCamera : public KavorMediaAsset, public LPeriodical {
public:
    // How the asset reaches the document: its appearance and disappearance,
    // set by the application when it starts the monitoring.
    using Announce = void (*)(KavorMediaAsset*);
    static void SetAnnouncers(Announce detected, Announce disappeared);
    // The progress of an import the user starts, with its message and the
    // title of its stop button: a sheet on the document's window, made by
    // the application; without a maker the import shows no progress.
    using ProgressMaker = std::unique_ptr<CProgressIndicator> (*)(const TCFString& message, const TCFString& stop);
    static void SetProgressMaker(ProgressMaker maker);

    static void StartMonitoring();
    static void CameraConnected(FWDV_Camera* camera);
    static void CameraDisconnected(FWDV_Camera* camera);
    static void KeepFromDisappearing(bool keep);
    static bool CanAddCamera();
    static void DoAddCamera();
    static KavorMediaAssetCamera* GetPrimaryCamera() { return sPrimaryCamera; }

    explicit KavorMediaAssetCamera(FWDV_Camera* camera);
    ~KavorMediaAssetCamera() override;

    void InitializeWithFileInfo(CFileInfo& info) override;
    SInt64 GetEstimatedSize(const tAssetSystemEstimate& system) override;
    void SetAssetDescriptionsToDefaults() override;
    void SpendTime(const EventRecord& event) override;

    // The new video asset, owned by the caller, or null when nothing was
    // imported. A stop test of kFWDV_StopByCancel (FWDV_AutomaticImport.h)
    // makes the indicator's cancel end the import keeping what came.
    std::unique_ptr<KavorMediaAssetVideo> RunConversion(CProgressIndicator* indicator, bool rewind,
                                                        bool (*stopTest)(void*), void* stopArgument);
    std::unique_ptr<KavorMediaAssetVideo> ConvertToVideo(CProgressIndicator* indicator, bool manualStop);
    // The import the user asks for from the cell: the settings sheet, then
    // the import with the sheet's stop as the end of the tape; the video
    // asset joins the disc and the camera asset leaves unless the user
    // wants to import more. Failures are thrown for the cell to show.
    void DoImport();
    void DoEdit() { DoImport(); }
    void DoPlay();
    void DoFastForward();
    void DoFastRewind();
    void DoStop();
    void DoFastForwardNow() { DoFastForward(); }
    void DoFastRewindNow() { DoFastRewind(); }
    // Called when the video tab goes and comes back: a standing tape lets
    // go of the camcorder.
    void Suspend();
    void Resume();

    // The camcorder cell of the asset table: its subviews by control id
    // ('CamC' name, 'vPct' picture, 'cPly', 'cFFw', 'cFRw', 'cStp' buttons)
    // are bound to the asset, and the preview starts. CellDisposed lets go
    // when the cell going is the one bound.
    void BindCamcorderCell(HIViewRef cellView);
    void CellDisposed(HIViewRef cellView);
    // A command of the camcorder cell ('cEdi', 'cImp', 'cPly', 'cFFw',
    // 'cFRw', 'cStp', 'cFFI', 'cFRI'); the cell answers every command as
    // handled, known or not.
    OSStatus CamcorderCellCommand(UInt32 command);
    // The live picture: 128 x 96 pixels, drawn while the tape plays.
    CGImageRef GetCameraImage() const { return fCameraImage; }
    FWDV_VideoWidget* GetVideoWidget() const { return fWidget.get(); }
    bool IsLivePictureShown() const { return fDrawnFrameCount >= 0; }

    // Asks a running conversion with manual stop to end.
    void RequestStop() { fStopRequested = true; }
    bool IsConverting() const { return fConverting; }

    bool GetRewindBeforeDVImport() const { return fRewind; }
    void SetRewindBeforeDVImport(bool rewind) { fRewind = rewind; }
    long GetDVImportDurationLimit() const { return fLimit; }
    void SetDVImportDurationLimit(long seconds) { fLimit = SInt32(seconds); }
    bool IsPAL() const { return fPAL; }
    UInt32 GetCameraIdentity() const { return fIdentity; }
    TCFString GetCameraName() const { return fCameraName; }
    // The audio segments of the last import (one per sound format met).
    const std::vector<SVideoSegment>& GetLastSegments() const { return fSegments; }

    // Tells the document once that the asset leaves; it is deleted then.
    void Disappear();

    // The text of a failure of the DV layer, by its code; empty for others.
    static TCFString FailureText(SInt32 code);

private:
    bool ImportFromCamera(CProgressIndicator* indicator, bool rewind, bool (*stopTest)(void*), void* stopArgument,
                          std::vector<SInt64>& frameCounts, TFSSpec& file);
    std::unique_ptr<KavorMediaAssetVideo> BuildVideoAsset(const TFSSpec& file, const std::vector<SInt64>& counts);
    void Poll();
    static bool ManualImportPoll(void* self);
    bool BeginControl();
    void EndControl();
    void CreateVideoWorld();
    void CheckVideoMonitor();
    void UpdateCameraImage();
    void ShowPicture(CGImageRef image);
    bool AskToImportMore();
    void SetButtonsActive(bool active);

    static FWDV_DeviceMonitor* sMonitor;
    static KavorMediaAssetCamera* sPrimaryCamera;
    static Announce sDetected;
    static Announce sDisappeared;
    static ProgressMaker sProgressMaker;

    FWDV_Camera* fCamera;
    UInt32 fIdentity;
    bool fPAL;
    bool fKeep = false;
    bool fGone = false;
    // The camcorder went away during an import: the asset leaves at the next
    // poll, outside the import that still uses it.
    bool fLeaveSoon = false;
    bool fConverting = false;
    bool fStopRequested = false;
    TCFString fModelText;
    TCFString fCameraName;
    SInt32 fLimit = 0;
    bool fRewind = true;
    bool fBusy = false;
    LXTimeStamp fNextPoll;
    std::vector<SVideoSegment> fSegments;
    std::vector<UInt8> fVideoWorld;
    CGImageRef fCameraImage = nullptr;
    CGImageRef fIdlePicture = nullptr;
    std::unique_ptr<FWDV_VideoWidget> fWidget;
    std::unique_ptr<FWDV_VirtualControlDialog> fControl;
    HIViewRef fCellView = nullptr;
    HIViewRef fPictureView = nullptr;
    Z6CameraTransportButton fPlayButton{9};
    Z6CameraTransportButton fFastForwardButton{12};
    Z6CameraTransportButton fRewindButton{3};
    Z6CameraTransportButton fStopButton{5};
    long fLastFrameCount = 0;
    long fDrawnFrameCount = -2;
    LXTimeStamp fImageDeadline;
};
