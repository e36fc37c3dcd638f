// The stream of a pass written to a file.
#pragma once

#include "src/media/pipeline/CMediaConverterDataConsumer.h"

#include <memory>

class CBigFile;
class TFSSpec;

class CMediaConverterDataConsumerFile : public CMediaConverterDataConsumer {
public:
    // Opens the file read-write, creating it with the type and creator when
    // it is missing; append keeps what it holds, else it is emptied.
    CMediaConverterDataConsumerFile(const TFSSpec& spec, UInt32 fileType, UInt32 creator, bool append);
    ~CMediaConverterDataConsumerFile() override;
    void ConsumeData(const void* data, SInt32 length) override;

private:
    std::unique_ptr<CBigFile> fFile;
};
