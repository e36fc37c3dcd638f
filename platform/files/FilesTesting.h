// Testing aids of the File Manager: switches that let tests reach the paths a
// particular machine would take. The program itself never calls them.
#pragma once

#include "files/Files.h"

// Makes the volume look names up without regard to case, as a FAT or HFS
// volume would.
void FSTestingSetCaseInsensitive(FSVolumeRefNum vRefNum, bool caseInsensitive);
// Makes FSExchangeObjects swap files by three renames, as it does where the
// file system cannot exchange two names at once.
void FSTestingForceExchangeFallback(bool force);
