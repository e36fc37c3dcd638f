// The keys of one encrypted image file and the cryptography on its blocks.
//
// The 1276-byte header (big-endian, kept in its file form) holds the image
// identifier, the algorithm numbers, the salt, and the AES data key, the
// block MAC key and the header MAC key, each wrapped with triple DES under a
// key derived from the pass phrase (PBKDF2, 1000 rounds: the format's fixed
// strength), followed by an HMAC of the header's first 1000 bytes. Block b
// is AES-128-CBC encrypted with the first 16 bytes of HMAC-SHA1(block MAC
// key, b as a big-endian 32-bit number) as its IV.
#pragma once

#include "base/MacTypes.h"
#include "security/CSSM.h"

inline constexpr long kCryptHeaderSize = 1276;
inline constexpr long kCryptBlockSize = 4096;

namespace CryptHeader {
inline constexpr long kIdentifier = 0;
inline constexpr long kBlockSize = 16;
inline constexpr long kWrapAlgorithm = 20;
inline constexpr long kWrapPadding = 24;
inline constexpr long kWrapMode = 28;
inline constexpr long kWrapKeyBits = 32;
inline constexpr long kWrapIVSize = 36;
inline constexpr long kDeriveAlgorithm = 40;
inline constexpr long kDerivePRF = 44;
inline constexpr long kDeriveIterations = 48;
inline constexpr long kSaltLength = 52;
inline constexpr long kSalt = 56;
inline constexpr long kDataIVLength = 88;
inline constexpr long kDataMode = 92;
inline constexpr long kDataAlgorithm = 96;
inline constexpr long kDataKeyBits = 100;
inline constexpr long kDataKeyIV = 104;
inline constexpr long kDataKeyLength = 136;
inline constexpr long kDataKey = 140;
inline constexpr long kBlockMacAlgorithm = 396;
inline constexpr long kBlockMacKeyBits = 400;
inline constexpr long kBlockMacKeyIV = 404;
inline constexpr long kBlockMacKeyLength = 436;
inline constexpr long kBlockMacKey = 440;
inline constexpr long kHeaderMacAlgorithm = 696;
inline constexpr long kHeaderMacKeyBits = 700;
inline constexpr long kHeaderMacKeyIV = 704;
inline constexpr long kHeaderMacKeyLength = 736;
inline constexpr long kHeaderMacKey = 740;
inline constexpr long kHeaderMacLength = 996;
inline constexpr long kHeaderMac = 1000;
inline constexpr long kMacCovered = 1000;
inline constexpr long kDataLength = 1256;
inline constexpr long kVersion = 1264;
inline constexpr long kSignature1 = 1268;
inline constexpr long kSignature2 = 1272;
} // namespace CryptHeader

struct CryptHdr {
    UInt8 bytes[kCryptHeaderSize] = {};
};

class CEncryptedEncoding {
public:
    // New keys for a new file; null on any failure (a null pass phrase too).
    static CEncryptedEncoding* Create(const char* passPhrase);
    // The keys of an existing file; null on any failure, a wrong pass phrase
    // included.
    static CEncryptedEncoding* CreateFromHeader(const char* passPhrase, const CryptHdr* header);
    ~CEncryptedEncoding();
    CEncryptedEncoding(const CEncryptedEncoding&) = delete;
    CEncryptedEncoding& operator=(const CEncryptedEncoding&) = delete;

    void GetHeader(CryptHdr* header);
    // Whole 4096-byte blocks, numbered from firstBlock; throws the provider's
    // error.
    void Encrypt(long firstBlock, long count, const void* in, void* out);
    void Decrypt(long firstBlock, long count, void* data);

    // The provider, attached once; 0 when it cannot be had.
    static CSSM_CSP_HANDLE GetAppleCSP();

private:
    CEncryptedEncoding();

    CSSM_RETURN GenerateKeys();
    CSSM_RETURN GenerateSalt();
    CSSM_RETURN DeriveWrappingKey(const char* passPhrase, CSSM_KEY* key);
    CSSM_RETURN EncodeBlob(CSSM_KEY* wrappingKey);
    CSSM_RETURN DecodeBlob(CSSM_KEY* wrappingKey);
    CSSM_RETURN SetupContexts();
    CSSM_RETURN Random(UInt8* bytes, std::size_t length);
    CSSM_RETURN WrapInto(CSSM_KEY* wrappingKey, const CSSM_KEY* key, long ivAt, long lengthAt, long keyAt);
    CSSM_RETURN UnwrapFrom(CSSM_KEY* wrappingKey, long ivAt, long lengthAt, long keyAt, CSSM_ALGORITHMS algorithm,
                           UInt32 bits, CSSM_KEYUSE usage, CSSM_KEY* key);
    void Crypt(long firstBlock, long count, const void* in, void* out, bool encrypt);

    CryptHdr fHeader;
    CSSM_CSP_HANDLE fCSP = 0;
    CSSM_CC_HANDLE fDecryptContext = 0;
    CSSM_CC_HANDLE fEncryptContext = 0;
    CSSM_CC_HANDLE fMacContext = 0;
    CSSM_KEY fDataKey;
    CSSM_KEY fMacKey;
    CSSM_KEY fWrappingKey;
};
