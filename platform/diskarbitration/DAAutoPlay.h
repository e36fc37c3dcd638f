// What the desktop does by itself with a disc that appears: play an audio
// CD, and mount a data disc and open it. This is the record the program
// turns off while it mounts the volumes of a copied disc again and writes
// back afterwards: two bytes, audio CD auto-play and CD-ROM auto-start.
//
// On this system the desktop keeps it in GSettings
// (org.gnome.desktop.media-handling): auto-play is "autorun-never" false,
// auto-start is "automount" and "automount-open" both true. Before it first
// turns something off, the service saves the three keys as they were in a
// state file of the user's configuration folder; writing back the record
// those keys made restores them exactly and drops the file. Whatever is
// still suspended is restored when the program exits, and a state file a
// program that died left behind is restored the next time the service
// starts.
#pragma once

#include "base/MacTypes.h"

#include <string>

struct DAAutoPlayRecord {
    UInt8 audioCDAutoPlay = 1;
    UInt8 cdROMAutoStart = 1;
};

// False when the desktop has no such settings (the record then stays as
// given).
bool DAGetAutoPlay(DAAutoPlayRecord& record);
// noErr; -43 (fnfErr) when the desktop has no such settings.
OSStatus DASetAutoPlay(const DAAutoPlayRecord& record);
// Puts back the keys a state file holds and drops the file.
void DARestoreSuspendedAutoPlay();
// The state file: "$XDG_CONFIG_HOME/Kavor/AutoPlay Suspended".
std::string DAAutoPlayStatePath();
