// CD times and disc addresses. A CD plays 75 sectors (frames) a second, 4500
// a minute. A disc address is the logical sector plus 150 (logical sector 0
// sits at 00:02:00); addresses before sector -150, in the lead-in, are
// written from minute 90 upward and wrap at 100 minutes.
//
// Drives exchange addresses as three bytes, minutes, seconds and frames,
// either as plain numbers or in BCD (two decimal digits per byte, the high
// digit in the high four bits). A first byte of 0xFF marks no address.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

struct MSF {
    SInt32 minutes;
    SInt32 seconds;
    SInt32 frames;
};

inline constexpr long kFramesPerSecond = 75;
inline constexpr long kFramesPerMinute = 4500;
// Logical sector 0 is two seconds into the disc.
inline constexpr long kDiscAddressOffset = 150;
// The same for lead-in addresses, written from minute 90: 100 minutes on.
inline constexpr long kLeadInAddressOffset = 450150;

// Appends n to the length-prefixed s, with a leading "0" when n has one digit.
void AddTwoDigits(short n, Str255 s);
// "mm:ss", or "mm:ss:ff" withFrames; the minutes may take more digits.
void SectorsToTime(long sectors, Str255 out, unsigned char withFrames);
// The same for the disc address of a logical sector.
void SectorsToDiscLocation(long sectors, Str255 out, unsigned char withFrames);
TCFString SectorsToTime(long sectors, unsigned char withFrames);
TCFString SectorsToDiscLocation(long sectors, unsigned char withFrames);
// A length of time, no offset.
void SectorsToMSF(long sectors, MSF* msf);

unsigned char BCD2Decimal(unsigned char bcd);
// For 0..99.
unsigned char Decimal2BCD(unsigned char decimal);

// The logical sector of a BCD disc address (no lead-in wrap); 0 for 0xFF.
long BCD2Long(const unsigned char bcd[3]);
// The BCD disc address of a logical sector, lead-in included.
void Long2BCD(long lba, unsigned char out[3]);
// A length of time in BCD: the magnitude of n, no offset.
void Long2BCDOffset(long n, unsigned char out[3]);
// The logical sector of a plain disc address; minutes from 90 are lead-in.
long MSF2Long(const unsigned char msf[3]);
// As MSF2Long with an hours count in front of the minutes (longer media);
// only hour 0 has a lead-in.
long HMSF2Long(const unsigned char msf[3], unsigned char hours);
// The plain disc address of a logical sector, lead-in included.
void Long2MSF(long lba, unsigned char out[3]);
