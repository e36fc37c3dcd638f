// What the user would have seen while one Apple event was handled: every
// alert and question put up meanwhile, with the answer taken in place of
// the user. The generic event handler keeps one for each event, so that a
// script learns the program's own words for a failure (a full disk, a file
// that vanished) and which questions were answered for it, instead of a
// bare error number. Alerts of an event served inside this one (while an
// alert waits) belong to that event alone.
#pragma once

#include "carbon/dialogs/InteractionPolicy.h"

#include <string>
#include <vector>

class StScriptAlerts : public InteractionObserver {
public:
    StScriptAlerts();
    ~StScriptAlerts() override;
    StScriptAlerts(const StScriptAlerts&) = delete;
    StScriptAlerts& operator=(const StScriptAlerts&) = delete;

    void AlertAnswered(const AlertRequest& alert, SInt16 itemHit) override;
    void Beeped() override;
    void FileDialogAnswered(const FileDialogRequest& request, OSStatus status) override;

    // The log of the event being handled now, or null.
    static const StScriptAlerts* Current();

    // Every alert's text, one a line (UTF-8), a question's with its answer;
    // empty when none was put up.
    std::string Messages() const;
    // The questions (alerts offering a choice) with the answer taken, one a
    // line: "TEXT -> BUTTON".
    std::string Questions() const;

private:
    struct Seen {
        std::string text;
        std::string answer;
        bool question;
    };
    static std::string Asked(const Seen& seen);

    std::vector<Seen> fSeen;
    InteractionObserver* fPrevious;
};
