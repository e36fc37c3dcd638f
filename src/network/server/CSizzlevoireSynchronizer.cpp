/*
 * Brings a session's requests together with the burn that the main thread runs for it.
 * ValidateUserInfo and ProvideMedia are called on a session's thread and do their work in a
 * main-thread call; both end up in ScheduleChoreAsNeeded, which takes the state from idle to
 * scheduled and starts the burn. WaitInsideDoWrite moves it on to waiting, is called again and
 * again while the image arrives, and returns to idle when it hands out the command or the session
 * is gone. Sessions are known by thread ID and looked up under a critical section each time,
 * because they can end at any moment.
 */
#include "src/network/server/CSizzlevoireSynchronizer.h"

#include "src/assets/UKavorConvertedItems.h"
#include "src/builders/hfs/UHFS.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/MainThreadCall.h"
#include "src/foundation/threads/StXCritical.h"
#include "src/network/protocol/CDNSSDParser.h"
#include "src/network/protocol/CSizzlevoireIO.h"
#include "src/network/server/CSizzlevoireHost.h"
#include "src/network/server/CSizzlevoireHub.h"
#include "src/recording/CRecorder.h"
#include "src/ui/network/AcceptSizzlevoireDialog.h"
#include "src/ui/recordersettings/CRecorderMediaInfo.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr short kDocumentStrings = 8101;
constexpr short kUnknownRecorderItem = 95;
constexpr short kDescriptionItem = 96;
constexpr short kWaitingItem = 97;
constexpr short kReceivingItem = 98;
// Received images are named after the client's description; a name keeps
// this many characters at most.
constexpr size_t kLongestImageName = 64;

TCFString Item(const CDNSSDParser& list, const char* name, const char* fallback) {
    return list.FindValue(TCFString(name), TCFString(fallback));
}

SInt32 CurrentThreadID() {
    LXThread* thread = LXThread::GetCurrentThread();
    return thread ? thread->GetID() : 0;
}

// A name that stays inside the folder whatever the client called its disc:
// no separators, no control characters, no leading dot.
TCFString SafeFileName(const TCFString& description) {
    // Works on UTF-16 units: "./a:b" first becomes "._a_b" and then "__a_b". An empty description
    // gives "Image".
    std::u16string units(size_t(description.Length()), u'\0');
    if (!units.empty()) description.Unicode(long(units.size()), reinterpret_cast<unsigned short*>(units.data()));
    for (char16_t& unit : units)
        if (unit < 0x20 || unit == 0x7F || unit == u'/' || unit == u':' || unit == u'\\') unit = u'_';
    if (units.size() > kLongestImageName) units.resize(kLongestImageName);
    // A cut may leave half a surrogate pair.
    if (!units.empty() && units.back() >= 0xD800 && units.back() < 0xDC00) units.pop_back();
    if (!units.empty() && units.front() == u'.') units.front() = u'_';
    if (units.empty()) units = u"Image";
    return TCFString(units.size(), reinterpret_cast<const unsigned short*>(units.data()));
}

} // namespace

bool CSizzlevoireSynchronizer::ValidateUserInfo(UInt32 recorder, const TCFString& userInfo, TCFString& description) {
    // Must be read before the call below, inside which the current thread is the main one.
    SInt32 thread = CurrentThreadID();
    TCFString accepted;
    bool ok = RunOnMainThread([&]() -> SInt32 {
                  CDNSSDParser list(userInfo);
                  TCFString disc = Item(list, "DiscName", "Untitled Disc");
                  TCFString user = Item(list, "UserName", "Unknown User");
                  TCFString host = Item(list, "HostName", "Unknown Workstation");
                  TCFString recorderName =
                      gRecorder ? gRecorder->GetName() : TCFString(kDocumentStrings, kUnknownRecorderItem);
                  CWindow* parent = CSizzlevoireHost::sHost ? CSizzlevoireHost::sHost->GetParentWindow() : nullptr;
                  // The dialog gets the session's thread ID packed into the pointer, not a pointer
                  // to the thread, so ConnectionDeadProc can find out whether it still exists.
                  if (!AcceptSizzlevoireDialog::RunAcceptSizzlevoireDialog(
                          parent, user, host, disc, recorderName, &ConnectionDeadProc,
                          reinterpret_cast<void*>(intptr_t(thread))))
                      return 0;
                  accepted = TCFString(kDocumentStrings, kDescriptionItem).PlugParams(disc, user, host);
                  // Reached only after the user has accepted; a refusal schedules nothing.
                  ScheduleChoreAsNeeded(recorder, thread, CSizzlevoireCommand(), userInfo);
                  return 1;
              }) != 0;
    // If the description text is missing, the caller keeps the description it had.
    if (ok && !accepted.IsEmpty()) description = accepted;
    return ok;
}

bool CSizzlevoireSynchronizer::ProvideMedia(CSizzlevoireHints& hints, SInt32 number, UInt32 recorder) {
    SInt32 thread = CurrentThreadID();
    TCFString state;
    bool ok = RunOnMainThread([&]() -> SInt32 {
                  // Comes before gRecorder is read, because starting a chore selects the recorder
                  // the client asked for.
                  ScheduleChoreAsNeeded(recorder, thread, CSizzlevoireCommand(), TCFString());
                  if (!gRecorder) return 0;
                  state = CRecorderMediaInfo(gRecorder->GetMediaInfo()).Serialize();
                  return 1;
              }) != 0;
    if (ok) hints = CSizzlevoireHints(number, state);
    return ok;
}

bool CSizzlevoireSynchronizer::NewImageSpec(const TCFString& description, TFSSpec& spec, SInt64& freeBytes) {
    try {
        TFSSpec folder = UKavorConvertedItems::GetConvertedItemsFolder(short(0));
        spec = UKavorConvertedItems::GetUniqueItemSpec(SafeFileName(description), folder.GetVolume());
        // The unique name must lie directly in the folder whose volume was measured; anything else
        // counts as having no place for the image.
        if (spec.GetVolume() != folder.GetVolume() || UInt32(spec.GetFSSpec().parID) != folder.GetNodeID()) return false;
        OSErr error = 0;
        freeBytes = UHFS::GetVolumeFreeBytes(spec.GetVolume(), &error).Value();
        return error == 0;
    } catch (const LException&) {
        return false;
    }
}

void CSizzlevoireSynchronizer::BurnRequestReceived(const CSizzlevoireCommand& command) {
    // The zeros and the empty text mean "not known" and leave the values of a running chore alone.
    ScheduleChoreAsNeeded(0, 0, command, TCFString());
}

// Starts a chore when idle, clearing what the last one left behind. When one is already under way
// it only adds the values that are given, so a later call with a command fills fPending without
// starting a second burn.
void CSizzlevoireSynchronizer::ScheduleChoreAsNeeded(UInt32 recorder, SInt32 thread,
                                                     const CSizzlevoireCommand& command, const TCFString& userInfo) {
    SInt32 was = fState;
    if (was == kIdle) {
        fThread = 0;
        fRecorder = 0;
        fPending = CSizzlevoireCommand();
        fPhase = 0;
        fUserInfo = userInfo;
    }
    if (recorder != 0) fRecorder = recorder;
    if (thread != 0) fThread = thread;
    if (!command.IsEmpty()) {
        fPending = command;
        // A recorder named earlier by the session wins over the one in the command.
        if (fRecorder == 0) fRecorder = command.GetRecorder();
    }
    if (!userInfo.IsEmpty()) fUserInfo = userInfo;
    if (was != kIdle) return;
    // Set before StartServerBurn, so that code running inside it already finds the chore
    // scheduled.
    fState = kScheduled;
    if (fRecorder != 0) fHub.SetRecorder(fRecorder);
    if (CSizzlevoireHost::sHost) CSizzlevoireHost::sHost->StartServerBurn(fUserInfo);
}

bool CSizzlevoireSynchronizer::ThreadExists(SInt32 thread) {
    if (thread == 0) return false;
    StXCritical critical;
    return LXThread::FindThreadByID(thread) != nullptr;
}

// True means there is nothing to wait for: no chore is scheduled, it has moved on, or its session
// has ended, which also puts the state back to idle. False asks the caller to keep waiting.
bool CSizzlevoireSynchronizer::WaitInsideMediaDialog() {
    if (fState != kScheduled) return true;
    if (ThreadExists(fThread)) return false;
    fState = kIdle;
    return true;
}

// One step of the wait: returns the job, or an empty command when the caller should call again. It
// throws the silent code when there is no chore or its session has gone.
CSizzlevoireCommand CSizzlevoireSynchronizer::WaitInsideDoWrite(CProgressIndicator* progress) {
    if (fState == kIdle) LException::Throw(CSizzlevoireIO::kSilentCode);
    if (fState == kScheduled) {
        fProgressShown = 0;
        fState = kWaiting;
    }
    // Polled before the session is looked for, so a job is still taken when its client queued it
    // and left.
    fHub.PollForCommands();
    if (!fPending.IsEmpty()) {
        CSizzlevoireCommand command = fPending;
        fState = kIdle;
        fPending = CSizzlevoireCommand();
        return command;
    }
    if (!ThreadExists(fThread)) {
        fState = kIdle;
        LException::Throw(CSizzlevoireIO::kSilentCode);
    }
    try {
        ShowProgress(progress);
    } catch (...) {
        // An exception from the progress display, such as a cancel, must also end the session, or
        // the client would go on sending an image nobody waits for.
        ForcedDoWriteReset();
        throw;
    }
    return CSizzlevoireCommand();
}

void CSizzlevoireSynchronizer::ShowProgress(CProgressIndicator* progress) {
    SInt64 received = 0, total = 0;
    long percent = 0;
    // 30 of 120 bytes give 25. Below one percent the result is 0, so the text still says waiting.
    if (FindProgressingServerThread(fThread, received, total) && total > 0)
        percent = long(std::clamp<SInt64>(received * 100 / total, 0, 100));
    if (!progress) return;
    // The copy keeps its value through the call, so a first call that already sees data sets up
    // the total and then goes straight on to the receiving text.
    SInt32 phase = fPhase;
    if (phase == 0) {
        progress->SetTotalToDo(100);
        progress->SetString(TCFString(kDocumentStrings, kWaitingItem));
        fPhase = 1;
    }
    if (phase <= 1 && percent > 0) {
        progress->SetString(TCFString(kDocumentStrings, kReceivingItem));
        fPhase = 2;
    }
    progress->CheckCancelCondition();
    if (percent > fProgressShown) {
        // The indicator takes steps, not totals: going from 25 to 40 adds 15. A lower value is
        // ignored, so the bar never runs back.
        progress->UpdateProgress(percent - fProgressShown);
        fProgressShown = percent;
    }
}

void CSizzlevoireSynchronizer::ForcedDoWriteReset() {
    // Once WaitInsideDoWrite has handed out the job the state is idle, so a late reset leaves that
    // session running and its client can still ask for the status.
    if (fState == kIdle) return;
    if (fThread != 0) fHub.EndSession(fThread);
    fState = kIdle;
    fPending = CSizzlevoireCommand();
}

bool CSizzlevoireSynchronizer::FindProgressingServerThread(SInt32 thread, SInt64& received, SInt64& total) {
    StXCritical critical;
    LXThread* found = thread ? LXThread::FindThreadByID(thread) : nullptr;
    auto* session = found ? dynamic_cast<CSizzlevoireIO*>(found->GetRunner()) : nullptr;
    // False also covers a session that is between transfers; received and total are then left
    // untouched.
    if (!session || !session->IsInProgress()) return false;
    received = session->GetTransferred();
    total = session->GetTotal();
    return true;
}

// The session waits on the dialog's answer and reads nothing meanwhile: a
// client that went away is seen on the session's socket, long before the
// session itself could end.
bool CSizzlevoireSynchronizer::ConnectionDeadProc(void* thread) {
    StXCritical critical;
    LXThread* found = LXThread::FindThreadByID(SInt32(reinterpret_cast<intptr_t>(thread)));
    // A session that no longer exists counts as a dead connection, while a thread with another
    // kind of runner does not.
    if (!found) return true;
    auto* session = dynamic_cast<LXSocketIOThread*>(found->GetRunner());
    return session && session->PeerHasHungUp();
}
