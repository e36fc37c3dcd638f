/*
 * Guards each big-endian field access with CheckRange, which raises the failure before a byte is
 * touched.
 */
#include "src/builders/dvdvideo/IFOFields.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/builders/dvdvideo/UDVDVideoFormatter.h"
#include "src/foundation/core/Fail.h"

namespace ifo {

void CheckSize(Handle file) { CheckRange(file, 0, kMinimumSize); }

void CheckRange(Handle file, UInt64 offset, UInt64 length) {
    UInt64 size = UInt64(GetHandleSize(file));
    // Subtracting avoids the wrap that offset + length could suffer. A negative long offset
    // arrives as a huge UInt64 and fails the first test.
    if (offset > size || length > size - offset) Fail(UDVDVideoFormatter::kBadFileSet);
}

UInt16 Read16(Handle file, long offset) {
    CheckRange(file, UInt64(offset), 2);
    return ReadBE16(*file + offset);
}

UInt32 Read32(Handle file, long offset) {
    CheckRange(file, UInt64(offset), 4);
    return ReadBE32(*file + offset);
}

void Write32(Handle file, long offset, UInt32 value) {
    CheckRange(file, UInt64(offset), 4);
    WriteBE32(*file + offset, value);
}

} // namespace ifo
