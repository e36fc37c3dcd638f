#include "src/media/pictures/UGrafUtils.h"

#include "src/foundation/core/Fail.h"

#include <cstdlib>

namespace {

void MyCGReleaseDataCallback(void*, const void* data, std::size_t) {
    UGrafUtils::ReleaseBitmapDataBuffer(const_cast<void*>(data));
}

} // namespace

void* UGrafUtils::AllocateBitmapDataBuffer(std::size_t size) {
    void* buffer = std::calloc(size ? size : 1, 1);
    if (!buffer) Fail(kNilObjectErr);
    return buffer;
}

void UGrafUtils::ReleaseBitmapDataBuffer(void* buffer) { std::free(buffer); }

CGDataProviderReleaseDataCallback UGrafUtils::GetReleaseDataProc() { return MyCGReleaseDataCallback; }
