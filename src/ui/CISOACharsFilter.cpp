/*
 * Filters typing one character at a time, then checks the whole text once the base class has
 * accepted it.
 */
#include "src/ui/CISOACharsFilter.h"

#include "carbon/processes/Sound.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/ui/UNameCharacterCheck.h"

char CISOACharsFilter::ConvertChar(CVersatileDialogText*, char ch) {
    char a = ConvertToAChar(ch);
    // An underscore that was not typed means the character has no a-character form.
    if (a != '_' || ch == '_') return a;
    SysBeep(1);
    return 0;
}

bool CISOACharsFilter::Validate(CVersatileDialogText* field) {
    return CVersatileTextFilter::Validate(field) && CheckNameCharacters(field, IsISOAChar);
}
