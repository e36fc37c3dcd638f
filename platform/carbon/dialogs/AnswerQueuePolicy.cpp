#include "carbon/dialogs/AnswerQueuePolicy.h"

#include <cstdlib>
#include <fstream>

namespace {

// A whole line of digits, 1..32767.
bool ItemNumber(const std::string& line, SInt16& item) {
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
        SInt16 item = 0;
        if (!ItemNumber(line, item)) {
            error = path + ":" + std::to_string(number) + ": not an item number: " + line;
            return false;
        }
        fAnswers.push_back(item);
    }
    return true;
}

SInt16 AnswerQueuePolicy::AnswerAlert(const AlertRequest& alert) {
    if (fAnswers.empty()) return RefusingPolicy::AnswerAlert(alert);
    const SInt16 item = fAnswers.front();
    fAnswers.pop_front();
    return item;
}
