// The system's icons as the windows use them: whether Icon Services are
// there, the generic folder, application, document and CD icons, and the
// icon of a file. Every icon given is a reference the caller releases
// (ReleaseIconRef); null stands for no icon.
#pragma once

#include "carbon/icons/IconServices.h"

class UTCLIconServices {
public:
    // Asked once, from the system version, and kept.
    static bool HasIconServices();

    static IconRef GetDefaultFolderIconRef();
    static IconRef GetDefaultApplicationIconRef();
    static IconRef GetDefaultDocumentIconRef();
    static IconRef GetDefaultCDIconRef();

    // The icon of a file or folder, and its Finder label when label is not
    // null. On failure the status is thrown when throwOnError, else null.
    static IconRef GetFileIcon(const FSSpec& file, SInt16* label, bool throwOnError);

    // -1 until asked, then 1 or 0.
    static SInt16 sHasIconServices;

private:
    static IconRef GetSystemIcon(OSType type);
};
