// The sense data of a failed command as the user reads it: the additional
// sense code and qualifier in hexadecimal, then their description from the
// sense text resources of the recorder's sense table, and which codes mean
// that the drive ran out of data to write (a buffer underrun).
//
// Sense tables below 200 are 'SCER' resources, looked up by code alone: a
// sequence of records, each a code byte and a length-prefixed text. Tables of
// 200 and above are 'SCEr' resources: a 16-bit count, then records of a code
// byte, a qualifier byte and a length-prefixed text.
#pragma once

#include "base/MacTypes.h"

class USenseData {
public:
    // The sense tables in use: the base recorder and the recorders without a
    // drive, and the MMC recorders.
    static constexpr short kBaseSenseTable = 128;
    static constexpr short kMMCSenseTable = 228;

    static Boolean IsBufferUnderrunError(short id, unsigned char asc, unsigned char ascq);

    // "0x0C, 0x09", then a carriage return and the description when the table
    // has one. The qualifier is left out when it is 0.
    static void GetSenseDescription(short id, unsigned char asc, unsigned char ascq, Str255 text);

    // The description alone; empty when the resource or the record is missing.
    static void GetSenseDescriptionFromSCER(short id, unsigned char asc, Str255 text);
    // Falls back to the code's description with qualifier 0.
    static void GetSenseDescriptionFromSCEr(short id, unsigned char asc, unsigned char ascq, Str255 text);

    // The text of the first record of an 'SCEr' resource of size bytes that
    // matches; null when none does. A record running past the end ends the walk.
    static const unsigned char* FindDescriptionInSCEr(const unsigned char* resource, long size,
                                                      unsigned char asc, unsigned char ascq);

    // "0x" and the lowest digits hexadecimal digits of value, upper case; digits
    // outside 0 to 8 count as 8. The string lives in one buffer that the next
    // call overwrites.
    static StringPtr NumToHex2(unsigned long value, short digits);
};
