#include "src/assets/dv/KavorMediaAssetCamera.h"

#include "src/assets/UKavorConvertedItems.h"
#include "src/assets/dv/DVFrameParsing.h"
#include "src/assets/dv/FWDV_AutomaticImport.h"
#include "src/assets/dv/FWDV_DeviceMonitor.h"
#include "src/assets/dv/FWDV_FileStore.h"
#include "src/assets/dv/FWDV_Reader.h"
#include "src/assets/dv/SplitDV.h"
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
constexpr SInt64 kPALFrameTicks = 3600, kNTSCFrameTicks = 3003;
constexpr SInt32 kTwentyFiveFixed = 25 << 16;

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

void KavorMediaAssetCamera::StartMonitoring() {
    if (sMonitor) return;
    try {
        sMonitor = new FWDV_DeviceMonitor(CameraConnected, CameraDisconnected);
    } catch (const LException& e) {
        ErrorAlert(LException(e.GetErrorCode(), TCFString(kCameraStrings, kMonitorFailedItem)));
    }
}

void KavorMediaAssetCamera::CameraConnected(FWDV_Camera* camera) {
    if (sPrimaryCamera) {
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
        delete sPrimaryCamera;
        ErrorAlert(LException(e.GetErrorCode(), TCFString(kCameraStrings, kMonitorFailedItem)));
    }
}

void KavorMediaAssetCamera::CameraDisconnected(FWDV_Camera* camera) {
    KavorMediaAssetCamera* asset = sPrimaryCamera;
    if (!asset || asset->fIdentity != camera->GetIdentity()) return;
    asset->fCamera = nullptr;
    if (asset->fKeep)
        asset->fIdentity = 0;
    else
        asset->Disappear();
}

void KavorMediaAssetCamera::KeepFromDisappearing(bool keep) {
    KavorMediaAssetCamera* asset = sPrimaryCamera;
    if (!asset) return;
    asset->fKeep = keep;
    if (!keep && asset->fIdentity == 0) asset->fLeaveSoon = true;
}

bool KavorMediaAssetCamera::CanAddCamera() {
    return sMonitor && !sPrimaryCamera && !sMonitor->GetCameras().empty();
}

void KavorMediaAssetCamera::DoAddCamera() {
    if (sMonitor && !sMonitor->GetCameras().empty()) CameraConnected(sMonitor->GetCameras().front().get());
}

KavorMediaAssetCamera::KavorMediaAssetCamera(FWDV_Camera* camera)
    : KavorMediaAsset(kCamcorder), fCamera(camera), fIdentity(camera->GetIdentity()), fPAL(camera->IsPAL()),
      fModelText(TCFString(kDocumentMessages, fPAL ? kPALItem : kNTSCItem) +
                 TCFString(kCameraStrings, kModelSuffixItem)),
      fCameraName(camera->GetName()), fNextPoll(LXTimeStamp::FromNowMilliseconds(kPollMillis)) {
    SetDefaultQuietly(1, fModelText);
    SetDefaultQuietly(2, fCameraName);
    StartIdling();
}

KavorMediaAssetCamera::~KavorMediaAssetCamera() {
    if (sPrimaryCamera == this) sPrimaryCamera = nullptr;
    StopIdling();
}

void KavorMediaAssetCamera::InitializeWithFileInfo(CFileInfo& info) { SetFileInfo(&info); }

SInt64 KavorMediaAssetCamera::GetEstimatedSize(const tAssetSystemEstimate& system) {
    const long seconds = fLimit > 0 ? fLimit : kUnlimitedSeconds;
    return SInt64(seconds) * system.muxRate / 8;
}

void KavorMediaAssetCamera::SetAssetDescriptionsToDefaults() {
    SetDefaultQuietly(1, fModelText);
    SetDefaultQuietly(2, fCameraName);
    SetDefaultQuietly(3, TCFString());
    KavorMediaAsset::SetAssetDescriptionsToDefaults();
}

void KavorMediaAssetCamera::SpendTime(const EventRecord&) { Poll(); }

void KavorMediaAssetCamera::Disappear() {
    if (fGone) return;
    fGone = true;
    if (sDisappeared) sDisappeared(this);
}

void KavorMediaAssetCamera::Poll() {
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
    const bool wasBusy = fBusy;
    fBusy = true;
    if (fCamera) fCamera->SetIsBusy(true);
    fConverting = true;
    try {
        auto video = RunConversion(indicator, fRewind, manualStop ? ManualImportPoll : nullptr, this);
        fConverting = false;
        if (fCamera) fCamera->SetIsBusy(false);
        fBusy = wasBusy;
        return video;
    } catch (...) {
        fConverting = false;
        if (fCamera) fCamera->SetIsBusy(false);
        fBusy = wasBusy;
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
    if (fSegments.size() > 1) SplitDV(file, fSegments);
    return BuildVideoAsset(file, frameCounts);
}

bool KavorMediaAssetCamera::ImportFromCamera(CProgressIndicator* indicator, bool rewind, bool (*stopTest)(void*),
                                             void* stopArgument, std::vector<SInt64>& frameCounts, TFSSpec& file) {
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
        status = FWDV_DoAutomaticImport(indicator, scenes, fSegments, &target, rewind, stopTest, stopArgument, nullptr,
                                        frameLimit, fPAL, &endedEarly);
    }
    if (status != 0) LException::Throw(status, FailureText(status));
    FWDV_Store* first = scenes && scenes->GetMember(0) ? scenes->GetMember(0)->GetMember(0) : nullptr;
    auto* backing = dynamic_cast<FWDV_FileStore*>(first);
    if (!backing) return false;
    backing->SetDeleteOnClose(false);
    file = backing->GetFSSpec();
    for (int i = 0; i < scenes->GetMemberCount(); ++i) frameCounts.push_back(scenes->GetMember(i)->GetFrameCount());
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
        if (i > 0) video->AddSceneIndexTime(total * frameTicks);
        total += counts[i];
    }
    return video;
}
