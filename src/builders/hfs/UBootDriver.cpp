/*
 * Computes the checksum of driver code and releases the handles of boot code records.
 */
#include "src/builders/hfs/UBootDriver.h"

#include "base/MacMemory.h"

#include <initializer_list>

long UBootDriver::CalculateCRC(const void* data, long length) {
    const UInt8* bytes = static_cast<const UInt8*>(data);
    UInt16 sum = 0;
    for (long i = 0; i < length; ++i) {
        sum = UInt16(sum + bytes[i]);
        // Bit 15 comes back as bit 0: a first byte of 0x81 gives 0x0102.
        sum = UInt16((sum << 1) | (sum >> 15));
    }
    return sum == 0 ? 0xFFFF : sum;
}

void UBootDriver::GetBootCode(short, tBootCode&) {}

void UBootDriver::DisposeBootCode(tBootCode& bootCode) {
    for (Handle* h : {&bootCode.driver43, &bootCode.secondDriver, &bootCode.driver43CD, &bootCode.atapiDriver,
                      &bootCode.patches}) {
        if (*h) DisposeHandle(*h);
    }
    // Overwrites the handles just freed, so none is left dangling.
    bootCode = tBootCode();
}
