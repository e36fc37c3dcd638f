// The system's CD Remote programs file: names of audio CDs kept by another
// program in the preferences folder, read here and never written. The class
// also defines the disc identifier that keys every title in the program.
#pragma once

#include "base/MacTypes.h"

#include <string>

class CTOC;
class CTitles;

class CCDRemote {
public:
    // 0 for a disc without tracks; else the audio track count of session 1
    // in the top byte and session 1's lead-out as a BCD disc address below.
    static unsigned long GetDiscID(const CTOC& toc);

    // 0 when the disc was found and read; 1 without a file, -192 without an
    // index, -12345 when the disc is not listed, else a resource status.
    static short GetTitles(CTitles& titles);
    // The file's path in the preferences folder; empty when that cannot be found.
    static std::string GetRemotePath();
    // Seconds of the file's last change, 0 when it cannot be found.
    static unsigned long GetRemoteModDate();

    static constexpr short kNameList = 2112;

private:
    static void DoRead(CTitles& titles, short file);
};
