// The texts of the disc information window: starts and sizes in the five
// display formats, the session lines, and the file systems and volume names
// of tracks.
#pragma once

#include "src/ui/discinfo/tDiscInfoRecords.h"

namespace UDiscInfoRecords {

// The format after f; a DVD skips the formats with frames and times.
eDisplayFormat NextDisplayFormat(eDisplayFormat f, bool isDVD);
TCFString GetStartText(long start, long kind, eDisplayFormat display);
TCFString GetSizeText(long length, long kind, eDisplayFormat display);
// Column 1: the session's name; 2: the start of an open session; 3: its size
// when it counts two tracks or more.
TCFString MakeTextForSessionInfo(const tSessionInfo& session, long column, eDisplayFormat display);
// ISO 9660 together with HFS, HFS+ or UDF.
bool IsHybrid(short flags);
TCFString GetNonMacFileSystemName(short flags);
// The Mac volume's name first when asked; otherwise, or without one, the
// first of the UFS, MS-DOS, ISO 9660 and UDF names.
TCFString GetVolumeName(const tTrackInfo& track, bool macFirst);

} // namespace UDiscInfoRecords
