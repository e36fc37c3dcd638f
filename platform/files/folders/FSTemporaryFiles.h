// Scratch files of the program's own that live only while it runs (the disk
// cache of a write): each is made by mkstemp, so it is new, 0600 and never a
// name someone else prepared, in the user's private temporary folder of a
// volume. The file is locked from its making until it is released, so that
// the leftovers of a run that ended without removing its files can be told
// from the files of a copy that still runs.
#pragma once

#include "files/Files.h"

// A new empty file whose name starts with prefix; hold receives the lock,
// to be given back with FSReleaseTemporaryFile once the file is deleted.
OSErr FSMakeTemporaryFile(short vRefNum, const char* prefix, FSRef* folder, HFSUniStr255* name, SInt32* hold);
void FSReleaseTemporaryFile(SInt32 hold);
// Deletes the files of the volume's temporary folder whose names start with
// prefix and that nobody holds; answers how many went.
long FSRemoveStaleTemporaryFiles(short vRefNum, const char* prefix);
