/*
 * Writes a picture onto the free rings of a CD-R. The command picks a picture, the file version
 * checks and takes the drive and turns the picture into polar rings, and the version with a
 * progress indicator starts a worker thread and runs the event loop until it ends. The worker
 * first closes a blank disc with a silent track, then asks the recorder for its range and sends
 * the rings. Worker and loop share one number, the estimate in seconds. Guard objects on the stack
 * undo the changes to simulation, device and drive on return or throw.
 */
#include "src/ui/tattoo/UDiscTattoo.h"

#include "base/Clock.h"
#include "carbon/processes/Sound.h"
#include "src/contents/sound/CEmptyAudioTrack.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/chunks/StCanFailAllocation.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/tWriteOptions.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/threads/LXThread.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/KavorDriverCalls.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/CMMCDrive.h"
#include "src/recording/mmc/MMCRecords.h"
#include "src/ui/label/UDiscLabel.h"
#include "src/ui/progress/CProgressDLOG.h"
#include "src/ui/tattoo/CDiscTattooDLOG.h"
#include "src/ui/tattoo/CTattooDiscThread.h"
#include "src/ui/tattoo/DiscTattooPicture.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr long kSimulationCommand = 25030;
constexpr short kBlankDiscAlert = 633;
constexpr short kCancelConfirmationAlert = 628;
constexpr short kProgressStrings = 204;
enum : short { kNoRecorderItem = 3, kPreparingItem = 9, kEjectingItem = 21, kCancellingItem = 24 };
constexpr short kLabelStrings = 8105;
enum : short {
    kNotCDRItem = 3, kNoRoomItem = 5, kNoRangeItem = 6, kFailedItem = 7, kDoneItem = 8, kTitleItem = 9,
    kTattooingItem = 10, kNoFeatureItem = 11,
};
constexpr short kWriteStrings = 8101;
constexpr short kDeviceBusyItem = 39;
constexpr short kResultStrings = 206;
constexpr short kMinimalDiscFailedItem = 3;
// The code for a stop that gets no failure message at the end: the user has declined, has been
// told already, or the drive gave no answer.
constexpr OSStatus kSilent = 1;
// Serves the estimate: a range of 15 radius steps is announced as 30 seconds.
constexpr long kSecondsPerRadius = 2;
constexpr short kMaximumCDSpeed = 63;
constexpr long kMinimalTrackIndex = 32000;
constexpr long kNoTimeout = -1;
constexpr unsigned long kChooseAnyFileOptions = 0xE5;
constexpr short kPassesPerStep = 3;
constexpr long kReserveBlock = 256000;
constexpr long kPoolChunkSectors = 4, kPoolChunks = 32;

// The recorder leaves simulation for the tattoo and goes back to it after,
// however the tattoo ends.
class StNoSimulation {
public:
    // The command is used both to leave simulation and to return to it, so the mode found here is
    // remembered and nothing is sent when simulation was off.
    StNoSimulation() : fWasOn(CRecorder::GetSimulationMode()) {
        if (fWasOn && gApplication) gApplication->DoCommand(kSimulationCommand);
    }
    ~StNoSimulation() {
        // The mode is asked again: if something else has turned simulation back on meanwhile,
        // another command is not sent.
        if (fWasOn && gApplication && !CRecorder::GetSimulationMode()) gApplication->DoCommand(kSimulationCommand);
    }
    StNoSimulation(const StNoSimulation&) = delete;
    StNoSimulation& operator=(const StNoSimulation&) = delete;

private:
    bool fWasOn;
};

// The device held for the tattoo, let go however it ends.
class StHeldDevice {
public:
    explicit StHeldDevice(DeviceRef device) : fDevice(device) {}
    // Releases whenever fHeld is set, whether Acquire set it or CanTattooCurrentDisc did through
    // the pointer it was given.
    ~StHeldDevice() {
        if (fHeld) UDevices::ReleaseDevice(fDevice, true);
    }
    StHeldDevice(const StHeldDevice&) = delete;
    StHeldDevice& operator=(const StHeldDevice&) = delete;
    // Does nothing when the device is held already, so one acquire is matched by one release. A
    // busy device is reported here and leaves as kSilent, with fHeld still false.
    void Acquire() {
        if (fHeld) return;
        if (UDevices::AcquireDevice(fDevice, true) != noErr) {
            UMessenger::PostMessage(kWriteStrings, kDeviceBusyItem);
            LException::Throw(kSilent);
        }
        fHeld = true;
    }
    bool fHeld = false;

private:
    DeviceRef fDevice;
};

// The program's own use of the drive waits, and the disc stays in, for the
// length of the tattoo.
class StQuietDrive {
public:
    explicit StQuietDrive(DeviceRef device) : fDevice(device) {
        KavorDriverSwitchTime(fDevice, false);
        gRecorder->MediumRemoval(1);
    }
    // Undoes the constructor's two steps in reverse order.
    ~StQuietDrive() {
        gRecorder->MediumRemoval(0);
        KavorDriverSwitchTime(fDevice, true);
    }
    StQuietDrive(const StQuietDrive&) = delete;
    StQuietDrive& operator=(const StQuietDrive&) = delete;

private:
    DeviceRef fDevice;
};

void Post(short list, short item, bool show) {
    if (show) UMessenger::PostMessage(list, item);
}

} // namespace

// Works for a CMMCDrive; a null gRecorder or another kind of recorder gives -1. On -1 the caller's
// status is left untouched, so it must not be read.
short GetCurrentDiscStatus(unsigned char& status) {
    auto* drive = dynamic_cast<CMMCDrive*>(gRecorder);
    if (!drive) return -1;
    tDiscInformationBlock block;
    if (drive->ReadDiscInformation(block) != noErr) return -1;
    // The disc status is in the two lowest bits: a byte of 0x0E gives 2, a complete disc.
    status = block.DiscStatus() & 0x03;
    return 0;
}

void UDiscTattoo::TattooDisc() {
    StCanFailAllocation canFail;
    // With Shift held any picture file is tattooed, without the dialog.
    if (UEvents::ShiftKeyIsDown()) {
        TFSSpec picture;
        if (!UNavigation::AskChooseAnyFile(picture, nullptr, kChooseAnyFileOptions, nullptr, nullptr, nullptr,
                                           false))
            return;
        TattooDisc(picture, picture.GetName());
        return;
    }
    // Zero or less means that no label was chosen, and the command ends without a word.
    const long label = CDiscTattooDLOG::RunDiscTattooDialog();
    if (label > 0) TattooDisc(UDiscLabel::GetLabelFileSpec(label), UDiscLabel::GetLabelFileName(label));
}

// The checks run from the recorder to the disc, and the first that fails decides. With
// showMessages off this is a plain query: it neither ejects, waits nor takes the device. With it
// on, the call can block until a disc is there, and it throws kSilent when the device is busy.
bool UDiscTattoo::CanTattooCurrentDisc(bool showMessages, bool acquire, bool* acquired) {
    if (!gRecorder) {
        Post(kProgressStrings, kNoRecorderItem, showMessages);
        return false;
    }
    if (!gRecorder->HasDiscTattoo()) {
        if (showMessages) {
            UMessenger::ParamText(TCFString(), gRecorder->GetName(), TCFString(), TCFString());
            UMessenger::PostMessage(kLabelStrings, kNoFeatureItem);
        }
        return false;
    }
    short unit = gRecorder->TestUnitReady();
    if (unit != kUnitReady) {
        if (!showMessages) return false;
        if (unit == kUnitError) gRecorder->Eject();
        // The flag is set as soon as the device is taken, so the caller's StHeldDevice releases it
        // even if the wait below fails. A flag already set prevents a second acquire.
        if (acquire && acquired && !*acquired) {
            if (UDevices::AcquireDevice(gRecorder->GetDeviceRef(), true) != noErr) {
                UMessenger::PostMessage(kWriteStrings, kDeviceBusyItem);
                LException::Throw(kSilent);
            }
            *acquired = true;
        }
        if (gRecorder->WaitForDisc() != kUnitReady) return false;
    }
    if (gRecorder->GetMediaType() != kMediaCD || gRecorder->DiscIsRewritable()) {
        Post(kLabelStrings, kNotCDRItem, showMessages);
        return false;
    }
    unsigned char status = 0;
    if (GetCurrentDiscStatus(status) != 0) return false;
    // A blank disc passes because the worker closes it with a minimal audio disc before it asks
    // for the range. An incomplete disc or one of another status is refused.
    if (status == tDiscInformationBlock::kDiscEmpty || status == tDiscInformationBlock::kDiscComplete) return true;
    Post(kLabelStrings, kNoRangeItem, showMessages);
    return false;
}

SInt32 UDiscTattoo::TattooDisc(const TFSSpec& picture, const TCFString& name) {
    StCanFailAllocation canFail;
    if (!gRecorder) {
        UMessenger::PostMessage(kProgressStrings, kNoRecorderItem);
        return kSilent;
    }
    const DeviceRef device = gRecorder->GetDeviceRef();
    // Declared before the check, which may take the device and set fHeld. Being the first guard it
    // is also the last destroyed: the drive is unlocked and simulation restored while the device
    // is still held.
    StHeldDevice held(device);
    if (!CanTattooCurrentDisc(true, true, &held.fHeld)) return kSilent;
    StNoSimulation noSimulation;
    // Read again because the check tells yes or no but not which status it saw. A blank disc needs
    // the user's consent, since it will be written and closed first.
    unsigned char status = 0;
    if (GetCurrentDiscStatus(status) != 0) LException::Throw(kSilent);
    if (status == tDiscInformationBlock::kDiscEmpty && UMessenger::PresentAlert(kBlankDiscAlert, 2) != 1)
        return kSilent;

    // The trailing parentheses zero the buffer, so bytes the picture does not reach are 0 and not
    // leftovers. The allocation returns null on failure, which FailNIL turns into an error.
    std::unique_ptr<UInt8[]> polar(new (std::nothrow) UInt8[kTattooPolarBytes]());
    FailNIL(polar.get());
    GetPolarDataFromFSSpec(picture, polar.get());

    // The volume is unmounted before the device is taken. Both steps are skipped when the check
    // took the device while waiting for a disc.
    if (!held.fHeld) {
        KavorDriverUnmount(device);
        held.Acquire();
    }
    StQuietDrive quiet(device);
    CProgressDLOG dialog;
    dialog.IProgressDLOG(0, true, true);
    // No total is known until the worker publishes its estimate.
    dialog.SetTotalToDo(-1);
    dialog.GetWindow()->SetTitle(TCFString(kLabelStrings, kTitleItem));
    dialog.SetIndString(kProgressStrings, kPreparingItem);
    // The button stays off until the estimate arrives, so the minimal disc of a blank CD cannot be
    // stopped halfway from the dialog.
    dialog.EnableStopButton(false);
    dialog.SetCancelConfirmationAlert(kCancelConfirmationAlert, 1);
    dialog.ShowProgressDLOG(false);
    return TattooDisc(polar.get(), name, &dialog);
}

// Stays on the calling thread and turns the event loop while the worker writes. Each pass handles
// one event, looks for a cancel, yields to the worker and moves the bar by the clock, because the
// recorder's call gives no progress of its own here. The polar buffer must outlive the worker.
SInt32 UDiscTattoo::TattooDisc(UInt8* polar, const TCFString& name, CProgressIndicator* progress) {
    // The pool for the minimal audio disc of a blank one; memory is kept back
    // while it is made, so that the pool does not take the last of it.
    std::unique_ptr<CDiscChunks> pool;
    {
        // The two blocks are only held, never used, so a failed allocation needs no check. Both
        // are freed at the closing brace, once the pool exists.
        std::unique_ptr<char[]> first(new (std::nothrow) char[kReserveBlock]);
        std::unique_ptr<char[]> second(new (std::nothrow) char[kReserveBlock]);
        pool = std::make_unique<CDiscChunks>(kPoolChunkSectors, kPoolChunks);
    }
    auto* controller = new (std::nothrow) CThreadController(LXThread::Group::kTaskLevel);
    if (!controller) LException::Throw(-1);
    // Made the default before the worker is created; the loop below watches this controller's
    // count to learn when the worker has ended.
    controller->MakeDefaultController();
    auto* dialog = dynamic_cast<CProgressDLOG*>(progress);
    // The worker writes estimate, and the loop sets it back to 0 once taken over. known is the
    // bar's total in seconds, counted the seconds already shown.
    long estimate = 0, known = 0, counted = 0;
    unsigned long since = 0;
    bool cancelled = false;
    try {
        (new CTattooDiscThread(polar, &estimate))->Resume();
        while (controller->GetState() == LXThreadController::kActive && controller->GetCount() > 0) {
            if (gApplication) gApplication->Process1Event();
            if (progress && !cancelled) {
                // A cancel arrives as an exception and is swallowed here. The recorder is told to
                // stop, but the loop goes on until the worker has ended, since the worker still
                // uses polar and estimate. With cancelled set, the bar is left alone and no second
                // cancel is sent.
                try {
                    progress->CheckCancelCondition();
                } catch (const LException&) {
                    LXThreadResetError();
                    cancelled = true;
                    gRecorder->CancelBurn();
                    progress->SetIndString(kProgressStrings, kCancellingItem);
                    estimate = 0;
                    if (dialog) dialog->EnableStopButton(false);
                }
            }
            LXThreadYield();
            if (progress && !cancelled) {
                if (known == 0) {
                    progress->UpdateProgress(0);
                } else {
                    unsigned long now = 0;
                    GetDateTime(&now);
                    // The bar moves in whole seconds by the time really passed: if a pass took
                    // from second 100 to 103, it gains 3 at once.
                    if (now > since) {
                        progress->UpdateProgress(long(now - since));
                        counted += long(now - since);
                        since = now;
                    }
                }
            }
            // A nonzero value means that the range is known and the writing is about to start. The
            // clock starts here, so time spent on a minimal disc does not count against the
            // estimate.
            if (estimate != 0 && progress && !cancelled) {
                if (dialog) dialog->EnableStopButton(true);
                known = estimate;
                progress->SetTotalToDo(known);
                progress->SetProgress(0);
                progress->SetTimer(1);
                estimate = 0;
                counted = 0;
                GetDateTime(&since);
                progress->SetString(TCFString(kLabelStrings, kTattooingItem).ReplaceSubstring(TCFString("^0"), name));
            }
        }
    } catch (...) {
        controller->DeleteSelf();
        throw;
    }
    // 0 when the worker ran to its end, else the code that stopped it.
    const SInt32 result = controller->GetKillCode();
    // A recorder quicker than its estimate: the bar fills at once. Stepping
    // it a second at a time through the event loop, whose passes each wait
    // for an event, would hold the user for as long again.
    if (progress && !cancelled && result == 0 && counted < known) {
        // With 40 seconds estimated and 31 counted, the missing 9 are added in one step. The few
        // event passes after it let the full bar be drawn before the dialog is hidden.
        progress->UpdateProgress(known - counted);
        for (short pass = 0; pass < kPassesPerStep && gApplication; ++pass) gApplication->Process1Event();
    }
    if (dialog) {
        if (gInBackground) SysBeep(1);
        UMessenger::RequestInteraction(false, kNoTimeout);
        dialog->HideProgressDLOG();
    }
    // kSilent falls through both branches: no second message follows the one already shown.
    if (result == 0)
        UMessenger::PostMessage(kLabelStrings, kDoneItem);
    else if (result != kSilent)
        UMessenger::PostMessage(kLabelStrings, kFailedItem);
    if (progress) progress->SetIndString(kProgressStrings, kEjectingItem);
    // The disc comes out after success, failure and cancel alike.
    gRecorder->Eject();
    controller->DeleteSelf();
    return result;
}

// Narrows both arguments in place, also when the answer is false. Equal radii leave nothing to
// write and give false.
bool UDiscTattoo::ClampRange(long& inner, long& outer) {
    inner = std::max(inner, kTattooFirstRadius);
    outer = std::min(outer, kTattooOuterRadius);
    return outer > inner;
}

void UDiscTattoo::TattooDisc(UInt8* polar, long* estimate) {
    unsigned char status = 0;
    // Has to come before the range is asked, since the range is wanted for the closed disc. If the
    // status cannot be read, this step is passed over and the range query decides.
    if (GetCurrentDiscStatus(status) == 0 && status == tDiscInformationBlock::kDiscEmpty) WriteMinimalDisc();
    long inner = 0, outer = 0;
    if (gRecorder->GetDiscTattooInfo(inner, outer) != noErr || inner == 0 || outer == 0) {
        UMessenger::PostMessage(kLabelStrings, kNoRangeItem);
        LException::Throw(kSilent);
    }
    // The room test uses the range as reported; a clamped range without
    // length (a recorder that reports its whole range outside the
    // picture's radii) is never written either.
    if (inner + 10 >= outer || !ClampRange(inner, outer)) {
        UMessenger::PostMessage(kLabelStrings, kNoRoomItem);
        LException::Throw(kSilent);
    }
    *estimate = (outer - inner) * kSecondsPerRadius;
    // Ring 0 of the buffer belongs to kTattooFirstRadius. An inner radius 3 steps further out
    // skips three rings; clamping has made sure that the offset is not negative and that the
    // length ends within the picture's radii.
    char* data = reinterpret_cast<char*>(polar) + (inner - kTattooFirstRadius) * kTattooRingBytes;
    if (short result = gRecorder->TattooDisc(inner, outer, data, (outer - inner) * kTattooRingBytes))
        LException::Throw(result);
}

// Builds a disc of one empty audio track and writes it through the ordinary recording path, disc
// at once preferred.
void UDiscTattoo::WriteMinimalDisc() {
    auto disc = std::make_unique<CAudioDisc>();
    try {
        auto* track = new CCDDATrack(new CEmptyAudioTrack);
        disc->SetWriteCDText(false);
        disc->AddTrack(track, short(kMinimalTrackIndex));
        if (gPrefs) gPrefs->SetCDWriteSpeed(kMaximumCDSpeed);
        disc->SetForceCloseDisc(true);
        CRecorder::cPreferDAO = true;
        tWriteOptions options;
        // The options must be zeroed before the flag below is set, or the flag would be wiped.
        std::memset(&options, 0, sizeof options);
        // The write reports nothing of its own: the tattoo's progress is the
        // user's view of it.
        options.noDiscAtOnceNote = true;
        if (short result = disc->WriteDisc(options)) LException::Throw(result);
    } catch (const LException& e) {
        // The disc is freed before the message is shown. The original code is replaced by kSilent,
        // so the progress loop adds no general failure message to this one.
        disc.reset();
        UMessenger::PostMessage(kResultStrings, kMinimalDiscFailedItem);
        LException::Throw(kSilent);
    }
}
