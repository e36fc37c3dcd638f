/*
 * Replaces a colon and returns any other character as it came.
 */
#include "src/hiview/inline/CMacCharsFilterX.h"

unsigned long CMacCharsFilterX::ConvertChar(unsigned long c, const TCFString&, const SInlineRefCon*, bool) {
    return c == ':' ? '-' : c;
}
