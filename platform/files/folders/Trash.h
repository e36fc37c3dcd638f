// Putting items into the user's Trash, the freedesktop.org trash that file
// managers show and restore from.
#pragma once

#include "files/Files.h"

// Moves the item into the Trash of its volume (the Folder Manager's 'trsh'),
// under its own name, with the note that lets a file manager restore it
// (info/NAME.trashinfo: its former path and the time). dupFNErr when the
// Trash holds an item or a note of that name already; the item then stays
// where it was.
OSErr FSMoveObjectToTrash(const FSRef* ref, FSRef* newRef);
