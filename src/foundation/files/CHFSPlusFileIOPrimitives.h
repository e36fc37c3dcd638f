// The file primitives on the fork calls of the HFS Plus interface.
#pragma once

#include "src/foundation/files/CFileIOPrimitives.h"

class CHFSPlusFileIOPrimitives : public CFileIOPrimitives {
public:
    static CHFSPlusFileIOPrimitives cHFSPlusFileIOPrimitives;

    void SetEOF(short fork, Int64 length) override;
    Int64 GetEOF(short fork) override;
    // All or nothing, from the start of the fork.
    void Allocate(short fork, Int64 length) override;
    // -43 for a missing file.
    short OpenFile(const TFSSpec& spec, signed char permission, bool resourceFork) override;
    void CloseFile(short fork) override;
    void DoFileIO(short fork, void* buffer, long count, Int64 offset, unsigned char write,
                  unsigned char useCache) override;
};
