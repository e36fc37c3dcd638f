/*
 * Sets up and takes down the serving side, and passes calls on to the listener, the queue and the
 * registrar. The constructor prepares everything the sessions read before it lets the listener
 * run, and the destructor stops the threads while the queue they point to still exists. The
 * listener is remembered by thread ID and looked up at each use, since its thread may end on its
 * own.
 */
#include "src/network/server/CSizzlevoireSupervisor.h"

#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/StXCritical.h"
#include "src/network/protocol/CDNSSDParser.h"
#include "src/network/protocol/CSizzlevoireIO.h"
#include "src/network/server/CSizzlevoireListener.h"

#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

constexpr short kDocumentStrings = 8101;
constexpr short kClientItem = 66;

TCFString sClientDescription;

} // namespace

LXSocketAddress CSizzlevoireSupervisor::BindTo(UInt16 port) { return LXSocketAddress(0, port); }

CSizzlevoireSupervisor::CSizzlevoireSupervisor(const LXSocketAddress& bindTo, const CSizzlevoireServer::Roles& roles)
    : fQueue(CSizzlevoireCommand()) {
    CSizzlevoireIO::LoadErrorTexts();
    TCFString description(kDocumentStrings, kClientItem);
    // Set before Resume, because sessions read it from their own threads. The bare "^0" fallback
    // leaves just the client's address.
    sClientDescription = description.IsEmpty() ? TCFString("^0") : description;
    auto* listener = new CSizzlevoireListener(bindTo, &fSessions, &fQueue, roles);
    // Read back from the listener, so that a request for port 0 publishes the port really taken.
    fPort = listener->GetLocalAddress().Port();
    fRegistrar = CSizzlevoireRegistrar(fPort);
    fListenerID = listener->GetThread()->GetID();
    // Registered before the thread runs, so the destructor can always end it.
    fListenerSet.AddThreadID(fListenerID);
    listener->Resume();
}

CSizzlevoireSupervisor::~CSizzlevoireSupervisor() {
    // The listener first, so that no session starts while the others end.
    fListenerSet.DeleteAllThreads(CSizzlevoireIO::kSilentCode, true);
    fSessions.DeleteAllThreads(CSizzlevoireIO::kSilentCode, true);
}

TCFString CSizzlevoireSupervisor::GetAppID() {
    // Computed on the first call and kept, so every service published in this run carries the same
    // identifier. The loop repeats until the value is not 0.
    static UInt32 sID = [] {
        std::srand(unsigned(std::time(nullptr)) ^ unsigned(std::rand()));
        UInt32 id = 0;
        while (id == 0) id = UInt32(std::rand()) ^ UInt32(std::time(nullptr));
        return id;
    }();
    return TCFString::Int((unsigned long)sID);
}

TCFString CSizzlevoireSupervisor::GetProtocolInfo() {
    static TCFString sInfo = [] {
        CDNSSDParser list;
        list.Append("AppID", GetAppID());
        return list.Format();
    }();
    return sInfo;
}

TCFString CSizzlevoireSupervisor::GetClientDescription() { return sClientDescription; }

CSizzlevoireCommand CSizzlevoireSupervisor::PollCommand(const LXTimeStamp& deadline) { return fQueue.Get(deadline); }

CSizzlevoireListener* CSizzlevoireSupervisor::GetListener() const {
    StXCritical critical;
    LXThread* thread = LXThread::FindThreadByID(fListenerID);
    // The cast yields null if the ID now belongs to a thread with another kind of runner.
    return thread ? dynamic_cast<CSizzlevoireListener*>(thread->GetRunner()) : nullptr;
}

void CSizzlevoireSupervisor::SetPassword(const std::string& password, bool guestsAllowed) {
    // Without a listener the password is dropped; it is not kept here for later.
    if (CSizzlevoireListener* listener = GetListener()) listener->SetPassword(password, guestsAllowed);
}

void CSizzlevoireSupervisor::Idle() { fRegistrar.DetectLoop(); }
