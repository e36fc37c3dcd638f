// Where the Folder Manager's folders are on this machine (see Folders.h).
#pragma once

#include "base/MacTypes.h"

#include <string>

class FSFolderLocator {
public:
    // The folder's path, made when create is set. fnfErr for a type this
    // system does not keep or a missing folder not to be made.
    static OSErr Locate(short vRefNum, OSType folderType, bool create, std::string& path);

private:
    static OSErr Temporary(short vRefNum, bool create, std::string& path);
    static OSErr Trash(short vRefNum, bool create, std::string& path);
    static OSErr Private(const std::string& path, bool create);
    static std::string Home();
    static std::string XDG(const char* variable, const char* fallback);
    static short VolumeOfPath(const std::string& path);
    static bool IsDomain(short vRefNum);
};
