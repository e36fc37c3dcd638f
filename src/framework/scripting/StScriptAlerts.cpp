/*
 * Records alerts and file dialogs while it is the current interaction observer, and turns the
 * record into text. The constructor puts the log in place of the observer it finds and the
 * destructor puts that one back, so nested logs must end in the reverse order of their creation.
 * Notices are passed on to the previous observer unless that is itself a log.
 */
#include "src/framework/scripting/StScriptAlerts.h"

namespace {

// An alert's texts as one line: the message, then its explanation.
std::string OneLine(const AlertRequest& alert) {
    std::string line;
    for (const std::string& text : alert.texts) {
        if (text.empty()) continue;
        if (!line.empty()) line += ' ';
        // Line breaks become spaces one for one, so "Disk\rfull" gives "Disk full" and each alert
        // stays on one line.
        for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return line;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

} // namespace

StScriptAlerts::StScriptAlerts() : fPrevious(CurrentInteractionObserver()) {
    SetInteractionObserver(this);
}

StScriptAlerts::~StScriptAlerts() {
    SetInteractionObserver(fPrevious);
}

void StScriptAlerts::AlertAnswered(const AlertRequest& alert, SInt16 itemHit) {
    std::string text = OneLine(alert);
    // An alert without text leaves no entry; one with two or more buttons counts as a question.
    if (!text.empty()) fSeen.push_back({text, alert.ButtonTitle(itemHit), alert.buttons.size() > 1});
    // An outer event's log would take this event's alerts for its own.
    if (fPrevious && !dynamic_cast<StScriptAlerts*>(fPrevious)) fPrevious->AlertAnswered(alert, itemHit);
}

void StScriptAlerts::Beeped() {
    if (fPrevious && !dynamic_cast<StScriptAlerts*>(fPrevious)) fPrevious->Beeped();
}

const StScriptAlerts* StScriptAlerts::Current() {
    // The cast gives null both without an observer and with one of another kind.
    return dynamic_cast<const StScriptAlerts*>(CurrentInteractionObserver());
}

std::string StScriptAlerts::Asked(const Seen& seen) {
    return seen.text + " -> " + (seen.answer.empty() ? "no answer" : seen.answer);
}

// A file dialog is always a question: which file.
void StScriptAlerts::FileDialogAnswered(const FileDialogRequest& request, OSStatus status) {
    std::string text = request.title.empty() ? std::string("A file dialog") : "The file dialog “" + request.title + "”";
    if (!request.defaultName.empty()) text += " for “" + request.defaultName + "”";
    // Only status 0 counts as a choice; every other status is logged as a cancel.
    fSeen.push_back({text, status == 0 ? "a file was chosen" : "Cancel", true});
    if (fPrevious && !dynamic_cast<StScriptAlerts*>(fPrevious)) fPrevious->FileDialogAnswered(request, status);
}

std::string StScriptAlerts::Messages() const {
    std::vector<std::string> lines;
    for (const Seen& seen : fSeen) lines.push_back(seen.question ? Asked(seen) : seen.text);
    return Joined(lines);
}

std::string StScriptAlerts::Questions() const {
    std::vector<std::string> lines;
    for (const Seen& seen : fSeen)
        if (seen.question) lines.push_back(Asked(seen));
    return Joined(lines);
}
