/*
 * Recognises compressed and encrypted images, obtains their pass phrases and serves their decoded
 * contents as blocks. An image is encrypted when GetCryptHdr finds a valid header at the file's
 * end; the header's identifier is then the key under which pass phrases are looked up.
 * GetImagePass tries the one in memory, then the keyring, then the user, and SetKey stores what
 * was typed. The memory copy, sPassItem, is shared by all readers and holds one image at a time,
 * without a lock.
 */
#include "src/images/readers/CCompressedImageReader.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "files/Files.h"
#include "security/CSSM.h"
#include "security/Keychain.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/images/formats/CCompressedFile.h"
#include "src/images/readers/CVerifyImagePassword.h"
#include "src/ui/passphrase/PassphraseDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr long kSector = 512;
constexpr long kSmallestEncrypted = 4096;
constexpr long kMaxPassPhrase = 1023;
constexpr OSType kOwnCreator = 'ZAv3';
constexpr long kMaxFileName = 255;
constexpr short kDocumentStrings = 8101;
constexpr short kPassPhrasePromptItem = 41;
constexpr char kKeychainDescription[] = "disk image password";

// The last pass phrase used, with the image it belongs to; memory only.
struct PassItem {
    bool known = false;
    unsigned char identifier[16] = {};
    char passPhrase[kMaxPassPhrase + 1] = {};
};
PassItem sPassItem;

// Cuts an overlong pass phrase at 1023 bytes, so the terminator still fits in the 1024-byte
// buffers used here.
void CopyPassPhrase(char* to, const char* from) {
    const size_t length = std::min(std::strlen(from), size_t(kMaxPassPhrase));
    std::memcpy(to, from, length);
    to[length] = 0;
}

// Keeps the pass phrase in the desktop's keyring: service the file's name,
// account the image's identifier text. Remembering is a convenience: when
// the keyring refuses, the pass phrase is asked for again next time.
void RememberInKeychain(const char* account, const char* passPhrase, const unsigned char* fileName) {
    std::string service(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
    SecKeychainItemRef item = nullptr;
    OSStatus status = SecKeychainAddGenericPassword(nullptr, UInt32(service.size()), service.data(),
                                                    UInt32(std::strlen(account)), account,
                                                    UInt32(std::strlen(passPhrase)), passPhrase, &item);
    // An item for this file name and account already exists, so its pass phrase is replaced
    // instead of adding a second one.
    if (status == errSecDuplicateItem &&
        SecKeychainFindGenericPassword(nullptr, UInt32(service.size()), service.data(), UInt32(std::strlen(account)),
                                       account, nullptr, nullptr, &item) == noErr)
        SecKeychainItemModifyAttributesAndData(item, nullptr, UInt32(std::strlen(passPhrase)), passPhrase);
    // Still null when the item could be neither added nor found, which leaves nothing to label or
    // release.
    if (!item) return;
    SecKeychainAttribute attributes[] = {
        {kSecLabelItemAttr, UInt32(service.size()), service.data()},
        {kSecDescriptionItemAttr, UInt32(sizeof kKeychainDescription - 1), const_cast<char*>(kKeychainDescription)},
    };
    SecKeychainAttributeList list{2, attributes};
    SecKeychainItemModifyAttributesAndData(item, &list, 0, nullptr);
    SecKeychainItemRelease(item);
}

// Compares the Finder creator code. A file whose catalog information cannot be had counts as not
// our own.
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
    // The reader opens the image through a file object of its own, made from the spec; the
    // caller's CBigFile is used only to get that spec.
    fImage = new CCompressedFile(spec, 1, encrypted ? passPhrase : nullptr);
    // Wiped before the open below, which may throw.
    CSSM_ClearMemory(passPhrase, sizeof passPhrase);
    try {
        fImage->OpenFork(fsRdPerm, false);
        if (!fImage->IsOpenEncoded()) Fail(paramErr);
        // Rounds down: an incomplete last 512-byte sector is not counted and reads as zeros.
        fSectorCount = long((fImage->GetLength() / Int64(kSector)).Value());
    } catch (...) {
        // The destructor does not run when a constructor throws, so the image has to be deleted
        // here.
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
    // The part of the request that lies inside the image. With 10 sectors in the image, block 2 of
    // 2048 bytes starts at sector 8 and wants 4: 2 are read and 2 are zeroed. A start past the end
    // gives a negative difference, which becomes 0.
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
    // Lets a caller that only wants to know the kind of file, such as CReader::CreateFileReader,
    // get its answer without a pass-phrase dialog.
    if (encrypted && !size) return true;
    char passPhrase[kMaxPassPhrase + 1] = {};
    if (encrypted) FailOSErr(GetImagePass(spec, passPhrase));
    unsigned long long contents = 0;
    const bool valid = CCompressedFile::IsValidCompressedFile(spec, &contents, encrypted ? passPhrase : nullptr);
    CSSM_ClearMemory(passPhrase, sizeof passPhrase);
    if (!valid) return false;
    if (!size) return true;
    *size = contents;
    // Opened as a plain file to measure the stored length, which is compared with the decoded
    // length. An unencrypted image that saves no space is turned down, though size has been set by
    // then.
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
        // The header sits at the end of the file, so the read starts kCryptHeaderSize bytes before
        // it.
        file.Read(header->bytes, kCryptHeaderSize, length - Int64(kCryptHeaderSize));
        file.Close();
    } catch (const LException& e) {
        // An exception that carries code 0 must not pass for noErr, so it becomes paramErr.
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
    const unsigned char* identifier = header.bytes + CryptHeader::kIdentifier;
    // A known pass phrase is returned without being tried on the image; only a typed one goes
    // through the verifier.
    if (GetKey(identifier, passPhrase)) return noErr;
    TCFString prompt = TCFString(kDocumentStrings, kPassPhrasePromptItem).PlugParams(spec.GetName());
    TCFString typed;
    bool remember = false;
    // Without a keyring, remembering is not offered: a pass phrase is never
    // kept anywhere else.
    const bool keyring = SecKeychainGetStatus(nullptr, nullptr) == noErr;
    CVerifyImagePassword verifier(spec);
    OSStatus status = RunAuthenticateDialog(prompt, typed, keyring ? &remember : nullptr, &verifier, false);
    // Thrown rather than returned, so a cancel leaves the callers as a silent error and not as a
    // failure to report.
    if (status == userCanceledErr) LException::Throw(kSilentErr);
    if (status != noErr) return OSErr(status);
    typed.UTF8(kMaxPassPhrase, passPhrase);
    // Room for a length byte, 255 bytes of name and the terminator that strlen needs on the next
    // lines.
    unsigned char name[kMaxFileName + 2] = {};
    spec.GetName().UTF8(kMaxFileName, reinterpret_cast<char*>(name + 1));
    name[0] = UInt8(std::strlen(reinterpret_cast<char*>(name + 1)));
    SetKey(identifier, passPhrase, name, remember);
    return noErr;
}

bool CCompressedImageReader::GetKey(const unsigned char* identifier, char* passPhrase) {
    if (sPassItem.known && std::memcmp(sPassItem.identifier, identifier, 16) == 0) {
        CopyPassPhrase(passPhrase, sPassItem.passPhrase);
        return true;
    }
    char account[37];
    GetIdentifierText(identifier, account);
    UInt32 length = 0;
    void* data = nullptr;
    // Searches by account alone, with no service name, so the item is still found after the image
    // file has been renamed.
    if (SecKeychainFindGenericPassword(nullptr, 0, nullptr, UInt32(std::strlen(account)), account, &length, &data,
                                       nullptr) != noErr)
        return false;
    const size_t kept = std::min(size_t(length), size_t(kMaxPassPhrase));
    std::memcpy(passPhrase, data, kept);
    passPhrase[kept] = 0;
    SecKeychainItemFreeContent(nullptr, data);
    // Moves the keyring's answer into memory, so the next request for this image is met without
    // the keyring. The old pass phrase is wiped first, since a shorter new one would leave its
    // tail behind.
    CSSM_ClearMemory(sPassItem.passPhrase, sizeof sPassItem.passPhrase);
    std::memcpy(sPassItem.identifier, identifier, 16);
    CopyPassPhrase(sPassItem.passPhrase, passPhrase);
    sPassItem.known = true;
    return true;
}

void CCompressedImageReader::SetKey(const unsigned char* identifier, const char* passPhrase,
                                    const unsigned char* fileName, bool remember) {
    CSSM_ClearMemory(sPassItem.passPhrase, sizeof sPassItem.passPhrase);
    std::memcpy(sPassItem.identifier, identifier, 16);
    CopyPassPhrase(sPassItem.passPhrase, passPhrase);
    sPassItem.known = true;
    // The copy in memory is made in either case; only the keyring depends on the user's choice.
    if (!remember || !fileName) return;
    char account[37];
    GetIdentifierText(identifier, account);
    RememberInKeychain(account, passPhrase, fileName);
}

// Affects memory only: a pass phrase in the keyring stays there, and GetKey will find it again.
void CCompressedImageReader::ForgetKey() {
    CSSM_ClearMemory(&sPassItem, sizeof sPassItem);
    sPassItem.known = false;
}

// Any exception during the trial open counts as a wrong pass phrase, so a file that cannot be read
// also gives false.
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

// Reads the fields big-endian, so the text follows the byte order of the identifier on any
// machine: bytes 00 to 0F give 00010203-0405-0607-0809-0A0B0C0D0E0F. That is 36 characters and a
// terminator. Keyring items are found by this text, so a change of format would lose those already
// stored.
void CCompressedImageReader::GetIdentifierText(const unsigned char* identifier, char* text) {
    std::snprintf(text, 37, "%08X-%04X-%04X-%04X-%04X%08X", unsigned(ReadBE32(identifier)),
                  unsigned(ReadBE16(identifier + 4)), unsigned(ReadBE16(identifier + 6)),
                  unsigned(ReadBE16(identifier + 8)), unsigned(ReadBE16(identifier + 10)),
                  unsigned(ReadBE32(identifier + 12)));
}
