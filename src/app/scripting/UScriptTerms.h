// The scripting dictionary's own words for the disc's properties and the
// kinds of disc, for what the program tells a script in plain text.
#pragma once

#include "appleevents/AEDataModel.h"

#include <string>

class UScriptTerms {
public:
    // The property's name in the dictionary ("mac volume"); empty for a
    // property the disc class does not have.
    static const char* PropertyName(DescType property);
    // The kind's name in the dictionary ("files and folders"); empty for a
    // disc type that scripts cannot make.
    static const char* DiscKindName(short discType);
    // Why a property answers nothing on a disc of that type.
    static std::string NotADiscPropertyText(DescType property, short discType);
};
