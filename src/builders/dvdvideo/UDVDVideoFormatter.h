// Lays a DVD-Video file set (the VIDEO_TS folder of the volume's root) out
// as players need it: its files first, in player order and contiguous, with
// padding where a backup information file would share an error-correction
// block with the file it backs up, the start sectors written into the
// information files, and every backup a copy of its patched information file.
#pragma once

#include "base/MacTypes.h"

class CISOBuilder;

class UDVDVideoFormatter {
public:
    // The failure of a file set that cannot be laid out: information files
    // too short or unlike their backups, more than 99 title sets.
    static constexpr OSErr kBadFileSet = 28888;
    static constexpr short kBadFileSetAlert = 533;
    static constexpr short kContinueItem = 1;

    // Whether VIDEO_TS:VIDEO_TS.IFO resolves from the root; dirID gives
    // VIDEO_TS's id when asked.
    static bool IsDVDVideo(CISOBuilder* builder, unsigned long* dirID);
    // DVD-Video and nothing else at the root but an AUDIO_TS folder.
    static bool IsDVDVideoOnly(CISOBuilder* builder);
    // Nothing for a tree that is not DVD-Video. A bad file set asks the user:
    // continuing builds the volume without further DVD-Video formatting,
    // anything else raises the silent failure 1.
    static void FormatDVDVideo(CISOBuilder* builder);

private:
    static void Format(CISOBuilder* builder);
};
