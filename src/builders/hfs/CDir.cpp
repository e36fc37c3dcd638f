/*
 * Reads an entry's encoding through the subclass's own GetMacName.
 */
#include "src/builders/hfs/CDir.h"

#include "files/Files.h"

OSErr CDir::GetNameEncoding(long index, unsigned long& encoding) {
    // The reference parameter needs a buffer; the name is dropped.
    HFSUniStr255 unused;
    return GetMacName(unused, index, &encoding);
}
