// Puts the current resource file back at the end of a scope.
#pragma once

#include "resources/Resources.h"

class StCurrentResFile {
public:
    StCurrentResFile() : fSaved(CurResFile()) {}
    ~StCurrentResFile() { UseResFile(fSaved); }
    StCurrentResFile(const StCurrentResFile&) = delete;
    StCurrentResFile& operator=(const StCurrentResFile&) = delete;

private:
    short fSaved;
};
