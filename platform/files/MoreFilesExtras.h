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
