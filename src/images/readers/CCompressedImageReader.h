// 2048-byte blocks of a compressed, older compressed or encrypted disk
// image, read through the program's own image file reader. Also the keeper
// of image pass phrases: the last one used stays in memory for the run of
// the program, so a second opening of the same image asks nothing; one the
// user chose to remember stays in the desktop's keyring.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/images/formats/CEncryptedEncoding.h"
#include "src/images/readers/CReader.h"

class CCompressedFile;

class CCompressedImageReader : public CReader {
public:
    // Opens the file's image read only; an encrypted image needs its pass
    // phrase known (GetImagePass). Throws -50 when the file holds no image.
    explicit CCompressedImageReader(CBigFile& file);
    ~CCompressedImageReader() override;

    // Whether the file is an image this reader should take: an encrypted
    // image, or a compressed one whose contents are larger than its data
    // fork. size (when given) gets the contents' length; without it, any
    // image answers true and an encrypted one asks for nothing. False when
    // the file holds no readable image; a pass phrase that cannot be had is
    // thrown.
    static bool IsCompressedImage(CBigFile* file, unsigned long long* size);
    static bool IsCompressedImage(const TFSSpec& spec, unsigned long long* size);

    // The header of an encrypted image: -50 when the file is shorter than
    // 4096 bytes or its last 1276 bytes are no version 1 header.
    static OSErr GetCryptHdr(const TFSSpec& spec, CryptHdr* header);
    static bool IsEncryptedImage(const TFSSpec& spec);
    // The pass phrase of an encrypted image (1024 bytes of room): the one
    // known (GetKey), else the user's, checked on the image before the
    // dialog closes. A cancel throws the silent code 1; -50 when nobody can
    // be asked.
    static OSErr GetImagePass(const TFSSpec& spec, char* passPhrase);
    // The pass phrase known for a 16-byte image identifier, from this run or
    // from the keyring (an item whose account is the identifier text);
    // false when none.
    static bool GetKey(const unsigned char* identifier, char* passPhrase);
    // Remembers the pass phrase of an image for this run of the program and,
    // with remember, in the keyring under the file's name (a Pascal string,
    // UTF-8).
    static void SetKey(const unsigned char* identifier, const char* passPhrase, const unsigned char* fileName,
                       bool remember);
    // Whether the image opens with that pass phrase.
    static bool IsValidPassword(const TFSSpec& spec, const char* passPhrase);
    // "%08X-%04X-%04X-%04X-%04X%08X" of the identifier; text gets 37 bytes.
    static void GetIdentifierText(const unsigned char* identifier, char* text);
    // Forgets the pass phrase kept in memory.
    static void ForgetKey();

    long GetSectorCount() const { return fSectorCount; }

protected:
    void ReadPreferred(long block, long count, char* buffer) override;

private:
    CCompressedFile* fImage = nullptr;
    long fSectorCount = 0;
};
