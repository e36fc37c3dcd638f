#include "files/MoreFilesExtras.h"

#include "files/aliases/Aliases.h"

OSErr MyIsAliasFile(const FSSpec* fileFSSpec, Boolean* aliasFileFlag, Boolean* folderFlag) {
    if (!fileFSSpec) return paramErr;
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(fileFSSpec, &ref)) return err;
    return FSIsAliasFile(&ref, aliasFileFlag, folderFlag);
}

OSErr ResolveAliasFileMountOption(FSSpec* fileFSSpec, Boolean resolveAliasChains, Boolean* targetIsFolder,
                                  Boolean* wasAliased, Boolean) {
    return ResolveAliasFile(fileFSSpec, resolveAliasChains, targetIsFolder, wasAliased);
}
