// The header bytes (sequence header to first picture) of the last MPEG file
// previewed, so that the next preview of the same file skips its header pass.
// Main thread only.
#pragma once

#include "src/foundation/files/TFSSpec.h"

#include <vector>

class CMPEGPreviewCache {
public:
    virtual ~CMPEGPreviewCache() = default;
    // True with the bytes only for the cached file with a nonzero length.
    virtual bool ReadFromCache(const TFSSpec& spec, std::vector<unsigned char>& bytes) const;
    // Stores only for another file than the cached one; -108 (the cache
    // emptied) when the block cannot grow.
    virtual void WriteToCache(const TFSSpec& spec, const unsigned char* data, long length);

    static CMPEGPreviewCache sPreviewCache;

private:
    TFSSpec fSpec;
    std::vector<unsigned char> fBytes;
    bool fValid = false;
};
