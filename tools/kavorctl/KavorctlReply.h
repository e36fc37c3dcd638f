// What kavorctl prints of a reply: the direct object as text, or the error
// number and text.
#pragma once

#include "appleevents/AEDataModel.h"

#include <string>
#include <vector>

class KavorctlReply {
public:
    // A descriptor as text: text types as they read, codes as their four
    // characters, numbers and truth values as words, a list one item a line
    // (nested ones in braces), a record as "key: value" lines.
    static std::string AsText(const AEDesc& desc);
    // The reply's 'errn' (0 when absent) and 'errs'.
    static SInt32 ErrorNumber(const AppleEvent& reply, std::string& text);
    // The questions the program answered for the event in place of a user,
    // "TEXT -> ANSWER" each (the program's 'KvQA').
    static std::vector<std::string> QuestionsAnswered(const AppleEvent& reply);
    // What an error number of the transport means to someone at a shell.
    static std::string TransportErrorText(OSErr err);
    // What an error number of the program's reply means, for a reply that
    // carries no text of its own.
    static std::string ReplyErrorText(SInt32 number);

private:
    static constexpr AEKeyword kQuestionsAnswered = 'KvQA';
    static std::string ItemsAsText(const AEDesc& desc, bool nested);
    static std::string Code(FourCharCode code);
};
