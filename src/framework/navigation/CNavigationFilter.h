// The filter of the file choosers: which items a chooser lists.
#pragma once

#include "files/Files.h"

class TFSSpec;

class CNavigationFilter {
public:
    // The catalog parameter block of the item the file reference names
    // (volume, parent folder, name); the result of the catalog call.
    static OSErr GetInfoPBRecFromFSSpec(const TFSSpec& spec, CInfoPBRec& pb);
};
