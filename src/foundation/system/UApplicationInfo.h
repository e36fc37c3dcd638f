// The application's own version and language, and questions about the
// system it runs on.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"

// The application's file; the Process Manager's result code.
OSErr GetAppFSSpec(FSSpec* spec);
// Looks at the event queue a few times, which lets the system bring the
// application forward.
void PullApplicationToFront();

// From 'vers' resource 1: the short version string and the region code (both
// cleared first; region may be null). Null when the resource is missing.
Handle GetVersion(Str255 shortVersion, short* region);
// The language of the system script.
short GetSystemLanguage();
short GetAppLanguage();
// Decided once: whether the application runs in Japanese.
bool AppIsJapanese();
// Bold, but plain in Japanese.
short GetBoldFaceValue();
// The Gestalt response, 0 on error.
long GetGestaltResult(OSType selector);
// Gestalt 'a/ux' shifted right by 8; 0 when absent.
short GetAUXVersion();

// The packed version of a text such as "1.2.3b4": major (8 bits), minor (4),
// revision (4), stage (0x20 development, 0x40 alpha, 0x60 beta, 0x80
// release), pre-release number (8).
UInt32 VersionStrToNum(const char* text);
// A 16-byte identifier from the clocks.
void SmartCreateGuid(unsigned char id[16]);
