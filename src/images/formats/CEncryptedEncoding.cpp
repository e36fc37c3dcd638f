/*
 * Makes or recovers the keys of an encrypted image and uses them to encrypt and decrypt its
 * 4096-byte blocks through CSSM. A new header is filled with settings, a random salt and wrapped
 * random keys; an existing one is checked, copied and unwrapped. Both paths derive the wrapping
 * key from the pass phrase and the header's salt, and end by building the cipher and MAC contexts
 * that block processing needs. The header bytes in the object are the shared state: later steps
 * read lengths, salt and IVs back from them, so they must be filled in order.
 */
#include "src/images/formats/CEncryptedEncoding.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UApplicationInfo.h"

#include <cstring>
#include <memory>

using namespace CryptHeader;

namespace {

// Used for new and existing files alike; the count stored in the header is not read back. Another
// value would derive another wrapping key, and existing files would no longer open.
constexpr UInt32 kIterations = 1000;
// New salts fill 20 of the 32 bytes that the header layout reserves for them (56 to 88).
constexpr UInt32 kSaltSize = 20;
constexpr UInt32 kWrapIVBytes = 8;
constexpr UInt32 kDataIVBytes = 16;
// HMAC-SHA1 yields 20 bytes, 4 more than the AES IV that Crypt takes from them.
constexpr UInt32 kMacBytes = 20;

// Releases a context at the end of a scope.
class StContext {
public:
    StContext() = default;
    ~StContext() {
        if (fHandle) CSSM_DeleteContext(fHandle);
    }
    // A copy would delete the same handle a second time.
    StContext(const StContext&) = delete;
    StContext& operator=(const StContext&) = delete;
    // Lets the object stand where CSSM expects the address of a handle to fill in. Use it for one
    // create call per object: a second would overwrite the first handle without deleting it.
    CSSM_CC_HANDLE* operator&() { return &fHandle; }
    operator CSSM_CC_HANDLE() const { return fHandle; }

private:
    CSSM_CC_HANDLE fHandle = 0;
};

} // namespace

CEncryptedEncoding::CEncryptedEncoding() {
    fCSP = GetAppleCSP();
    // Both factories catch this and return null.
    if (!fCSP) LException::Throw(kNilObjectErr);
}

CEncryptedEncoding::~CEncryptedEncoding() {
    // A factory can give up before SetupContexts has finished, so handles that are still zero are
    // skipped.
    for (CSSM_CC_HANDLE context : {fDecryptContext, fEncryptContext, fMacContext}) {
        if (context) CSSM_DeleteContext(context);
    }
    CSSM_FreeKey(fCSP, &fDataKey);
    CSSM_FreeKey(fCSP, &fMacKey);
    CSSM_FreeKey(fCSP, &fWrappingKey);
    CSSM_ClearMemory(fHeader.bytes, sizeof fHeader.bytes);
}

CSSM_CSP_HANDLE CEncryptedEncoding::GetAppleCSP() {
    // The static is initialised on the first call and keeps its result, so a failed attach is
    // remembered as 0 and not tried again.
    static const CSSM_CSP_HANDLE sCSP = [] {
        CSSM_CSP_HANDLE csp = 0;
        return CSSM_CSP_Attach(&csp) == CSSM_OK ? csp : CSSM_CSP_HANDLE(0);
    }();
    return sCSP;
}

CEncryptedEncoding* CEncryptedEncoding::Create(const char* passPhrase) {
    if (!passPhrase) return nullptr;
    try {
        // The unique_ptr destroys a half-built object on an early return or an exception;
        // release() hands the finished one to the caller, who must delete it.
        std::unique_ptr<CEncryptedEncoding> encoding(new CEncryptedEncoding);
        UInt8* h = encoding->fHeader.bytes;
        // The data length field stays zero in this object. CEncryptedFile::WriteHeader sets it in
        // its own copy of the header.
        SmartCreateGuid(h + kIdentifier);
        WriteBE32(h + kBlockSize, kCryptBlockSize);
        WriteBE32(h + kWrapAlgorithm, CSSM_ALGID_3DES_3KEY_EDE);
        WriteBE32(h + kWrapPadding, CSSM_PADDING_PKCS7);
        WriteBE32(h + kWrapMode, CSSM_ALGMODE_CBCPadIV8);
        WriteBE32(h + kWrapKeyBits, 192);
        // WrapInto reads this size back from the header, and DeriveWrappingKey does the same with
        // the salt length, so both must be stored before the key steps below.
        WriteBE32(h + kWrapIVSize, kWrapIVBytes);
        WriteBE32(h + kDeriveAlgorithm, CSSM_ALGID_PKCS5_PBKDF2);
        WriteBE32(h + kDerivePRF, CSSM_PKCS5_PBKDF2_PRF_HMAC_SHA1);
        WriteBE32(h + kDeriveIterations, kIterations);
        WriteBE32(h + kSaltLength, kSaltSize);
        WriteBE32(h + kDataIVLength, kDataIVBytes);
        WriteBE32(h + kDataMode, CSSM_ALGMODE_CBC_IV8);
        WriteBE32(h + kDataAlgorithm, CSSM_ALGID_AES);
        WriteBE32(h + kDataKeyBits, 128);
        WriteBE32(h + kBlockMacAlgorithm, CSSM_ALGID_SHA1HMAC);
        WriteBE32(h + kBlockMacKeyBits, 160);
        WriteBE32(h + kHeaderMacAlgorithm, CSSM_ALGID_SHA1HMAC);
        WriteBE32(h + kHeaderMacKeyBits, 160);
        WriteBE32(h + kVersion, 1);
        WriteBE32(h + kSignature1, 'cdsa');
        WriteBE32(h + kSignature2, 'encr');
        // The first nonzero error ends the chain, and the order is fixed: the salt goes into the
        // derivation, the derived key wraps the generated keys, and the contexts use those keys.
        if (encoding->GenerateKeys() || encoding->GenerateSalt() ||
            encoding->DeriveWrappingKey(passPhrase, &encoding->fWrappingKey) ||
            encoding->EncodeBlob(&encoding->fWrappingKey) || encoding->SetupContexts())
            return nullptr;
        return encoding.release();
    } catch (...) {
        return nullptr;
    }
}

CEncryptedEncoding* CEncryptedEncoding::CreateFromHeader(const char* passPhrase, const CryptHdr* header) {
    if (!passPhrase || !header) return nullptr;
    const UInt8* h = header->bytes;
    if (ReadBE32(h + kSignature1) != 'cdsa' || ReadBE32(h + kSignature2) != 'encr' || ReadBE32(h + kVersion) != 1)
        return nullptr;
    // Every size is checked before it is used.
    if (ReadBE32(h + kBlockSize) != kCryptBlockSize || ReadBE32(h + kSaltLength) > 32 ||
        ReadBE32(h + kWrapIVSize) > 32 || ReadBE32(h + kDataIVLength) > 20 || ReadBE32(h + kDataKeyLength) > 256 ||
        ReadBE32(h + kBlockMacKeyLength) > 256 || ReadBE32(h + kHeaderMacKeyLength) > 256 ||
        ReadBE32(h + kHeaderMacLength) > 256)
        return nullptr;
    try {
        std::unique_ptr<CEncryptedEncoding> encoding(new CEncryptedEncoding);
        // Copied before the derivation, which takes the salt from fHeader and not from the
        // argument.
        std::memcpy(encoding->fHeader.bytes, h, kCryptHeaderSize);
        // A wrong pass phrase still derives a key here; the mismatch shows up as an error from
        // DecodeBlob.
        if (encoding->DeriveWrappingKey(passPhrase, &encoding->fWrappingKey) ||
            encoding->DecodeBlob(&encoding->fWrappingKey) || encoding->SetupContexts())
            return nullptr;
        return encoding.release();
    } catch (...) {
        return nullptr;
    }
}

void CEncryptedEncoding::GetHeader(CryptHdr* header) {
    *header = fHeader;
}

CSSM_RETURN CEncryptedEncoding::Random(UInt8* bytes, std::size_t length) {
    StContext context;
    if (CSSM_RETURN err = CSSM_CSP_CreateRandomGenContext(fCSP, &context)) return err;
    // Describes the caller's memory, so the random bytes land directly in the header field that
    // was passed.
    CSSM_DATA data{length, bytes};
    return CSSM_GenerateRandom(context, &data);
}

CSSM_RETURN CEncryptedEncoding::GenerateKeys() {
    StContext aes, hmac;
    if (CSSM_RETURN err = CSSM_CSP_CreateKeyGenContext(fCSP, CSSM_ALGID_AES, 128, &aes)) return err;
    if (CSSM_RETURN err = CSSM_GenerateKey(aes, CSSM_KEYUSE_ENCRYPT | CSSM_KEYUSE_DECRYPT, &fDataKey)) return err;
    if (CSSM_RETURN err = CSSM_CSP_CreateKeyGenContext(fCSP, CSSM_ALGID_SHA1HMAC, 160, &hmac)) return err;
    // Signing is enough for this key, because Crypt computes MACs to get IVs and does not verify
    // any.
    return CSSM_GenerateKey(hmac, CSSM_KEYUSE_SIGN, &fMacKey);
}

CSSM_RETURN CEncryptedEncoding::GenerateSalt() {
    return Random(fHeader.bytes + kSalt, kSaltSize);
}

// Needs the salt and its length in fHeader already. The same phrase and salt give the same key,
// which is how an existing file's keys can be unwrapped again.
CSSM_RETURN CEncryptedEncoding::DeriveWrappingKey(const char* passPhrase, CSSM_KEY* key) {
    CSSM_KEY base;
    // The base key points at the caller's characters without copying them, and its length leaves
    // out the terminating zero.
    base.KeyData.Data = reinterpret_cast<UInt8*>(const_cast<char*>(passPhrase));
    base.KeyData.Length = std::strlen(passPhrase);
    CSSM_DATA salt{ReadBE32(fHeader.bytes + kSaltLength), fHeader.bytes + kSalt};
    StContext context;
    if (CSSM_RETURN err = CSSM_CSP_CreateDeriveKeyContext(fCSP, CSSM_ALGID_PKCS5_PBKDF2, CSSM_ALGID_3DES_3KEY_EDE,
                                                          192, &base, kIterations, &salt, &context))
        return err;
    return CSSM_DeriveKey(context, CSSM_PKCS5_PBKDF2_PRF_HMAC_SHA1, CSSM_KEYUSE_WRAP | CSSM_KEYUSE_UNWRAP, key);
}

// Encrypts one key under the wrapping key and stores the result and its length at the given header
// offsets. The IV at ivAt must have been filled in beforehand, since UnwrapFrom will need the same
// one.
CSSM_RETURN CEncryptedEncoding::WrapInto(CSSM_KEY* wrappingKey, const CSSM_KEY* key, long ivAt, long lengthAt,
                                         long keyAt) {
    UInt8* h = fHeader.bytes;
    CSSM_DATA iv{ReadBE32(h + kWrapIVSize), h + ivAt};
    StContext context;
    if (CSSM_RETURN err = CSSM_CSP_CreateSymmetricContext(fCSP, CSSM_ALGID_3DES_3KEY_EDE, CSSM_ALGMODE_CBCPadIV8,
                                                          wrappingKey, &iv, CSSM_PADDING_PKCS7, &context))
        return err;
    CSSM_KEY wrapped;
    if (CSSM_RETURN err = CSSM_WrapKey(context, key, &wrapped)) return err;
    CSSM_RETURN result = CSSM_OK;
    // Each wrapped key has a 256-byte slot; a longer result is refused before it can overwrite the
    // field behind it.
    if (wrapped.KeyData.Length > 256) {
        result = CSSMERR_CSP_INVALID_KEY;
    } else {
        WriteBE32(h + lengthAt, UInt32(wrapped.KeyData.Length));
        std::memcpy(h + keyAt, wrapped.KeyData.Data, wrapped.KeyData.Length);
    }
    CSSM_FreeKey(fCSP, &wrapped);
    return result;
}

CSSM_RETURN CEncryptedEncoding::UnwrapFrom(CSSM_KEY* wrappingKey, long ivAt, long lengthAt, long keyAt,
                                           CSSM_ALGORITHMS algorithm, UInt32 bits, CSSM_KEYUSE usage, CSSM_KEY* key) {
    UInt8* h = fHeader.bytes;
    CSSM_DATA iv{ReadBE32(h + kWrapIVSize), h + ivAt};
    StContext context;
    if (CSSM_RETURN err = CSSM_CSP_CreateSymmetricContext(fCSP, CSSM_ALGID_3DES_3KEY_EDE, CSSM_ALGMODE_CBCPadIV8,
                                                          wrappingKey, &iv, CSSM_PADDING_PKCS7, &context))
        return err;
    CSSM_KEY wrapped;
    // The wrapped key is used where it lies in the header; CreateFromHeader has already limited
    // its length to 256.
    wrapped.KeyData.Data = h + keyAt;
    wrapped.KeyData.Length = ReadBE32(h + lengthAt);
    return CSSM_UnwrapKey(context, &wrapped, algorithm, bits, usage, key);
}

// Fills the rest of the header in dependency order: IVs, then the wrapped keys that use them, then
// the MAC over the result.
CSSM_RETURN CEncryptedEncoding::EncodeBlob(CSSM_KEY* wrappingKey) {
    UInt8* h = fHeader.bytes;
    for (long at : {kDataKeyIV, kBlockMacKeyIV, kHeaderMacKeyIV}) {
        if (CSSM_RETURN err = Random(h + at, kWrapIVBytes)) return err;
    }
    if (CSSM_RETURN err = WrapInto(wrappingKey, &fDataKey, kDataKeyIV, kDataKeyLength, kDataKey)) return err;
    if (CSSM_RETURN err = WrapInto(wrappingKey, &fMacKey, kBlockMacKeyIV, kBlockMacKeyLength, kBlockMacKey))
        return err;
    // This key is needed just for the header's MAC, so it lives in a local and is kept in the file
    // in wrapped form.
    CSSM_KEY headerKey;
    StContext keyGen, mac;
    CSSM_RETURN err = CSSM_CSP_CreateKeyGenContext(fCSP, CSSM_ALGID_SHA1HMAC, 160, &keyGen);
    if (!err) err = CSSM_GenerateKey(keyGen, CSSM_KEYUSE_SIGN | CSSM_KEYUSE_VERIFY, &headerKey);
    if (!err) err = WrapInto(wrappingKey, &headerKey, kHeaderMacKeyIV, kHeaderMacKeyLength, kHeaderMacKey);
    if (!err) {
        // The length sits at 996 to 1000, inside the 1000 bytes the MAC covers, so it has to be
        // written before the MAC is computed.
        WriteBE32(h + kHeaderMacLength, kMacBytes);
        err = CSSM_CSP_CreateMacContext(fCSP, CSSM_ALGID_SHA1HMAC, &headerKey, &mac);
    }
    if (!err) {
        CSSM_DATA covered{size_t(kMacCovered), h};
        CSSM_DATA value{kMacBytes, h + kHeaderMac};
        err = CSSM_GenerateMac(mac, &covered, &value);
    }
    // Reached on failure too, as the steps above pass an error along instead of returning.
    CSSM_FreeKey(fCSP, &headerKey);
    return err;
}

// Reverses EncodeBlob: recovers the data and block MAC keys into the members, then the header key,
// and checks the stored MAC with it. An error from any step makes CreateFromHeader return null.
CSSM_RETURN CEncryptedEncoding::DecodeBlob(CSSM_KEY* wrappingKey) {
    if (CSSM_RETURN err = UnwrapFrom(wrappingKey, kDataKeyIV, kDataKeyLength, kDataKey, CSSM_ALGID_AES, 128,
                                     CSSM_KEYUSE_ENCRYPT | CSSM_KEYUSE_DECRYPT, &fDataKey))
        return err;
    if (CSSM_RETURN err = UnwrapFrom(wrappingKey, kBlockMacKeyIV, kBlockMacKeyLength, kBlockMacKey,
                                     CSSM_ALGID_SHA1HMAC, 160, CSSM_KEYUSE_SIGN, &fMacKey))
        return err;
    CSSM_KEY headerKey;
    StContext mac;
    CSSM_RETURN err = UnwrapFrom(wrappingKey, kHeaderMacKeyIV, kHeaderMacKeyLength, kHeaderMacKey,
                                 CSSM_ALGID_SHA1HMAC, 160, CSSM_KEYUSE_SIGN | CSSM_KEYUSE_VERIFY, &headerKey);
    if (!err) err = CSSM_CSP_CreateMacContext(fCSP, CSSM_ALGID_SHA1HMAC, &headerKey, &mac);
    if (!err) {
        UInt8* h = fHeader.bytes;
        CSSM_DATA covered{size_t(kMacCovered), h};
        CSSM_DATA value{ReadBE32(h + kHeaderMacLength), h + kHeaderMac};
        err = CSSM_VerifyMac(mac, &covered, &value);
    }
    CSSM_FreeKey(fCSP, &headerKey);
    return err;
}

// The cipher contexts start without an IV because Crypt sets one before each block. They need no
// padding, since 4096 is a multiple of the 16-byte AES block and the output keeps the input's
// size.
CSSM_RETURN CEncryptedEncoding::SetupContexts() {
    if (CSSM_RETURN err = CSSM_CSP_CreateSymmetricContext(fCSP, CSSM_ALGID_AES, CSSM_ALGMODE_CBC_IV8, &fDataKey,
                                                          nullptr, CSSM_PADDING_NONE, &fEncryptContext))
        return err;
    if (CSSM_RETURN err = CSSM_CSP_CreateSymmetricContext(fCSP, CSSM_ALGID_AES, CSSM_ALGMODE_CBC_IV8, &fDataKey,
                                                          nullptr, CSSM_PADDING_NONE, &fDecryptContext))
        return err;
    return CSSM_CSP_CreateMacContext(fCSP, CSSM_ALGID_SHA1HMAC, &fMacKey, &fMacContext);
}

// Treats each block as a separate CBC run, so blocks can be read or rewritten in any order. An
// error throws midway, with the earlier blocks already written to out.
void CEncryptedEncoding::Crypt(long firstBlock, long count, const void* in, void* out, bool encrypt) {
    const CSSM_CC_HANDLE cipher = encrypt ? fEncryptContext : fDecryptContext;
    for (long i = 0; i < count; ++i) {
        UInt8 number[4], mac[kMacBytes];
        // The IV depends on the block's number in the file, not its place in the buffer:
        // firstBlock 5 with i = 2 hashes 00 00 00 07. Reading must therefore use the same numbers
        // as writing.
        WriteBE32(number, UInt32(firstBlock + i));
        CSSM_DATA numberData{4, number}, macData{kMacBytes, mac};
        if (CSSM_RETURN err = CSSM_GenerateMac(fMacContext, &numberData, &macData)) LException::Throw(err);
        CSSM_DATA iv{kDataIVBytes, mac};
        // The context carries over from the previous block, so its IV has to be replaced before
        // each one.
        if (CSSM_RETURN err = CSSM_UpdateContextIV(cipher, &iv)) LException::Throw(err);
        CSSM_DATA source{size_t(kCryptBlockSize),
                         const_cast<UInt8*>(static_cast<const UInt8*>(in)) + i * kCryptBlockSize};
        CSSM_DATA target{size_t(kCryptBlockSize), static_cast<UInt8*>(out) + i * kCryptBlockSize};
        std::size_t done = 0;
        CSSM_RETURN err = encrypt ? CSSM_EncryptData(cipher, &source, &target, &done)
                                  : CSSM_DecryptData(cipher, &source, &target, &done);
        if (err) LException::Throw(err);
        // A short result would leave part of the target block unset, so it counts as an error.
        if (done != size_t(kCryptBlockSize)) LException::Throw(ioErr);
    }
}

void CEncryptedEncoding::Encrypt(long firstBlock, long count, const void* in, void* out) {
    Crypt(firstBlock, count, in, out, true);
}

void CEncryptedEncoding::Decrypt(long firstBlock, long count, void* data) {
    // Source and target are the same memory: the caller's ciphertext is replaced by plain text.
    Crypt(firstBlock, count, data, data, false);
}
