/*
 * Accepts a folder and refuses all else, ignoring Finder information.
 */
#include "src/framework/navigation/CFolderFilter.h"

#include "src/foundation/files/TFSSpec.h"

bool CFolderFilter::FileAccepted(const TFSSpec& spec, const FInfo&) { return spec.IsFolder(); }
