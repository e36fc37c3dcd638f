// The short ISO 9660 names (at most 8 + 3 characters) made from an entry's
// long Mac name, and the numbering that makes them unique in a directory.
#pragma once

#include "src/foundation/text/TCFString.h"

// The ISO name of a Mac name, as a length-prefixed base (at most 8 characters)
// and, unless extension is null (a name without one), a length-prefixed
// extension (at most 3). Lower-case letters are upper-cased, every other
// character that is not a d-character (with dos, not a DOS character) becomes
// "_", a ";" and version digits at the end are dropped, the last "." splits
// base and extension, and long parts are shortened with RemoveOneChar. True
// when the name was taken unchanged apart from upper-casing.
bool CreateISOName(const TCFString& name, unsigned char* base, unsigned char* extension, unsigned char dos);

// The ISO name of a Mac name as one text: the base, then "." and the
// extension when there is one.
TCFString CreateISONameText(const TCFString& name, bool dos);

// The next candidate for a name that collides, called until it no longer does:
// an empty extension becomes "1" and an extension of digits below 998 counts
// up; otherwise the digits at the end of the base count up from 1, the base
// cut to leave room for them within 8 characters. extension may be null.
void CreateUniqueISOName(unsigned char* base, unsigned char* extension);
