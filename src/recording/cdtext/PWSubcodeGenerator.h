// The 96-byte P-W sub-channel of every block of a raw disc-at-once write:
// P and Q from the Q generator, and in the lead-in the CD-Text R-W symbols.
#pragma once

#include "src/recording/cdtext/PQSubcodeGenerator.h"

#include <memory>

class PWSubcodeGenerator {
public:
    static constexpr int kBlockSize = 96;

    explicit PWSubcodeGenerator(PQSubcodeGenerator& q) : fQ(q) {}
    // Takes the disc's CD-Text symbols when it writes CD-Text.
    void Initialize(CDisc* disc);
    // The symbols to mix into the lead-in, for a generator not built from a disc.
    void SetSymbols(const UInt8* symbols, long count);
    void GetPWSubcode(SInt32 address, UInt8* block);
    // The 2352-byte block followed by its 96-byte P-W block.
    void AddPWSubcode(SInt32 address, const char* source, char* destination);

private:
    PQSubcodeGenerator& fQ;
    std::unique_ptr<UInt8[]> fSymbols;
    long fCount = 0;
    long fPosition = 0;
};

// Fills length bytes of destination from source at position, wrapping at
// the source's end; position is left after the last byte copied.
void CopyFromSubcodeBuffer(const UInt8* source, long sourceLength, long& position, UInt8* destination,
                           long length);
