// The application's side of the network recording service: what the service
// asks of the program, and the start of the service with the first
// document.
#pragma once

#include "src/network/server/CSizzlevoireHost.h"

class CKavorAnywhereHost : public CSizzlevoireHost {
public:
    // Installs the host and starts the service's hub; once.
    static void Start();

    bool OKToAcceptConnection() override;
    void StartServerBurn(const TCFString& userInfo) override;
    void RecorderChanged() override;
    CWindow* GetParentWindow() override;
};
