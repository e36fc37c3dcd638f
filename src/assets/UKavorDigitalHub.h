// Makes this program the desktop's choice for what happens when a blank CD or
// a blank DVD is inserted; the other medium's choice stays as it was.
#pragma once

#include "base/MacTypes.h"

class UKavorDigitalHub {
public:
    // The desktop file the program is installed with.
    static constexpr const char* kDesktopFile = "kavor.desktop";
    static constexpr const char* kBlankDVD = "x-content/blank-dvd";
    static constexpr const char* kBlankCD = "x-content/blank-cd";

    static OSStatus SetKavorAsDefaultDVDHandler() { return SetKavorAsDefaultHandler(true); }
    static OSStatus SetKavorAsDefaultCDHandler() { return SetKavorAsDefaultHandler(false); }
    static OSStatus SetKavorAsDefaultHandler(bool dvd);
};
