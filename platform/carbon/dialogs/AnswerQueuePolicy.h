// The interaction policy of a scripted run (kavor --answers FILE): the
// alerts are answered in turn from a list of 'DITL' item numbers, one a
// line; past its end, and for every other question, it refuses like the
// headless default.
#pragma once

#include "carbon/dialogs/InteractionPolicy.h"

#include <deque>
#include <string>

class AnswerQueuePolicy : public RefusingPolicy {
public:
    // False with the reason when the file cannot be read or a line other
    // than an empty one is no item number.
    bool Load(const std::string& path, std::string& error);
    SInt16 AnswerAlert(const AlertRequest& alert) override;

private:
    std::deque<SInt16> fAnswers;
};
