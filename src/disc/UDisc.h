// The disc factory: the one place that maps a disc type code to its class.
#pragma once

class CDisc;

class UDisc {
public:
    // A new disc of the class the code names, owned by the caller; null for a
    // code that names no disc type. A known disc type whose class this program
    // does not have yet is refused with -50.
    static CDisc* NewDisc(short code);
    // Whether NewDisc makes a disc for the code.
    static bool DiscTypeSupported(short code);

private:
    static bool IsKnownDiscType(short code);
};
