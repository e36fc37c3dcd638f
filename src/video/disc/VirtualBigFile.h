// A volume entry whose bytes come from a file on disk (from an offset on),
// read when the volume is written.
#pragma once

#include "src/builders/iso/VirtualFileContents.h"
#include "base/MacTypes.h"
#include "src/foundation/files/TFSSpec.h"

#include <memory>

class CBigFile;

class VirtualBigFile : public VirtualFileContents {
public:
    explicit VirtualBigFile(const TFSSpec& file, SInt64 offset = 0);
    ~VirtualBigFile() override;
    void Open() override;
    void Read(void* buffer, long count) override;
    void Close() override;

private:
    std::unique_ptr<CBigFile> fFile;
    SInt64 fOffset;
};
