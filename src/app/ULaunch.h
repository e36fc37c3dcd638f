// How the program was launched, and what the launch hands to start-up. The
// command line stands for what a desktop would give: --server holds S and M
// (server mode), --no-scan holds Shift (no recorder search), --headless runs
// without windows even on a desktop, --answers FILE answers the run's alerts
// and save dialogs from the file, and the remaining words are files to open. Start-up
// reads the keys as held; the files arrive as an open-documents event, or the
// program opens itself with an open-application event when there are none.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

class LException;

struct tLaunchOptions {
    bool headless = false;
    bool server = false;
    bool noScan = false;
    // Empty: alerts are refused (headless) or left to the user (desktop).
    std::string answersFile;
    std::vector<std::string> files;
};

class ULaunch {
public:
    // False with the reason in error for a word that is no option; "--" ends
    // the options.
    static bool ParseArguments(const std::vector<std::string>& words, tLaunchOptions& options, std::string& error);
    static const char* Usage();

    // Presses the keys the options hold; ReleaseStartKeys lets them go once
    // start-up has read them.
    static void HoldStartKeys(const tLaunchOptions& options);
    static void ReleaseStartKeys();

    // Opens the bundle's resource file beneath every other; the error when it
    // is missing or unreadable.
    static OSErr OpenApplicationResources();

    // The first event the program sends itself: 'odoc' with the files, else
    // 'oapp'. Queued for the event loop.
    static OSErr SendStartEvent(const std::vector<std::string>& files);

    // The one line that says why the program could not start or run on:
    // the code, and the message or the code's own text when there is one.
    static std::string FailureLine(SInt32 code, const std::string& message);
    static std::string FailureLine(const LException& failure);
    // The code's own text from the resources; empty when it has none.
    static std::string ErrorText(SInt32 code);
};
