// The program's scripting suite as a whole: its handler on the switchboard,
// the rule that decides whether an event can be taken now, and the
// user-interaction level that scripts set and read.
#pragma once

// The event class of the suite: the program's creator code.
inline constexpr unsigned long kKavorSuiteClass = 'ZAv3';

// The level scripts set through the application's 'AUia' property; nothing
// else in the program reads it.
extern bool gUserInteractionAllowed;

// Every event of the suite goes to the application's DoAppleEvent.
void InstallKavorSuiteHandlers();

// Whether the program can take an event now: not while a sheet is in front,
// nor while a modal window other than the recorder settings dialog is on
// top, nor while a window that is not the program's own is in front.
bool CanHandleEvent();
