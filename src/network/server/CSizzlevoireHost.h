// What the network recording service asks of the application it runs in:
// whether a client may start now, the document's server write, the news
// that the current recorder changed, and the window the service's sheets
// hang from. The application installs one at start-up; main thread only.
#pragma once

#include "src/foundation/text/TCFString.h"

class CWindow;

class CSizzlevoireHost {
public:
    virtual ~CSizzlevoireHost() = default;
    // True when the event loop can take events and a document exists that
    // is not writing.
    virtual bool OKToAcceptConnection() = 0;
    // Queues the document's write in server mode with the client's user
    // information.
    virtual void StartServerBurn(const TCFString& userInfo) = 0;
    virtual void RecorderChanged() = 0;
    // Null when there is none.
    virtual CWindow* GetParentWindow() = 0;

    static CSizzlevoireHost* sHost;
};
