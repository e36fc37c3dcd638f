/*
 * Checks each object before the base class counts it, and passes over files named .DS_Store when
 * told to ignore them.
 */
#include "src/ui/compare/DirectorySizeFunctor1.h"

#include "src/foundation/files/TFSSpec.h"
#include "src/ui/compare/CFolderComparer.h"

bool DirectorySizeFunctor1::ObjectFound(const FSRef& ref, const FSCatalogInfo* info) {
    bool folder = (info->nodeFlags & kFSNodeIsDirectoryMask) != 0;
    if (fIgnoreDSStore && !folder && CFolderComparer::IsDSStoreName(TFSSpec(ref).GetName())) return false;
    return DirectorySizeFunctor::ObjectFound(ref, info);
}
