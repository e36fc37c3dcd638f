// Opens a file's resource fork read-only as the current resource file for a
// scope, and restores the previous current file afterwards.
#pragma once

#include "src/foundation/files/TFSSpec.h"

class StImageResourceFile {
public:
    // Throws the resource error (resFNotFound when none) when the fork
    // cannot be opened.
    explicit StImageResourceFile(const TFSSpec& file);
    ~StImageResourceFile();
    StImageResourceFile(const StImageResourceFile&) = delete;
    StImageResourceFile& operator=(const StImageResourceFile&) = delete;

private:
    short fSaved;
    short fRefNum;
};
