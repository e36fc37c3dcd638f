#include "src/foundation/threads/MainThreadCall.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXMainThreadSwitcher.h"
#include "src/foundation/threads/LXThread.h"

#include <optional>
#include <utility>

namespace {

// Keeps the failure for the caller rather than letting it out into the main
// thread's yield, where nobody waits for it.
class MainThreadCall : public LXMainThreadSwitcher {
public:
    explicit MainThreadCall(std::function<SInt32()> call) : fCall(std::move(call)) {}

    SInt32 Run() override {
        fRan = true;
        try {
            return fCall();
        } catch (const LException& e) {
            fFailure = e;
            return e.GetErrorCode();
        }
    }

    bool fRan = false;
    std::optional<LException> fFailure;

private:
    std::function<SInt32()> fCall;
};

} // namespace

SInt32 RunOnMainThread(std::function<SInt32()> call) {
    LXThreadResetLException();
    auto* request = new MainThreadCall(std::move(call));
    SInt32 result = request->RunAsMain(false);
    // Threads the library does not know cannot wait for the main thread.
    if (!request->fRan) {
        delete request;
        LException::Throw(result);
    }
    std::optional<LException> failure = std::move(request->fFailure);
    delete request;
    if (failure) throw *failure;
    return result;
}
