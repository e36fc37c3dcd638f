// The file routines of the platform maker's published sample code that the
// program calls, over the File Manager and Alias Manager of this system.
#pragma once

#include "files/Files.h"

// Whether the item is an alias file, and whether it is a folder.
OSErr MyIsAliasFile(const FSSpec* fileFSSpec, Boolean* aliasFileFlag, Boolean* folderFlag);
// Resolves an alias file in place (a chain of at most 10 when
// resolveAliasChains); volumes are never mounted here, so mountRemoteVols has
// no effect. An item that is not an alias file is left as it is.
OSErr ResolveAliasFileMountOption(FSSpec* fileFSSpec, Boolean resolveAliasChains, Boolean* targetIsFolder,
                                  Boolean* wasAliased, Boolean mountRemoteVols);

// Moves the file into the folder dstSpec names, under copyName (its own name
// when null); diffVolErr across volumes, dupFNErr when the name is taken
// there. A clash with the file's own name on the way is stepped around.
OSErr FSpMoveRenameCompat(const FSSpec* srcSpec, const FSSpec* dstSpec, ConstStr255Param copyName);
// Copies both forks and the Finder information of the file into the folder
// dstSpec names, under copyName (its own name when null), through a buffer
// of copyBufferSize bytes (one of its own when copyBufferPtr is null).
// dupFNErr when the name is taken; with preflight, dskFulErr up front when
// the folder's volume lacks the room. A failed copy leaves nothing behind.
OSErr FSpFileCopy(const FSSpec* srcSpec, const FSSpec* dstSpec, ConstStr255Param copyName, void* copyBufferPtr,
                  long copyBufferSize, Boolean preflight);
