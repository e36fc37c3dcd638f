// CFPreferences: named values per domain, one XML property list per domain
// in the user's preferences folder, "$XDG_CONFIG_HOME/Kavor" (else
// "~/.config/Kavor"; the folder mode 0700, the files 0600).
//
// Values are read from the file once, when a domain is first used, and held
// in memory; a change is held there too until CFPreferencesAppSynchronize,
// which merges the pending changes into what the file holds by then and
// replaces the file atomically (a temporary file, synced, renamed over it).
// Every call is safe from any thread.
#pragma once

#include "corefoundation/CFBase.h"
#include "corefoundation/CFString.h"
#include "corefoundation/CFURL.h"

// The domain of the running program: its bundle identifier. A constant
// string made where it is named, so that static initialisers may use it.
#define kCFPreferencesCurrentApplication CFSTR("kCFPreferencesCurrentApplication")

// A copy the caller releases; null when the key has no value, or the domain
// is not a plain name.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// Keeps an immutable copy of value; a null value removes the key.
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
// Writes the pending changes and takes in what other processes wrote since;
// false when the file could not be written (the changes stay pending).
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);

// Not of the original platform: the folder that holds the domains' files,
// made (with its missing parents) when create is set; null when it is not
// there, or not a folder of the user alone. The caller releases it.
CFURLRef CFPreferencesCopyFolderURL(Boolean create);
