// The file primitives on the classic calls: 32-bit lengths and offsets (the
// low 32 bits of what they are given), files named by FSSpec.
#pragma once

#include "src/foundation/files/CFileIOPrimitives.h"

class CHFSFileIOPrimitives : public CFileIOPrimitives {
public:
    static CHFSFileIOPrimitives cHFSFileIOPrimitives;

    void SetEOF(short fork, Int64 length) override;
    // The 32-bit length, sign-extended.
    Int64 GetEOF(short fork) override;
    void Allocate(short fork, Int64 length) override;
    short OpenFile(const TFSSpec& spec, signed char permission, bool resourceFork) override;
    void CloseFile(short fork) override;
    void DoFileIO(short fork, void* buffer, long count, Int64 offset, unsigned char write,
                  unsigned char useCache) override;
};
