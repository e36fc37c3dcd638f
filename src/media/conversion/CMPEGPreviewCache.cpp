/*
 * Keeps one file's bytes in a single shared instance; storing another file's bytes replaces them.
 */
#include "src/media/conversion/CMPEGPreviewCache.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

#include <new>

CMPEGPreviewCache CMPEGPreviewCache::sPreviewCache;

bool CMPEGPreviewCache::ReadFromCache(const TFSSpec& spec, std::vector<unsigned char>& bytes) const {
    if (!fValid || fBytes.empty() || !(spec == fSpec)) return false;
    bytes = fBytes;
    return true;
}

void CMPEGPreviewCache::WriteToCache(const TFSSpec& spec, const unsigned char* data, long length) {
    if (fValid && spec == fSpec) return;
    try {
        fBytes.assign(data, data + length);
    } catch (const std::bad_alloc&) {
        // A failed assign would leave the old file's bytes in place, so the entry is invalidated
        // before the error is thrown.
        fBytes.clear();
        fValid = false;
        LException::Throw(memFullErr);
    }
    fSpec = spec;
    fValid = true;
}
