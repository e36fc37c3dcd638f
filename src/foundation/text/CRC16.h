// The CRC-16 of CD subcode Q records, CD-Text packs, UDF descriptor tags and
// the marks of shortened file names: polynomial 0x1021 (x^16 + x^12 + x^5 + 1),
// most significant bit first, no reflection, no final inversion. From a start
// of 0 this is the CRC-16 that XMODEM uses; formats that want the result
// inverted invert it themselves.
#pragma once

// The CRC of length bytes of data, continued from start; start itself for a
// length of 0 or less.
unsigned short CRC16(const void* data, long length, unsigned short start);
