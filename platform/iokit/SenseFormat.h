// Sense data arrives from drives in the fixed or the descriptor form; the
// recording code reads only the fixed 18-byte form.
#pragma once

#include "iokit/SCSIChannel.h"

#include <cstddef>

// Copies `length` bytes of sense as a drive returned them into the fixed form;
// descriptor-form sense (response codes 0x72 and 0x73) is converted, keeping
// key, code, qualifier and the information field when one is present.
void SenseToFixedForm(const UInt8* raw, std::size_t length, SCSI_Sense_Data& out);

// Builds fixed-form sense for a key, code and qualifier (current error).
inline void MakeFixedSense(UInt8 key, UInt8 asc, UInt8 ascq, SCSI_Sense_Data& out) {
    out = SCSI_Sense_Data{};
    out.bytes[0] = 0x70;
    out.bytes[2] = key & 0x0F;
    out.bytes[7] = 10; // additional sense length of the 18-byte form
    out.bytes[12] = asc;
    out.bytes[13] = ascq;
}
