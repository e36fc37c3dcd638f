// The Folder Manager: the folders the system keeps for the program.
//
// - Temporary items ('temp'): a private folder of the user (mode 0700, owned
//   by the user, never a link) on the volume asked for, so that a temporary
//   file can take the place of a document on that volume. On the volume of
//   $TMPDIR (or /tmp) it is "$TMPDIR/Kavor-<uid>"; on the volume of the user's
//   cache folder "$XDG_CACHE_HOME/Kavor/Temporary Items"; elsewhere
//   ".Kavor-Temporary-<uid>" at the volume's root. When somebody else holds
//   such a name, a folder with an unguessable name takes its place.
// - The Trash ('trsh'): the user's trash of the freedesktop.org specification,
//   "$XDG_DATA_HOME/Trash/files", or "<volume>/.Trash-<uid>/files" for a volume
//   other than the home folder's.
// - Preferences ('pref'): $XDG_CONFIG_HOME; application support ('asup'):
//   $XDG_DATA_HOME; documents ('docs'): "$HOME/Documents".
// Folders made here are made with mode 0700, except the documents folder (0755).
#pragma once

#include "files/Files.h"

enum : short {
    kOnSystemDisk = -32768,
    kOnAppropriateDisk = -32767,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763,
};

enum : OSType {
    kTemporaryFolderType = 'temp',
    kTrashFolderType = 'trsh',
    kPreferencesFolderType = 'pref',
    kApplicationSupportFolderType = 'asup',
    kDocumentsFolderType = 'docs',
};

enum : Boolean {
    kDontCreateFolder = false,
    kCreateFolder = true,
};

// fnfErr for a folder type this system does not keep, or a folder that does
// not exist and was not to be made.
OSErr FindFolder(short vRefNum, OSType folderType, Boolean createFolder, short* foundVRefNum,
                 long* foundDirID);
OSErr FSFindFolder(short vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

// A name that no item has in the temporary-items folder of the volume, and
// that nobody can guess: the file is made with mkstemp (exclusively, links not
// followed) and removed again once it is certain that what is removed is that
// very file. The folder is private to the user, so the name stays free for
// the caller to make the item.
OSErr FindFreeTemporaryName(short vRefNum, FSRef* folder, HFSUniStr255* name);
