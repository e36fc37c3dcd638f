/*
 * Writes a stream to a file at the current position, so the blocks have to arrive in stream order.
 * The constructor opens the file and sets where writing starts; the destructor closes it.
 */
#include "src/media/pipeline/CMediaConverterDataConsumerFile.h"

#include "files/Files.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"

CMediaConverterDataConsumerFile::CMediaConverterDataConsumerFile(const TFSSpec& spec, UInt32 fileType,
                                                                 UInt32 creator, bool append) {
    if (!spec.Exists()) UFSSpec::CreateFile(spec, creator, fileType);
    fFile = std::make_unique<CBigFile>(spec, false);
    fFile->Open(fsRdWrPerm);
    if (append) fFile->SetMark(fFile->GetLength());
    else fFile->SetLength(0);
}

CMediaConverterDataConsumerFile::~CMediaConverterDataConsumerFile() {
    // A destructor must not throw, so an error on closing is dropped.
    try {
        fFile->Close();
    } catch (...) {
    }
}

void CMediaConverterDataConsumerFile::ConsumeData(const void* data, SInt32 length) {
    fFile->WriteSome(const_cast<void*>(data), length);
}
