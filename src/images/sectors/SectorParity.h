// The P and Q parity of a raw CD-ROM sector (ECMA-130): Reed-Solomon
// product code over GF(2^8), x^8 + x^4 + x^3 + x^2 + 1, across the 2340
// bytes from the header on, seen as 16-bit words split into two byte planes.
// P: 86 columns of 24 bytes plus 2 parity bytes (bytes 2076-2247).
// Q: 52 diagonals of 43 bytes plus 2 parity bytes (bytes 2248-2351).
#pragma once

class SectorParity {
public:
    // Mode 2 sectors take the header as zero: pass headerAsZero.
    static void Write(unsigned char* sector, bool headerAsZero);
};
