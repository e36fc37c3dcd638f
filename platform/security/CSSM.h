// The CDSA cryptographic calls the program makes, over OpenSSL's libcrypto:
// AES-128 in CBC mode without padding, HMAC-SHA1, PBKDF2-HMAC-SHA1, three-key
// triple DES in CBC mode with PKCS#7 padding for wrapping keys, and the
// system's secure random source. Algorithm, mode and padding numbers are the
// CDSA identifiers, as encrypted image headers store them.
//
// Keys are raw bytes owned by the key; CSSM_FreeKey clears and frees them.
// A wrapped key is the triple-DES key wrap of RFC 3217's shape: the key,
// after four zero bytes, encrypted under the context's IV; that IV and the
// result reversed and encrypted again under the fixed IV 0x4adda22c79e82105.
#pragma once

#include "base/MacTypes.h"

#include <cstddef>
#include <cstdint>

using CSSM_RETURN = SInt32;
using CSSM_CSP_HANDLE = std::uintptr_t;
using CSSM_CC_HANDLE = std::uintptr_t;
using CSSM_ALGORITHMS = UInt32;
using CSSM_ENCRYPT_MODE = UInt32;
using CSSM_PADDING = UInt32;
using CSSM_KEYUSE = UInt32;

// Provider errors: the CSP error base 0x80000800 plus the common codes.
inline constexpr CSSM_RETURN CSSM_OK = 0;
inline constexpr CSSM_RETURN CSSMERR_CSP_INTERNAL_ERROR = SInt32(0x80000801);
inline constexpr CSSM_RETURN CSSMERR_CSP_MEMORY_ERROR = SInt32(0x80000802);
inline constexpr CSSM_RETURN CSSMERR_CSP_INVALID_POINTER = SInt32(0x80000804);
inline constexpr CSSM_RETURN CSSMERR_CSP_INVALID_CONTEXT_HANDLE = SInt32(0x80000840);
inline constexpr CSSM_RETURN CSSMERR_CSP_INVALID_ALGORITHM = SInt32(0x80000841);
inline constexpr CSSM_RETURN CSSMERR_CSP_INVALID_KEY = SInt32(0x80000842);
inline constexpr CSSM_RETURN CSSMERR_CSP_INVALID_DATA = SInt32(0x80000846);
inline constexpr CSSM_RETURN CSSMERR_CSP_VERIFY_FAILED = SInt32(0x80000847);

enum : CSSM_ALGORITHMS {
    CSSM_ALGID_NONE = 0,
    CSSM_ALGID_3DES_3KEY_EDE = 17,
    CSSM_ALGID_SHA1HMAC = 91,
    CSSM_ALGID_PKCS5_PBKDF2 = 103,
    CSSM_ALGID_AES = 0x80000001,
};

enum : CSSM_ENCRYPT_MODE {
    CSSM_ALGMODE_NONE = 0,
    CSSM_ALGMODE_CBC_IV8 = 5,
    CSSM_ALGMODE_CBCPadIV8 = 6,
};

enum : CSSM_PADDING {
    CSSM_PADDING_NONE = 0,
    CSSM_PADDING_PKCS7 = 7,
};

enum : UInt32 {
    CSSM_PKCS5_PBKDF2_PRF_HMAC_SHA1 = 0,
};

enum : CSSM_KEYUSE {
    CSSM_KEYUSE_ENCRYPT = 0x00000001,
    CSSM_KEYUSE_DECRYPT = 0x00000002,
    CSSM_KEYUSE_SIGN = 0x00000004,
    CSSM_KEYUSE_VERIFY = 0x00000008,
    CSSM_KEYUSE_WRAP = 0x00000040,
    CSSM_KEYUSE_UNWRAP = 0x00000080,
};

struct CSSM_DATA {
    std::size_t Length = 0;
    UInt8* Data = nullptr;
};

struct CSSM_KEYHEADER {
    CSSM_ALGORITHMS AlgorithmId = CSSM_ALGID_NONE;
    UInt32 LogicalKeySizeInBits = 0;
    CSSM_KEYUSE KeyUsage = 0;
};

struct CSSM_KEY {
    CSSM_KEYHEADER KeyHeader;
    CSSM_DATA KeyData;
};

// Attaches the cryptographic service provider; one handle serves the program.
CSSM_RETURN CSSM_CSP_Attach(CSSM_CSP_HANDLE* csp);

// A cipher context: AES (CBC, no padding) or triple DES (CBC with PKCS#7
// padding), with the key and IV copied in.
CSSM_RETURN CSSM_CSP_CreateSymmetricContext(CSSM_CSP_HANDLE csp, CSSM_ALGORITHMS algorithm, CSSM_ENCRYPT_MODE mode,
                                            const CSSM_KEY* key, const CSSM_DATA* iv, CSSM_PADDING padding,
                                            CSSM_CC_HANDLE* context);
CSSM_RETURN CSSM_CSP_CreateMacContext(CSSM_CSP_HANDLE csp, CSSM_ALGORITHMS algorithm, const CSSM_KEY* key,
                                      CSSM_CC_HANDLE* context);
CSSM_RETURN CSSM_CSP_CreateKeyGenContext(CSSM_CSP_HANDLE csp, CSSM_ALGORITHMS algorithm, UInt32 keySizeInBits,
                                         CSSM_CC_HANDLE* context);
CSSM_RETURN CSSM_CSP_CreateRandomGenContext(CSSM_CSP_HANDLE csp, CSSM_CC_HANDLE* context);
// PBKDF2 over the base key's bytes (a pass phrase) with the salt.
CSSM_RETURN CSSM_CSP_CreateDeriveKeyContext(CSSM_CSP_HANDLE csp, CSSM_ALGORITHMS algorithm,
                                            CSSM_ALGORITHMS deriveKeyType, UInt32 keySizeInBits,
                                            const CSSM_KEY* baseKey, UInt32 iterationCount, const CSSM_DATA* salt,
                                            CSSM_CC_HANDLE* context);
// Changes the IV of a cipher context.
CSSM_RETURN CSSM_UpdateContextIV(CSSM_CC_HANDLE context, const CSSM_DATA* iv);
CSSM_RETURN CSSM_DeleteContext(CSSM_CC_HANDLE context);

// Fills randomNumber->Length bytes at randomNumber->Data.
CSSM_RETURN CSSM_GenerateRandom(CSSM_CC_HANDLE context, CSSM_DATA* randomNumber);
CSSM_RETURN CSSM_GenerateKey(CSSM_CC_HANDLE context, CSSM_KEYUSE usage, CSSM_KEY* key);
CSSM_RETURN CSSM_DeriveKey(CSSM_CC_HANDLE context, UInt32 pseudoRandomFunction, CSSM_KEYUSE usage,
                           CSSM_KEY* derivedKey);
// Wraps and unwraps under a triple-DES context (its key and IV).
CSSM_RETURN CSSM_WrapKey(CSSM_CC_HANDLE context, const CSSM_KEY* key, CSSM_KEY* wrappedKey);
CSSM_RETURN CSSM_UnwrapKey(CSSM_CC_HANDLE context, const CSSM_KEY* wrappedKey, CSSM_ALGORITHMS algorithm,
                           UInt32 keySizeInBits, CSSM_KEYUSE usage, CSSM_KEY* unwrappedKey);
// The output buffer has room for the input (AES) or the input plus one block
// (triple DES); *bytesDone gets the length written.
CSSM_RETURN CSSM_EncryptData(CSSM_CC_HANDLE context, const CSSM_DATA* in, CSSM_DATA* out, std::size_t* bytesDone);
CSSM_RETURN CSSM_DecryptData(CSSM_CC_HANDLE context, const CSSM_DATA* in, CSSM_DATA* out, std::size_t* bytesDone);
// mac->Data has room for 20 bytes; mac->Length gets the length.
CSSM_RETURN CSSM_GenerateMac(CSSM_CC_HANDLE context, const CSSM_DATA* data, CSSM_DATA* mac);
CSSM_RETURN CSSM_VerifyMac(CSSM_CC_HANDLE context, const CSSM_DATA* data, const CSSM_DATA* mac);

// Clears and frees the key's bytes.
CSSM_RETURN CSSM_FreeKey(CSSM_CSP_HANDLE csp, CSSM_KEY* key);
// Clears memory so that the compiler cannot drop the clearing.
void CSSM_ClearMemory(void* bytes, std::size_t length);
