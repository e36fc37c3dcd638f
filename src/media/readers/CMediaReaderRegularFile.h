// A plain file, or a numbered VOB set read as one file (CVOBFile with
// segments of 1 GiB less 32 KiB).
#pragma once

#include "src/media/readers/CMediaReader.h"
#include "src/media/readers/CVOBFile.h"

#include <memory>

class CMediaReaderRegularFile : public CMediaReader {
public:
    static constexpr SInt64 kSegmentSize = 0x3FFF8000;

    explicit CMediaReaderRegularFile(const TFSSpec& spec);
    ~CMediaReaderRegularFile() override;

    TCFString GetName() override;
    Int64 GetLength() override;
    SInt32 GetBlockSize() override { return 512; }
    void Open() override;
    void Close() override;
    void SetMark(Int64 mark) override;
    Int64 GetMark() override;
    long Read(void* buffer, long count, Int64 offset) override;
    long ReadSome(void* buffer, long count) override;

protected:
    std::unique_ptr<CVOBFile> fFile;
};
