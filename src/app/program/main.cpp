// kavor: the application. A copy already running for this user gets the
// files instead; otherwise the program serves Apple events on its socket,
// starts, runs until it is asked to quit, and cleans up. It exits 0 only
// after a quit; a failure to start or to run on ends it with 1 and one line
// on stderr that names the error, 2 for a command line it cannot read.
#include "appleevents/AppleEvents.h"
#include "appleevents/QuitSignals.h"
#include "appleevents/SecondLaunch.h"
#include "appleevents/TransportClient.h"
#include "appleevents/TransportServer.h"
#include "carbon/dialogs/AnswerQueuePolicy.h"
#include "carbon/gtk/GtkPresenter.h"
#include "src/app/CRiduDORURApp.h"
#include "src/app/ULaunch.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

int Report(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
}

// A signal ends the program whatever it is doing: what runs is cancelled,
// nothing is saved, and the process ends through its own clean-up.
void TerminateOnSignal(int) {
    if (gApplication) gApplication->Terminate();
}

// The application object lives until the process ends.
int RunApplication(const tLaunchOptions& options) {
    auto* application = new CRiduDORURApp;
    QuitSignals::SetHandler(TerminateOnSignal);
    try {
        ULaunch::HoldStartKeys(options);
        application->IRiduDORURApp();
        ULaunch::ReleaseStartKeys();
        FailOSErr(ULaunch::SendStartEvent(options.files));
        application->Run();
        application->Exit();
    } catch (const LException& failure) {
        return Report(ULaunch::FailureLine(failure));
    } catch (const std::exception& failure) {
        return Report(std::string("kavor: ") + failure.what());
    }
    // A signal ends the run as a quit does.
    if (!application->QuitAccepted() && !application->IsTerminating())
        return Report("kavor: the program stopped without being asked to quit");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    tLaunchOptions options;
    std::string error;
    if (!ULaunch::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "kavor: %s\n%s", error.c_str(), ULaunch::Usage());
        return 2;
    }
    if (SecondLaunch::SendToRunningCopy(options.files)) return 0;
    if (OSErr err = ULaunch::OpenApplicationResources())
        return Report(ULaunch::FailureLine(err, "the application's resource file could not be opened"));
    // From the moment a client can find the program, a signal asks it to
    // quit instead of killing it.
    QuitSignals::Install();
    TransportServer server;
    if (OSErr err = server.StartDefault()) return Report(ULaunch::FailureLine(err, server.ErrorText()));
    TransportClient::InstallRemoteSend();
    AESetOwnSignature(CRiduDORURApp::kKavorSignature);
    // On a desktop the windows show there; without a display the program
    // runs as it does with --headless.
    if (!options.headless) GtkPresenter::Start();
    // A scripted run's answers come before any user's.
    static AnswerQueuePolicy answers;
    if (!options.answersFile.empty()) {
        if (!answers.Load(options.answersFile, error)) return Report("kavor: " + error);
        SetInteractionPolicy(&answers);
    }
    return RunApplication(options);
}
