// A file whose contents are stored encrypted under a pass phrase, in the
// layout of encrypted disk images: 4096-byte blocks, each encrypted on its
// own, then the 1276-byte header that holds the wrapped keys and the
// logical length. Without a pass phrase, or opened raw, it is a plain
// CBigFile. Callers see the logical contents through the usual operations.
#pragma once

#include "src/foundation/files/CBigFile.h"
#include "src/images/formats/CEncryptedEncoding.h"

class CEncryptedFile : public CBigFile {
public:
    // A null pass phrase makes a plain file. The pass phrase is copied (up
    // to 1023 bytes) and cleared when the object goes.
    CEncryptedFile(const TFSSpec& spec, const char* passPhrase);
    ~CEncryptedFile() override;

    // Writes the header unless read only, then closes the base file.
    void Close() override;
    void SetLength(Int64 length) override;
    Int64 GetLength() override;
    void SetMark(Int64 mark) override;
    Int64 GetMark() override;
    void Allocate(Int64 length) override;
    // Opens the data fork. An existing encrypted file needs the right pass
    // phrase ('nilP' otherwise); an empty one opened for writing gets new
    // keys; anything else stays plain. raw opens the bytes as they are.
    void OpenFork(signed char permission, bool raw) override;
    void Read(void* buffer, long count, Int64 offset) override;
    void Write(void* buffer, long count, Int64 offset) override;
    void ReadSome(void* buffer, long count) override;
    void WriteSome(void* buffer, long count) override;

    virtual bool IsOpenEncoded();
    // The image identifier of an open encrypted file; false (and zeros) otherwise.
    virtual bool GetGuid(unsigned char* identifier);
    virtual void ReadEncrypted(void* buffer, long count, Int64 position);
    virtual void WriteEncrypted(void* buffer, long count, Int64 position);

protected:
    bool IsReadOnly() const;

private:
    void OpenEncoding();
    void ReadBlock(Int64 block, UInt8* into);
    void WriteBlocks(Int64 firstBlock, long count, const UInt8* plain);
    void WriteHeader();

    short fCryptOpenMode = 0;
    signed char fCryptPermission = 0;
    CEncryptedEncoding* fEncoding = nullptr;
    char fPassPhrase[1024] = {};
    bool fHasPassPhrase = false;
    UInt8* fBlockBuffer = nullptr;
    Int64 fCryptMark = 0;
    Int64 fLogicalLength = 0;
};
