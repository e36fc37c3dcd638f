// Boot code records and the checksum that partition entries carry for the
// drivers they describe.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/hfs/tBootCode.h"

class UBootDriver {
public:
    // The 16-bit driver checksum: from 0, for each byte, add it (a carry out of
    // bit 15 is lost) and rotate the sum left by one bit. A final 0 is given as
    // 0xFFFF, so that 0 can mean "no checksum".
    static long CalculateCRC(const void* data, long length);

    // Asks for the boot code of the System Folder of the volume. The drivers and
    // patches are not part of this program and the volumes it reads carry none,
    // so nothing is gathered and the record is left as it is; a record is
    // bootable only when its owner filled it.
    static void GetBootCode(short volume, tBootCode& bootCode);

    // Frees the five handles and clears the whole record.
    static void DisposeBootCode(tBootCode& bootCode);
};
