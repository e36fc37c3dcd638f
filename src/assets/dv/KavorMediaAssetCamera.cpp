/*
 * Represents one connected camcorder as an asset, from its arrival on the bus to the video made
 * from its tape. Bus notices reach the static methods, which keep one primary asset; button
 * commands open a control dialog on demand, and the preview widget draws into fVideoWorld, which
 * fCameraImage shows. An import closes that dialog, records to a file through RunConversion,
 * splits it where there are several segments, and builds a video with chapter marks. A device that
 * leaves meanwhile is noted, and Poll lets the asset go afterwards.
 */
#include "src/assets/dv/KavorMediaAssetCamera.h"

#include "src/assets/UKavorConvertedItems.h"
#include "src/assets/dv/DVFrameParsing.h"
#include "src/assets/dv/FWDV_AutomaticImport.h"
#include "src/assets/dv/FWDV_DeviceMonitor.h"
#include "src/assets/dv/FWDV_FileStore.h"
#include "src/assets/dv/FWDV_Reader.h"
#include "src/assets/dv/CDVImportSettingsDialog.h"
#include "src/assets/dv/FWDV_VideoBlitter.h"
#include "src/assets/dv/FWDV_VideoWidget.h"
#include "src/assets/dv/FWDV_VirtualControlDialog.h"
#include "src/assets/dv/SplitDV.h"
#include "src/hiview/skin/UCGImagePool.h"
#include "src/hiview/skin/Z6Button.h"
#include "src/hiview/skin/Z6Picture.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "carbon/dialogs/StandardAlerts.h"
#include "src/assets/model/KavorMediaAssetVideo.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"

namespace {

constexpr short kDocumentMessages = 8101;
constexpr short kPALItem = 64, kNTSCItem = 65;
constexpr short kCameraStrings = 8117;
constexpr short kModelSuffixItem = 1, kMonitorFailedItem = 2;
constexpr short kImportSuffixItem = 24, kImportNameItem = 25;
constexpr SInt64 kPollMillis = 2000;
constexpr long kUnlimitedSeconds = 3600;
// 25 frames of 3600 ticks and 30000/1001 frames of 3003 ticks both make 90000 ticks a second, so
// scene times count in 90 kHz units.
constexpr SInt64 kPALFrameTicks = 3600, kNTSCFrameTicks = 3003;
constexpr SInt32 kTwentyFiveFixed = 25 << 16;
constexpr int kWorldWidth = 128, kWorldHeight = 96;
constexpr SInt64 kPlayingPictureMillis = 1500, kPausedPictureMillis = 2000;
constexpr short kMoreItem = 19;
constexpr short kImportingItem = 86, kStopItem = 26;
const char* const kIdlePictureName = "Z6Camcorder.png";

// The asset and its device are busy while an import runs. The device is
// looked up again at the end: it may have gone (and been deleted) or come
// back meanwhile.
class StBusy {
public:
    StBusy(bool& flag, FWDV_Camera*& camera) : fFlag(flag), fWas(flag), fCamera(camera) {
        fFlag = true;
        if (fCamera) fCamera->SetIsBusy(true);
    }
    ~StBusy() {
        fFlag = fWas;
        if (fCamera) fCamera->SetIsBusy(false);
    }
    StBusy(const StBusy&) = delete;
    StBusy& operator=(const StBusy&) = delete;

private:
    bool& fFlag;
    bool fWas;
    FWDV_Camera*& fCamera;
};

const char* const kEndedEarlyText =
    "The camcorder went away during the import. What it sent until then was kept.";

// Keeps the asset while an import runs, whatever the bus does.
class StKeep {
public:
    StKeep() { KavorMediaAssetCamera::KeepFromDisappearing(true); }
    ~StKeep() { KavorMediaAssetCamera::KeepFromDisappearing(false); }
    StKeep(const StKeep&) = delete;
    StKeep& operator=(const StKeep&) = delete;
};

} // namespace

FWDV_DeviceMonitor* KavorMediaAssetCamera::sMonitor = nullptr;
KavorMediaAssetCamera* KavorMediaAssetCamera::sPrimaryCamera = nullptr;
KavorMediaAssetCamera::Announce KavorMediaAssetCamera::sDetected = nullptr;
KavorMediaAssetCamera::ProgressMaker KavorMediaAssetCamera::sProgressMaker = nullptr;
KavorMediaAssetCamera::Announce KavorMediaAssetCamera::sDisappeared = nullptr;

TCFString KavorMediaAssetCamera::FailureText(SInt32 code) {
    switch (code) {
    case FWDV_Reader::kDeviceGone:
        return TCFString("The camcorder went away.");
    case FWDV_Reader::kNoDVDevice:
        return TCFString("No DV camcorder is connected.");
    case FWDV_Reader::kNotImplemented:
        return TCFString("The camcorder does not know a command that the import needs.");
    case FWDV_Reader::kRejected:
        return TCFString("The camcorder refused a tape command. Check that a tape is in and that the camcorder is "
                         "in play (VCR) mode.");
    case FWDV_Reader::kTimedOut:
        return TCFString("The camcorder does not answer.");
    case kDVFormatErr:
        return TCFString("The camcorder sends no DV video that this program can read.");
    default:
        return TCFString();
    }
}

void KavorMediaAssetCamera::SetAnnouncers(Announce detected, Announce disappeared) {
    sDetected = detected;
    sDisappeared = disappeared;
}

void KavorMediaAssetCamera::SetProgressMaker(ProgressMaker maker) { sProgressMaker = maker; }

void KavorMediaAssetCamera::StartMonitoring() {
    if (sMonitor) return;
    try {
        // If the constructor throws, sMonitor stays null, so a later call can try again and
        // CanAddCamera answers no until then.
        sMonitor = new FWDV_DeviceMonitor(CameraConnected, CameraDisconnected);
    } catch (const LException& e) {
        ErrorAlert(LException(e.GetErrorCode(), TCFString(kCameraStrings, kMonitorFailedItem)));
    }
}

void KavorMediaAssetCamera::CameraConnected(FWDV_Camera* camera) {
    if (sPrimaryCamera) {
        // With fKeep set an import is running, and the camera that turns up takes the place of the
        // one that left, so the asset survives a short break on the bus. Without it, further
        // cameras are ignored while one has an asset.
        if (sPrimaryCamera->fKeep) {
            sPrimaryCamera->fIdentity = camera->GetIdentity();
            sPrimaryCamera->fCamera = camera;
        }
        return;
    }
    try {
        sPrimaryCamera = new KavorMediaAssetCamera(camera);
        if (sDetected) sDetected(sPrimaryCamera);
    } catch (const LException& e) {
        // A throw from the constructor leaves the pointer null, which delete accepts; after a
        // throw from sDetected the destructor sets it back to null.
        delete sPrimaryCamera;
        ErrorAlert(LException(e.GetErrorCode(), TCFString(kCameraStrings, kMonitorFailedItem)));
    }
}

void KavorMediaAssetCamera::CameraDisconnected(FWDV_Camera* camera) {
    KavorMediaAssetCamera* asset = sPrimaryCamera;
    if (!asset || asset->fIdentity != camera->GetIdentity()) return;
    asset->fCamera = nullptr;
    // Identity 0 records that the device left during an import. A reconnection overwrites it;
    // otherwise KeepFromDisappearing finds it at the end.
    if (asset->fKeep)
        asset->fIdentity = 0;
    else
        asset->Disappear();
}

void KavorMediaAssetCamera::KeepFromDisappearing(bool keep) {
    KavorMediaAssetCamera* asset = sPrimaryCamera;
    if (!asset) return;
    asset->fKeep = keep;
    // Leaving is put off to the next Poll because the import that held the StKeep is still on the
    // call stack and may go on to use the asset.
    if (!keep && asset->fIdentity == 0) asset->fLeaveSoon = true;
}

bool KavorMediaAssetCamera::CanAddCamera() {
    // True when a camera is on the bus but no asset stands for it, as can be after an import that
    // was answered with no more.
    return sMonitor && !sPrimaryCamera && !sMonitor->GetCameras().empty();
}

void KavorMediaAssetCamera::DoAddCamera() {
    if (sMonitor && !sMonitor->GetCameras().empty()) CameraConnected(sMonitor->GetCameras().front().get());
}

// Members are initialized in the order the class declares them, so fPAL must be declared before
// fModelText, which chooses its text by it.
KavorMediaAssetCamera::KavorMediaAssetCamera(FWDV_Camera* camera)
    : KavorMediaAsset(kCamcorder), fCamera(camera), fIdentity(camera->GetIdentity()), fPAL(camera->IsPAL()),
      fModelText(TCFString(kDocumentMessages, fPAL ? kPALItem : kNTSCItem) +
                 TCFString(kCameraStrings, kModelSuffixItem)),
      fCameraName(camera->GetName()), fNextPoll(LXTimeStamp::FromNowMilliseconds(kPollMillis)) {
    SetDefaultQuietly(1, fModelText);
    SetDefaultQuietly(2, fCameraName);
    CreateVideoWorld();
    StartRepeating();
}

KavorMediaAssetCamera::~KavorMediaAssetCamera() {
    if (sPrimaryCamera == this) sPrimaryCamera = nullptr;
    StopRepeating();
    // The control dialog holds a raw pointer to the widget and calls it while closing, so it goes
    // first. The images are released before fVideoWorld, whose bytes fCameraImage reads.
    EndControl();
    fWidget.reset();
    if (fCameraImage) CGImageRelease(fCameraImage);
    if (fIdlePicture) CGImageRelease(fIdlePicture);
}

// The live picture's pixels, black, with an image over the same memory.
void KavorMediaAssetCamera::CreateVideoWorld() {
    fVideoWorld.assign(size_t(kWorldWidth) * kWorldHeight * 4, 0);
    // Alpha is the first of the four bytes, so 0xFF there and zeros after it make opaque black.
    for (size_t i = 0; i < fVideoWorld.size(); i += 4) fVideoWorld[i] = 0xFF;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // The provider neither copies nor owns the pixels: fVideoWorld must not be resized or
    // reassigned while fCameraImage exists, or the image reads freed memory. Its 128 x 96 x 4
    // bytes are 49152.
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, fVideoWorld.data(), fVideoWorld.size(), nullptr);
    fCameraImage = CGImageCreate(kWorldWidth, kWorldHeight, 8, 32, size_t(kWorldWidth) * 4, space,
                                 kCGImageAlphaPremultipliedFirst, provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
}

void KavorMediaAssetCamera::InitializeWithFileInfo(CFileInfo& info) { SetFileInfo(&info); }

SInt64 KavorMediaAssetCamera::GetEstimatedSize(const tAssetSystemEstimate& system) {
    const long seconds = fLimit > 0 ? fLimit : kUnlimitedSeconds;
    // Widened before multiplying, since 3600 seconds at 8000000 bits a second is 28800000000 bits,
    // beyond 32 bits; divided by 8 this is 3600000000 bytes.
    return SInt64(seconds) * system.muxRate / 8;
}

void KavorMediaAssetCamera::SetAssetDescriptionsToDefaults() {
    SetDefaultQuietly(1, fModelText);
    SetDefaultQuietly(2, fCameraName);
    SetDefaultQuietly(3, TCFString());
    KavorMediaAsset::SetAssetDescriptionsToDefaults();
}

void KavorMediaAssetCamera::SpendTime(const EventRecord&) {
    if (fControl) fControl->DawdleTime();
    UpdateCameraImage();
    Poll();
}

// The preview's picture while the tape plays or pauses; the idle picture,
// loaded once, otherwise.
void KavorMediaAssetCamera::UpdateCameraImage() {
    bool live = false;
    if (fWidget) {
        const FWDV_Transport::State state = fWidget->GetTransportState();
        const long counter = fWidget->GetFramesShown();
        const LXTimeStamp now = LXTimeStamp::CurrentTime();
        if (state == FWDV_Transport::kPlaying || state == FWDV_Transport::kPlayingFastForward ||
            state == FWDV_Transport::kPlayingReverse) {
            if (counter != fLastFrameCount || now < fImageDeadline) {
                fLastFrameCount = counter;
                // A count of zero means no picture has been shown yet, so the idle picture stays
                // up instead of a black one.
                live = counter != 0;
                fImageDeadline = LXTimeStamp::FromNowMilliseconds(kPlayingPictureMillis);
            }
        } else if (state == FWDV_Transport::kPaused) {
            live = counter != 0;
            fImageDeadline = LXTimeStamp::FromNowMilliseconds(kPausedPictureMillis);
            fLastFrameCount = 0;
        }
    }
    const long counter = fWidget ? fWidget->GetFramesShown() : 0;
    // fDrawnFrameCount holds the count last drawn, -1 while the idle picture shows and -2 after a
    // new cell was bound. The -2 matches neither, so the new cell gets a picture on the next call;
    // equal values skip a needless redraw.
    if (live && fDrawnFrameCount != counter) {
        ShowPicture(fCameraImage);
        fDrawnFrameCount = counter;
    } else if (!live && fDrawnFrameCount != -1) {
        if (!fIdlePicture) {
            TCGImageRef idle = UCGImagePool::GetImage(TCFString(kIdlePictureName));
            // The local reference ends with this block, so a retain of its own keeps the picture
            // for later calls; the destructor releases it.
            if (idle.Get()) fIdlePicture = CGImageRetain(idle.Get());
        }
        ShowPicture(fIdlePicture);
        fDrawnFrameCount = -1;
    }
}

void KavorMediaAssetCamera::ShowPicture(CGImageRef image) {
    if (!fPictureView || !image) return;
    if (auto* picture = GetTViewFromControl<Z6Picture>(CHIView(fPictureView), false))
        picture->SetImage(TCGImageRef(image), false, true, false);
}

void KavorMediaAssetCamera::BindCamcorderCell(HIViewRef cellView) {
    fCellView = cellView;
    CHIView cell(cellView);
    auto find = [&cell](OSType signature) {
        HIViewRef view = nullptr;
        HIViewID id{signature, 0};
        return HIViewFindByID(cell, id, &view) == noErr ? view : nullptr;
    };
    if (HIViewRef name = find('CamC')) SetControlTitleWithCFString(name, fCameraName.StringRef());
    fPictureView = find('vPct');
    if (auto* picture = fPictureView ? GetTViewFromControl<Z6Picture>(CHIView(fPictureView), false) : nullptr)
        picture->SetBlackBackground(false);
    fPlayButton.SetButton(find('cPly'));
    fFastForwardButton.SetButton(find('cFFw'));
    fRewindButton.SetButton(find('cFRw'));
    fStopButton.SetButton(find('cStp'));
    // Play and the two winds stay down while their state lasts; a wind held
    // down winds at once, before the click ends.
    auto button = [&find](OSType signature) -> Z6Button* {
        HIViewRef view = find(signature);
        return view ? GetTViewFromControl<Z6Button>(CHIView(view), false) : nullptr;
    };
    for (OSType signature : {OSType('cPly'), OSType('cFFw'), OSType('cFRw')})
        if (Z6Button* sticky = button(signature)) sticky->SetIsSticky(true);
    if (Z6Button* wind = button('cFFw')) wind->SetHiliteCommand('cFFI');
    if (Z6Button* wind = button('cFRw')) wind->SetHiliteCommand('cFRI');
    fDrawnFrameCount = -2;
    CheckVideoMonitor();
}

void KavorMediaAssetCamera::CellDisposed(HIViewRef cellView) {
    // A late notice for a replaced cell must not unhook the views of the one bound since.
    if (cellView != fCellView) return;
    fCellView = nullptr;
    // The button objects belong to the asset and outlive the cell, so an open control dialog keeps
    // valid pointers; they merely lose their views.
    for (Z6CameraTransportButton* button : {&fPlayButton, &fFastForwardButton, &fRewindButton, &fStopButton})
        button->SetButton(nullptr);
    fPictureView = nullptr;
}

void KavorMediaAssetCamera::CheckVideoMonitor() {
    if (fWidget) return;
    // Rows are 128 x 4 = 512 bytes, the same layout that CreateVideoWorld gave to fCameraImage, so
    // what the widget draws appears in the image without a copy.
    FWDV_Port port{fVideoWorld.data(), long(kWorldWidth) * 4, kWorldWidth, kWorldHeight};
    fWidget = std::make_unique<FWDV_VideoWidget>(port, fPAL);
    fWidget->SetListener([this](UInt32) { UpdateCameraImage(); });
}

OSStatus KavorMediaAssetCamera::CamcorderCellCommand(UInt32 command) {
    try {
        switch (command) {
        case 'cEdi':
        case 'cImp':
            DoImport();
            break;
        case 'cPly':
            DoPlay();
            break;
        case 'cFFw':
            DoFastForward();
            break;
        case 'cFRw':
            DoFastRewind();
            break;
        case 'cStp':
            DoStop();
            break;
        case 'cFFI':
            DoFastForwardNow();
            break;
        case 'cFRI':
            DoFastRewindNow();
            break;
        default:
            break;
        }
    } catch (const LException& e) {
        // Failures of this kind end here as an alert, and noErr goes back even so, for unknown
        // commands too.
        ErrorAlert(e);
    }
    return noErr;
}

bool KavorMediaAssetCamera::BeginControl() {
    // The dialog is made at the first press and kept. Its constructor throws when no camera is
    // ready; the press then does nothing, and the next one tries again.
    if (!fControl) {
        CheckVideoMonitor();
        try {
            fControl = std::make_unique<FWDV_VirtualControlDialog>(fWidget.get(), &fRewindButton, &fStopButton,
                                                                   &fPlayButton, &fFastForwardButton);
        } catch (...) {
        }
    }
    return fControl != nullptr;
}

void KavorMediaAssetCamera::EndControl() { fControl.reset(); }

void KavorMediaAssetCamera::DoPlay() {
    if (BeginControl()) fControl->DoButton(FWDV_TransportConsole::kPlayPause);
}

void KavorMediaAssetCamera::DoFastForward() {
    if (BeginControl()) fControl->DoButton(FWDV_TransportConsole::kFastForward);
}

void KavorMediaAssetCamera::DoFastRewind() {
    if (BeginControl()) fControl->DoButton(FWDV_TransportConsole::kRewind);
}

void KavorMediaAssetCamera::DoStop() {
    if (BeginControl()) fControl->DoButton(FWDV_TransportConsole::kStop);
}

void KavorMediaAssetCamera::Suspend() {
    FWDV_Transport::State state = FWDV_Transport::kNoState;
    // States up to kStopped are 0 to 2: none, other mode and stopped. A tape that plays, pauses or
    // winds keeps its control, as does a deck that fails to answer.
    if (fControl && fControl->GetTransport().Get(state) == 0 && state <= FWDV_Transport::kStopped) EndControl();
    if (fWidget) fWidget->Suspend();
}

void KavorMediaAssetCamera::Resume() {
    if (fWidget) fWidget->Resume();
}

void KavorMediaAssetCamera::SetButtonsActive(bool active) {
    for (Z6CameraTransportButton* button : {&fPlayButton, &fFastForwardButton, &fRewindButton, &fStopButton})
        button->SetActiveState(active);
}

void KavorMediaAssetCamera::DoImport() {
    // fConverting is set by ConvertToVideo, so an import command that arrives then serves as a
    // stop request, which ManualImportPoll reports to the import.
    if (fConverting) {
        fStopRequested = true;
        return;
    }
    fStopRequested = false;
    EndControl();
    if (!CDVImportSettingsDialog::RunDVImportSettingsDialog(this)) return;
    std::unique_ptr<KavorMediaAssetVideo> video;
    {
        // The inner block ends the busy state before the video is announced and before the camera
        // asset may go.
        StBusy busy(fBusy, fCamera);
        std::unique_ptr<CProgressIndicator> progress;
        if (sProgressMaker)
            progress = sProgressMaker(TCFString(kDocumentMessages, kImportingItem), TCFString(kCameraStrings, kStopItem));
        else
            progress = std::make_unique<CProgressIndicator>();
        progress->BringUp();
        video = RunConversion(progress.get(), fRewind, kFWDV_StopByCancel, nullptr);
        progress->BringDown();
    }
    if (!video) return;
    if (sDetected) sDetected(video.release());
    if (!AskToImportMore()) Disappear();
}

// Interaction refused (a script, the headless program) answers no.
bool KavorMediaAssetCamera::AskToImportMore() {
    TCFString question = TCFString(kCameraStrings, kMoreItem).PlugParams(fCameraName);
    TCFString explanation(kCameraStrings, kMoreItem + 1);
    // The parameter block borrows these strings, so they are locals that last until the alert has
    // run. Items 19 to 22 hold question, explanation, more and done.
    TCFString more(kCameraStrings, kMoreItem + 2), done(kCameraStrings, kMoreItem + 3);
    AlertStdCFStringAlertParamRec param{};
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    param.movable = true;
    param.defaultText = more.StringRef();
    param.cancelText = done.StringRef();
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = kAlertStdAlertCancelButton;
    DialogRef alert = nullptr;
    if (OSStatus status =
            CreateStandardAlert(kAlertNoteAlert, question.StringRef(), explanation.StringRef(), &param, &alert))
        LException::Throw(status);
    // Left at 0 if the alert does not run, which differs from the OK button and so reads as no.
    DialogItemIndex hit = 0;
    RunStandardAlert(alert, nullptr, &hit);
    return hit == kAlertStdAlertOKButton;
}

void KavorMediaAssetCamera::Disappear() {
    // A bus notice, Poll and an import can lead here more than once; the callback hears of it one
    // time.
    if (fGone) return;
    fGone = true;
    if (sDisappeared) sDisappeared(this);
}

void KavorMediaAssetCamera::Poll() {
    // Tested before fCamera, which is null when the device left during an import; the other way
    // round the deferred leave would not happen.
    if (fLeaveSoon && !fKeep) return Disappear();
    if (!fCamera || LXTimeStamp::CurrentTime() < fNextPoll) return;
    fNextPoll = LXTimeStamp::FromNowMilliseconds(kPollMillis);
    if (sPrimaryCamera == this && !fCamera->IsAlive()) Disappear();
}

bool KavorMediaAssetCamera::ManualImportPoll(void* self) {
    return static_cast<KavorMediaAssetCamera*>(self)->fStopRequested;
}

std::unique_ptr<KavorMediaAssetVideo> KavorMediaAssetCamera::ConvertToVideo(CProgressIndicator* indicator,
                                                                            bool manualStop) {
    EndControl();
    StBusy busy(fBusy, fCamera);
    fConverting = true;
    SetButtonsActive(false);
    // Both ways out give the buttons back and clear fConverting, or a later import command would
    // be taken for a stop request.
    try {
        auto video = RunConversion(indicator, fRewind, manualStop ? ManualImportPoll : nullptr, this);
        SetButtonsActive(true);
        fConverting = false;
        return video;
    } catch (...) {
        SetButtonsActive(true);
        fConverting = false;
        throw;
    }
}

std::unique_ptr<KavorMediaAssetVideo> KavorMediaAssetCamera::RunConversion(CProgressIndicator* indicator, bool rewind,
                                                                           bool (*stopTest)(void*),
                                                                           void* stopArgument) {
    std::vector<SInt64> frameCounts;
    TFSSpec file;
    fSegments.clear();
    if (!ImportFromCamera(indicator, rewind, stopTest, stopArgument, frameCounts, file)) return nullptr;
    // One segment is the entire recording and needs no cutting. The split comes before
    // BuildVideoAsset reads the file's information.
    if (fSegments.size() > 1) SplitDV(file, fSegments);
    return BuildVideoAsset(file, frameCounts);
}

bool KavorMediaAssetCamera::ImportFromCamera(CProgressIndicator* indicator, bool rewind, bool (*stopTest)(void*),
                                             void* stopArgument, std::vector<SInt64>& frameCounts, TFSSpec& file) {
    // Ten seconds give 250 frames for PAL and 299 for the other rate, 299.7 cut down; a limit
    // below 5 gives -1, no limit.
    const int frameLimit = fLimit >= 5 ? int(fLimit * (fPAL ? 25.0 : 29.97)) : -1;
    if (indicator) {
        indicator->SetTotalToDo(1000);
        indicator->SetProgress(0);
    }
    TCFString name(kCameraStrings, kImportNameItem);
    if (sPrimaryCamera) name = sPrimaryCamera->GetAssetDescription(2) + TCFString(kCameraStrings, kImportSuffixItem);
    TFSSpec target = UFSSpec::MakeUniqueName(UKavorConvertedItems::GetItemSpec(name, 0));
    TRackPtr<FWDV_StoreArray> scenes;
    int status = 0, endedEarly = 0;
    {
        StKeep keep;
        // EndControl took away the dialog's timer, so this one keeps the preview moving. Declared
        // after keep, it stops first, and both are gone before a failure status throws.
        std::unique_ptr<FWDV_VideoBlitter> blitter;
        if (fWidget) blitter = std::make_unique<FWDV_VideoBlitter>(fWidget.get());
        status = FWDV_DoAutomaticImport(indicator, scenes, fSegments, &target, rewind, stopTest, stopArgument,
                                        fWidget.get(), frameLimit, fPAL, &endedEarly);
    }
    if (status != 0) LException::Throw(status, FailureText(status));
    // The first scene's member 0 is its parent, the file that was recorded into. No scenes, or a
    // parent of another type, gives null and so an import without a result.
    FWDV_Store* first = scenes && scenes->GetMember(0) ? scenes->GetMember(0)->GetMember(0) : nullptr;
    auto* backing = dynamic_cast<FWDV_FileStore*>(first);
    if (!backing) return false;
    // The file has to outlast the stores, which this method lets go when it returns.
    backing->SetDeleteOnClose(false);
    file = backing->GetFSSpec();
    for (int i = 0; i < scenes->GetMemberCount(); ++i) frameCounts.push_back(scenes->GetMember(i)->GetFrameCount());
    // An early end is reported but does not spoil the result: the scenes up to then make the
    // video.
    if (endedEarly) ErrorAlert(LException(endedEarly, TCFString(kEndedEarlyText)));
    return true;
}

// Chapter marks at the start of every scene after the first.
std::unique_ptr<KavorMediaAssetVideo> KavorMediaAssetCamera::BuildVideoAsset(const TFSSpec& file,
                                                                             const std::vector<SInt64>& counts) {
    auto video = std::make_unique<KavorMediaAssetVideo>();
    CFileInfo info(file);
    video->InitializeWithFileInfo(info);
    const SInt64 frameTicks = info.GetFrameRate() == kTwentyFiveFixed ? kPALFrameTicks : kNTSCFrameTicks;
    SInt64 total = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // Scenes of 250, 100 and 50 frames at 3600 ticks get marks at 900000 and 1260000; the
        // first scene starts at 0 and has none.
        if (i > 0) video->AddSceneIndexTime(total * frameTicks);
        total += counts[i];
    }
    return video;
}
