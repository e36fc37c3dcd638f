// A builder's virtual file read from a file on disk.
#pragma once

#include "src/builders/iso/VirtualFileContents.h"
#include "src/foundation/files/TFSSpec.h"

#include <memory>

class CBigFile;

class VirtualBigFile : public VirtualFileContents {
public:
    explicit VirtualBigFile(const TFSSpec& file);
    ~VirtualBigFile() override;

    void Open() override;
    void Read(void* buffer, long count) override;
    void Close() override;

private:
    std::unique_ptr<CBigFile> fFile;
};
