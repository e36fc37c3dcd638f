/*
 * Answers the network hub's questions from gDoc and gApplication, and starts the hub. Start puts
 * the host and the wait callback in place before it calls the hub's Init. Without a document a
 * connection is refused, a burn request does nothing and the parent window is null.
 */
#include "src/app/hub/CKavorAnywhereHost.h"

#include "src/app/CRiduDORURApp.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/scripting/KavorSuite.h"
#include "src/framework/core/CApplication.h"
#include "src/network/server/CSizzlevoireHub.h"
#include "src/ui/writesheets/WaitForRecorderDirector.h"

#include <memory>

namespace {

bool NetworkEndsWait(bool own) { return CSizzlevoireHub::Get().WaitInsideMediaDialog(own); }

} // namespace

void CKavorAnywhereHost::Start() {
    static std::unique_ptr<CKavorAnywhereHost> sInstalled;
    // A later call changes nothing, so sHost keeps pointing at the same object.
    if (sInstalled) return;
    sInstalled = std::make_unique<CKavorAnywhereHost>();
    sHost = sInstalled.get();
    WaitForRecorderDirector::SetNetworkEndsWait(&NetworkEndsWait);
    CSizzlevoireHub::Get().Init();
}

bool CKavorAnywhereHost::OKToAcceptConnection() {
    return CanHandleEvent() && gDoc && !gDoc->IsWriting();
}

void CKavorAnywhereHost::StartServerBurn(const TCFString& userInfo) {
    if (gDoc) gDoc->DoStartKavorAnywhereServerBurn(userInfo);
}

void CKavorAnywhereHost::RecorderChanged() {
    if (auto* application = dynamic_cast<CRiduDORURApp*>(gApplication)) application->DoRecorderChanged();
}

CWindow* CKavorAnywhereHost::GetParentWindow() { return gDoc ? gDoc->GetWindow() : nullptr; }
