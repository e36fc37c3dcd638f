// Cleaning a copy of a volume's desktop database for a disc: the records of
// files that are not on the disc lose everything after their file id, and
// every byte of free space is zeroed, so that the disc carries nothing of
// the source volume but what describes its own files.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"

class CDesktopDB;

// Zeroes the free space of every used node after the header, and every
// unused node whole.
void CleanNodes(CDesktopDB* db);
// Whether id is in the ascending list; the cursor only moves forward, so
// the ids asked for must ascend too.
bool isIDInList(UInt32 id, UInt32 const* ids, long count, long* cursor);
// Zeroes from byte 6 on every file-id record (type 3) whose id is not in the
// ascending list; cursor starts at 0.
void CleanEntries(CDesktopDB* db, UInt32 const* ids, long count, long& cursor);
// Cleans the database held in the handle, in place.
void CleanDesktopDatabase(char** data, UInt32 const* ids, long count);
// Cleans a copy of the file: file then names the copy, a new temporary file.
void CleanDesktopDatabase(FSSpec& file, UInt32 const* ids, long count);
// Ascending, unsigned.
int CompareFileIDs(UInt32* a, UInt32* b);
