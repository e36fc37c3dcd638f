// The interaction policy of a scripted run (kavor --answers FILE): the
// questions are answered in turn from the file, one answer a line: an alert
// by the 'DITL' item number of its button, a save dialog by the full path
// of the file to save (a line starting with /). A question whose kind does
// not match the next answer, every question past the list's end and every
// other question are refused like the headless default; the answer stays
// for the next question.
#pragma once

#include "carbon/dialogs/InteractionPolicy.h"

#include <deque>
#include <string>

class AnswerQueuePolicy : public RefusingPolicy {
public:
    // False with the reason when the file cannot be read or a line other
    // than an empty one is neither an item number nor a full path.
    bool Load(const std::string& path, std::string& error);
    SInt16 AnswerAlert(const AlertRequest& alert) override;
    OSStatus AnswerSaveFile(const SaveFileRequest& request, std::string& path, bool& checked) override;

private:
    struct Answer {
        SInt16 item = 0;  // an alert's answer
        std::string path; // a save dialog's answer
    };
    std::deque<Answer> fAnswers;
};
