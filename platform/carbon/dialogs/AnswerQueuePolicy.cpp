/*
 * Reads the answers file into a queue, then takes one answer off its front for each question that
 * it fits. An Answer holds either an item number or a path, and the field left unset tells the two
 * kinds apart. When the front doesn't fit, the base class answers and the queue is left as it is.
 */
#include "carbon/dialogs/AnswerQueuePolicy.h"

#include <cstdlib>
#include <fstream>

namespace {

// A whole line of digits, 1..32767.
bool ItemNumber(const std::string& line, SInt16& item) {
    // At most five digits keep the number well within a long; the range test then rejects 0 and,
    // say, 40000.
    if (line.empty() || line.size() > 5 || line.find_first_not_of("0123456789") != std::string::npos) return false;
    const long value = std::strtol(line.c_str(), nullptr, 10);
    if (value < 1 || value > 32767) return false;
    item = SInt16(value);
    return true;
}

} // namespace

bool AnswerQueuePolicy::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the answers file " + path;
        return false;
    }
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        Answer answer;
        if (line.front() == '/') {
            answer.path = line;
        } else if (!ItemNumber(line, answer.item)) {
            error = path + ":" + std::to_string(number) + ": neither an item number nor a full path: " + line;
            return false;
        }
        fAnswers.push_back(answer);
    }
    return true;
}

SInt16 AnswerQueuePolicy::AnswerAlert(const AlertRequest& alert) {
    // ItemNumber never accepts 0, so an item of 0 marks a save dialog's path.
    if (fAnswers.empty() || fAnswers.front().item == 0) return RefusingPolicy::AnswerAlert(alert);
    const SInt16 item = fAnswers.front().item;
    fAnswers.pop_front();
    return item;
}

OSStatus AnswerQueuePolicy::AnswerSaveFile(const SaveFileRequest& request, std::string& path, bool& checked) {
    if (fAnswers.empty() || fAnswers.front().path.empty())
        return RefusingPolicy::AnswerSaveFile(request, path, checked);
    path = fAnswers.front().path;
    fAnswers.pop_front();
    checked = request.checked;
    return 0;
}
