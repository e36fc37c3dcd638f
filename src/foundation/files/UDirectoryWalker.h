// Walks the items directly inside a folder, in batches of ten, handing each
// to a functor with the catalog information it asks for.
#pragma once

#include "src/foundation/files/FSObjectFunctor.h"
#include "src/foundation/files/TFSSpec.h"

class UDirectoryWalker {
public:
    // Nothing when the reference is not an existing folder.
    static OSErr Walk(const TFSSpec& folder, FSObjectFunctor* functor);
    // The first failure of opening, reading or closing the listing: an item
    // that cannot be read ends the walk with its status, never as the
    // folder's end. noErr when the functor stops the walk.
    static OSErr WalkDirectory(const FSRef& folder, FSObjectFunctor* functor);
};
