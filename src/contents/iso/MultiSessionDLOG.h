// The question asked before a session is added to a disc whose last session
// holds data: start afresh, continue that session with all its items, or
// continue it with only the items the new tree holds too.
#pragma once

#include "base/MacTypes.h"

namespace multisessiondlog {

constexpr short kDialogID = 7010;
constexpr short kOKItem = 1, kCancelItem = 2, kChoiceGroupItem = 3;
// The radio buttons of the choices 0, 1 and 2, in that order; the middle one
// names the session.
constexpr short kFirstChoiceItem = 4, kNamedChoiceItem = 5, kLastChoiceItem = 6;
constexpr short kExplanationItem = 7;
constexpr long kOKCommand = 100;
// Room the radio button's own box takes beside its title.
constexpr short kRadioBoxWidth = 20;

} // namespace multisessiondlog

// Asks about the session named by the counted string name (may be empty);
// choice (0, 1 or 2) is what the dialog shows first and receives the answer.
// False when the user cancelled. Nobody to ask (a log running, interaction
// refused) keeps the choice and answers true. A choice or radio value out of
// range throws -50.
bool RunMultiSessionDLOG(const unsigned char* name, short& choice);
