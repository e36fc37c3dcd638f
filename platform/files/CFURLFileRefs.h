// File URLs and FSRefs: the CoreFoundation calls that meet the File Manager.
#pragma once

#include "corefoundation/CFURL.h"
#include "files/Files.h"

// False when the URL is not a file URL or names nothing that exists.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
// A file URL of the item (ending in "/" for a folder); null when the
// reference names nothing.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
