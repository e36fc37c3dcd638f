// libFuzzer harness: any bytes as a disc image holding an HFS+ volume, at the
// start or inside a partition map. The search must end without reading
// outside its buffers, whatever the catalog points at.
#include "disc/images/MemoryReader.h"
#include "src/disc/images/UFileSystemDetector.h"
#include "src/foundation/text/TCFString.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryReader reader(std::string(reinterpret_cast<const char*>(data), size));
    char buffer[2352];
    TCFString name;
    long partitionStart = 0;
    UFileSystemDetector::FindHFSPlusVolume(&reader, buffer, name, partitionStart, 0);
    UFileSystemDetector::GetHFSPlusVolumeName(&reader, buffer, 0, name);
    return 0;
}
