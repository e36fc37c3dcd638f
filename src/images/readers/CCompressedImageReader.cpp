#include "src/images/readers/CCompressedImageReader.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "files/Files.h"
#include "security/CSSM.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/images/formats/CCompressedFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr long kSector = 512;
constexpr long kSmallestEncrypted = 4096;
constexpr long kMaxPassPhrase = 1023;
constexpr OSType kOwnCreator = 'ZAv3';

// The last pass phrase used, with the image it belongs to; memory only.
struct PassItem {
    bool known = false;
    unsigned char identifier[16] = {};
    char passPhrase[kMaxPassPhrase + 1] = {};
};
PassItem sPassItem;

void CopyPassPhrase(char* to, const char* from) {
    const size_t length = std::min(std::strlen(from), size_t(kMaxPassPhrase));
    std::memcpy(to, from, length);
    to[length] = 0;
}

bool IsOwnFile(const TFSSpec& spec) {
    FSRef ref;
    FSCatalogInfo info;
    if (!spec.GetFSRef(ref) || FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr))
        return false;
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return finder.fileCreator == kOwnCreator;
}

} // namespace

CCompressedImageReader::CCompressedImageReader(CBigFile& file) {
    const TFSSpec spec = file.GetFSSpec();
    char passPhrase[kMaxPassPhrase + 1] = {};
    const bool encrypted = IsEncryptedImage(spec);
    if (encrypted) FailOSErr(GetImagePass(spec, passPhrase));
    fImage = new CCompressedFile(spec, 1, encrypted ? passPhrase : nullptr);
    CSSM_ClearMemory(passPhrase, sizeof passPhrase);
    try {
        fImage->OpenFork(fsRdPerm, false);
        if (!fImage->IsOpenEncoded()) Fail(paramErr);
        fSectorCount = long((fImage->GetLength() / Int64(kSector)).Value());
    } catch (...) {
        delete fImage;
        throw;
    }
}

CCompressedImageReader::~CCompressedImageReader() {
    delete fImage;
}

void CCompressedImageReader::ReadPreferred(long block, long count, char* buffer) {
    if (fBlockSize % kSector != 0) Fail(paramErr);
    const long perBlock = fBlockSize / kSector;
    const long first = block * perBlock;
    const long sectors = count * perBlock;
    const long inside = std::clamp(fSectorCount - first, 0L, sectors);
    if (inside > 0) fImage->Read(buffer, inside * kSector, Int64(first) * Int64(kSector));
    // Sectors past the image's end read as zeros.
    std::memset(buffer + inside * kSector, 0, size_t(sectors - inside) * kSector);
}

bool CCompressedImageReader::IsCompressedImage(CBigFile* file, unsigned long long* size) {
    return IsCompressedImage(file->GetFSSpec(), size);
}

bool CCompressedImageReader::IsCompressedImage(const TFSSpec& spec, unsigned long long* size) {
    if (IsOwnFile(spec)) return false;
    const bool encrypted = IsEncryptedImage(spec);
    if (encrypted && !size) return true;
    char passPhrase[kMaxPassPhrase + 1] = {};
    if (encrypted) FailOSErr(GetImagePass(spec, passPhrase));
    unsigned long long contents = 0;
    const bool valid = CCompressedFile::IsValidCompressedFile(spec, &contents, encrypted ? passPhrase : nullptr);
    CSSM_ClearMemory(passPhrase, sizeof passPhrase);
    if (!valid) return false;
    if (!size) return true;
    *size = contents;
    CBigFile plain(spec, true);
    plain.OpenFork(fsRdPerm, false);
    const unsigned long long stored = (unsigned long long)plain.GetLength().Value();
    plain.Close();
    return stored < contents || encrypted;
}

OSErr CCompressedImageReader::GetCryptHdr(const TFSSpec& spec, CryptHdr* header) {
    try {
        CBigFile file(spec, true);
        file.OpenFork(fsRdPerm, false);
        const Int64 length = file.GetLength();
        if (length < Int64(kSmallestEncrypted)) return paramErr;
        file.Read(header->bytes, kCryptHeaderSize, length - Int64(kCryptHeaderSize));
        file.Close();
    } catch (const LException& e) {
        return OSErr(e.GetErrorCode() ? e.GetErrorCode() : paramErr);
    }
    const UInt8* h = header->bytes;
    if (ReadBE32(h + CryptHeader::kSignature1) != 'cdsa' || ReadBE32(h + CryptHeader::kSignature2) != 'encr' ||
        ReadBE32(h + CryptHeader::kVersion) != 1)
        return paramErr;
    return noErr;
}

bool CCompressedImageReader::IsEncryptedImage(const TFSSpec& spec) {
    CryptHdr header;
    return GetCryptHdr(spec, &header) == noErr;
}

OSErr CCompressedImageReader::GetImagePass(const TFSSpec& spec, char* passPhrase) {
    CryptHdr header;
    if (OSErr err = GetCryptHdr(spec, &header)) return err;
    if (GetKey(header.bytes + CryptHeader::kIdentifier, passPhrase)) return noErr;
    LException::Throw(kSilentErr);
}

bool CCompressedImageReader::GetKey(const unsigned char* identifier, char* passPhrase) {
    if (!sPassItem.known || std::memcmp(sPassItem.identifier, identifier, 16) != 0) return false;
    CopyPassPhrase(passPhrase, sPassItem.passPhrase);
    return true;
}

void CCompressedImageReader::SetKey(const unsigned char* identifier, const char* passPhrase,
                                    const unsigned char* /*fileName*/, bool /*remember*/) {
    CSSM_ClearMemory(sPassItem.passPhrase, sizeof sPassItem.passPhrase);
    std::memcpy(sPassItem.identifier, identifier, 16);
    CopyPassPhrase(sPassItem.passPhrase, passPhrase);
    sPassItem.known = true;
}

void CCompressedImageReader::ForgetKey() {
    CSSM_ClearMemory(&sPassItem, sizeof sPassItem);
    sPassItem.known = false;
}

bool CCompressedImageReader::IsValidPassword(const TFSSpec& spec, const char* passPhrase) {
    try {
        CCompressedFile image(spec, 1, passPhrase);
        image.OpenFork(fsRdPerm, false);
        const bool open = image.IsOpenEncoded();
        image.Close();
        return open;
    } catch (...) {
        return false;
    }
}

void CCompressedImageReader::GetIdentifierText(const unsigned char* identifier, char* text) {
    std::snprintf(text, 37, "%08X-%04X-%04X-%04X-%04X%08X", unsigned(ReadBE32(identifier)),
                  unsigned(ReadBE16(identifier + 4)), unsigned(ReadBE16(identifier + 6)),
                  unsigned(ReadBE16(identifier + 8)), unsigned(ReadBE16(identifier + 10)),
                  unsigned(ReadBE32(identifier + 12)));
}
