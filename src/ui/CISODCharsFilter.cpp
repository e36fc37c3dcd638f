/*
 * Filters typing one character at a time, then checks the whole text once the base class has
 * accepted it.
 */
#include "src/ui/CISODCharsFilter.h"

#include "carbon/processes/Sound.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/ui/UNameCharacterCheck.h"

char CISODCharsFilter::ConvertChar(CVersatileDialogText*, char ch) {
    char d = ConvertToDChar(ch);
    // An underscore that was not typed means the character has no d-character form.
    if (d != '_' || ch == '_') return d;
    SysBeep(1);
    return 0;
}

bool CISODCharsFilter::Validate(CVersatileDialogText* field) {
    return CVersatileTextFilter::Validate(field) && CheckNameCharacters(field, IsISODChar);
}
