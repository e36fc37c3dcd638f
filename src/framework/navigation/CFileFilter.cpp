/*
 * Accepts whatever is not a folder; the Finder information is ignored.
 */
#include "src/framework/navigation/CFileFilter.h"

#include "src/foundation/files/TFSSpec.h"

bool CFileFilter::FileAccepted(const TFSSpec& spec, const FInfo&) { return !spec.IsFolder(); }
