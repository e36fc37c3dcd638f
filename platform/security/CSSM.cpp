/*
 * Keeps keys, IVs and parameters in heap contexts and runs OpenSSL operations on them. A caller
 * attaches to get the provider handle, creates a context of one kind, passes its handle to the
 * matching operations and finally deletes it. Contexts copy their input, so the caller's key and
 * IV may go once the create call returns. Generated, derived, wrapped and unwrapped keys all leave
 * through GiveKey as malloc buffers that CSSM_FreeKey releases. Errors come back as status codes.
 */
#include "security/CSSM.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Recorded in each context so that an operation can refuse a handle made for another purpose.
enum class ContextKind { kCipher, kMac, kKeyGen, kRandom, kDerive };

// Key bytes and IVs are kept in vectors cleared before they are freed.
struct SecureBytes {
    // Growing a vector that already holds secrets may free the old block uncleared, so set the
    // size first or put the secret in last.
    std::vector<UInt8> bytes;
    ~SecureBytes() { Clear(); }
    void Assign(const UInt8* data, std::size_t length) {
        // Clearing comes first because assign may reallocate and free the old block with the
        // previous secret still in it. The source must therefore not point into this object.
        Clear();
        bytes.assign(data, data + length);
    }
    void Clear() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
        bytes.clear();
    }
};

// One structure serves every kind; fields a kind doesn't use keep their defaults. The handle given
// to callers is this object's address.
struct Context {
    ContextKind kind = ContextKind::kCipher;
    CSSM_ALGORITHMS algorithm = CSSM_ALGID_NONE;
    CSSM_ENCRYPT_MODE mode = CSSM_ALGMODE_NONE;
    CSSM_PADDING padding = CSSM_PADDING_NONE;
    UInt32 keySizeInBits = 0;
    SecureBytes key;
    // May be empty after creation; Crypt and CSSM_WrapKey check its length before using it.
    SecureBytes iv;
    // Derivation.
    CSSM_ALGORITHMS deriveKeyType = CSSM_ALGID_NONE;
    UInt32 iterations = 0;
    std::vector<UInt8> salt;
};

// Not zero, so a handle left at zero is refused by the create calls.
constexpr CSSM_CSP_HANDLE kProvider = 1;
// Wrapping and unwrapping must use the same bytes: after a change here, keys wrapped earlier would
// no longer unwrap.
constexpr UInt8 kWrapIV[8] = {0x4a, 0xdd, 0xa2, 0x2c, 0x79, 0xe8, 0x21, 0x05};
// The descriptive data in front of a wrapped key: none.
constexpr std::size_t kWrapPrefix = 4;

// Gives null for a zero handle or a context of another kind. The kind is read through the handle,
// so it must come from MakeContext and not have been deleted.
Context* ContextOf(CSSM_CC_HANDLE handle, ContextKind kind) {
    auto* context = reinterpret_cast<Context*>(handle);
    return context && context->kind == kind ? context : nullptr;
}

// The create calls check their other arguments before calling this and report no error after it,
// so they have no half-made context to release. The handle is written only on success.
CSSM_RETURN MakeContext(ContextKind kind, CSSM_CC_HANDLE* handle, Context** made) {
    if (!handle) return CSSMERR_CSP_INVALID_POINTER;
    auto* context = new (std::nothrow) Context();
    if (context) context->kind = kind;
    if (!context) return CSSMERR_CSP_MEMORY_ERROR;
    *handle = reinterpret_cast<CSSM_CC_HANDLE>(context);
    *made = context;
    return CSSM_OK;
}

bool HasKey(const CSSM_KEY* key) {
    return key && key->KeyData.Data && key->KeyData.Length > 0;
}

// Copies the bytes into a malloc buffer, to match the free in CSSM_FreeKey. A buffer the key
// already holds is not released, so pass an empty key. When allocation fails the key is left as it
// was. Sixteen bytes are recorded as 128 bits.
CSSM_RETURN GiveKey(CSSM_KEY* key, const UInt8* bytes, std::size_t length, CSSM_ALGORITHMS algorithm,
                    CSSM_KEYUSE usage) {
    auto* data = static_cast<UInt8*>(std::malloc(length));
    if (!data) return CSSMERR_CSP_MEMORY_ERROR;
    std::memcpy(data, bytes, length);
    key->KeyHeader.AlgorithmId = algorithm;
    key->KeyHeader.LogicalKeySizeInBits = UInt32(length * 8);
    key->KeyHeader.KeyUsage = usage;
    key->KeyData.Data = data;
    key->KeyData.Length = length;
    return CSSM_OK;
}

// The key length is tested here, not when the context is made: a context with a 20-byte AES key is
// created without error, and its first use fails.
const EVP_CIPHER* CipherFor(const Context& context) {
    if (context.algorithm == CSSM_ALGID_AES && context.key.bytes.size() == 16) return EVP_aes_128_cbc();
    if (context.algorithm == CSSM_ALGID_3DES_3KEY_EDE && context.key.bytes.size() == 24) return EVP_des_ede3_cbc();
    return nullptr;
}

// One whole CBC pass; padding as the context says.
bool RunCipher(const EVP_CIPHER* cipher, const UInt8* key, const UInt8* iv, bool pad, bool encrypt,
               const UInt8* in, std::size_t length, UInt8* out, std::size_t* done) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return false;
    int n1 = 0, n2 = 0;
    // The final call writes what the update held back, so it starts at out + n1. Encrypting 20
    // bytes with padding and 8-byte blocks gives 16, then 8, 24 in all. Without padding the final
    // call fails unless the length is a whole number of blocks.
    bool ok = EVP_CipherInit_ex(ctx, cipher, nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, out, &n1, in, int(length)) == 1 && EVP_CipherFinal_ex(ctx, out + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    *done = ok ? std::size_t(n1 + n2) : 0;
    return ok;
}

// Each call starts from the context's stored IV and does not advance it, so data split over
// several calls is not chained. out->Length is only written, never read as a capacity: the caller
// must provide the room.
CSSM_RETURN Crypt(CSSM_CC_HANDLE handle, const CSSM_DATA* in, CSSM_DATA* out, std::size_t* done, bool encrypt) {
    Context* context = ContextOf(handle, ContextKind::kCipher);
    if (!context) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    if (!in || !out || !done || (!in->Data && in->Length) || !out->Data) return CSSMERR_CSP_INVALID_POINTER;
    const EVP_CIPHER* cipher = CipherFor(*context);
    // OpenSSL reads a full IV through the bare pointer: 16 bytes for AES, 8 for triple DES. Bytes
    // beyond that are ignored.
    if (!cipher || context->iv.bytes.size() < std::size_t(EVP_CIPHER_get_iv_length(cipher)))
        return CSSMERR_CSP_INVALID_KEY;
    // Any value other than PKCS7 means no padding.
    bool pad = context->padding == CSSM_PADDING_PKCS7;
    if (!RunCipher(cipher, context->key.bytes.data(), context->iv.bytes.data(), pad, encrypt, in->Data, in->Length,
                   out->Data, done))
        return CSSMERR_CSP_INVALID_DATA;
    out->Length = *done;
    return CSSM_OK;
}

} // namespace

void CSSM_ClearMemory(void* bytes, std::size_t length) {
    if (bytes && length) OPENSSL_cleanse(bytes, length);
}

CSSM_RETURN CSSM_CSP_Attach(CSSM_CSP_HANDLE* csp) {
    // There is no state behind the handle, so attaching again gives the same value.
    if (!csp) return CSSMERR_CSP_INVALID_POINTER;
    *csp = kProvider;
    return CSSM_OK;
}

CSSM_RETURN CSSM_CSP_CreateSymmetricContext(CSSM_CSP_HANDLE csp, CSSM_ALGORITHMS algorithm, CSSM_ENCRYPT_MODE mode,
                                            const CSSM_KEY* key, const CSSM_DATA* iv, CSSM_PADDING padding,
                                            CSSM_CC_HANDLE* handle) {
    if (csp != kProvider || !HasKey(key)) return CSSMERR_CSP_INVALID_KEY;
    if (algorithm != CSSM_ALGID_AES && algorithm != CSSM_ALGID_3DES_3KEY_EDE) return CSSMERR_CSP_INVALID_ALGORITHM;
    Context* context = nullptr;
    if (CSSM_RETURN err = MakeContext(ContextKind::kCipher, handle, &context)) return err;
    context->algorithm = algorithm;
    context->mode = mode;
    context->padding = padding;
    context->key.Assign(key->KeyData.Data, key->KeyData.Length);
    // The IV may be left out here and given later through CSSM_UpdateContextIV.
    if (iv && iv->Data) context->iv.Assign(iv->Data, iv->Length);
    return CSSM_OK;
}

CSSM_RETURN CSSM_CSP_CreateMacContext(CSSM_CSP_HANDLE csp, CSSM_ALGORITHMS algorithm, const CSSM_KEY* key,
                                      CSSM_CC_HANDLE* handle) {
    if (csp != kProvider || !HasKey(key)) return CSSMERR_CSP_INVALID_KEY;
    if (algorithm != CSSM_ALGID_SHA1HMAC) return CSSMERR_CSP_INVALID_ALGORITHM;
    Context* context = nullptr;
    if (CSSM_RETURN err = MakeContext(ContextKind::kMac, handle, &context)) return err;
    context->algorithm = algorithm;
    context->key.Assign(key->KeyData.Data, key->KeyData.Length);
    return CSSM_OK;
}

CSSM_RETURN CSSM_CSP_CreateKeyGenContext(CSSM_CSP_HANDLE csp, CSSM_ALGORITHMS algorithm, UInt32 keySizeInBits,
                                         CSSM_CC_HANDLE* handle) {
    if (csp != kProvider) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    // Whole bytes only, at most 128 of them; 100 bits is refused because 100 % 8 is 4.
    if (keySizeInBits == 0 || keySizeInBits % 8 || keySizeInBits > 1024) return CSSMERR_CSP_INVALID_KEY;
    Context* context = nullptr;
    if (CSSM_RETURN err = MakeContext(ContextKind::kKeyGen, handle, &context)) return err;
    context->algorithm = algorithm;
    context->keySizeInBits = keySizeInBits;
    return CSSM_OK;
}

CSSM_RETURN CSSM_CSP_CreateRandomGenContext(CSSM_CSP_HANDLE csp, CSSM_CC_HANDLE* handle) {
    if (csp != kProvider) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    Context* context = nullptr;
    return MakeContext(ContextKind::kRandom, handle, &context);
}

CSSM_RETURN CSSM_CSP_CreateDeriveKeyContext(CSSM_CSP_HANDLE csp, CSSM_ALGORITHMS algorithm,
                                            CSSM_ALGORITHMS deriveKeyType, UInt32 keySizeInBits,
                                            const CSSM_KEY* baseKey, UInt32 iterationCount, const CSSM_DATA* salt,
                                            CSSM_CC_HANDLE* handle) {
    if (csp != kProvider || !HasKey(baseKey)) return CSSMERR_CSP_INVALID_KEY;
    if (algorithm != CSSM_ALGID_PKCS5_PBKDF2) return CSSMERR_CSP_INVALID_ALGORITHM;
    // A salt of length zero is accepted as long as its pointer is not null.
    if (!salt || !salt->Data || keySizeInBits == 0 || keySizeInBits % 8 || iterationCount == 0)
        return CSSMERR_CSP_INVALID_DATA;
    Context* context = nullptr;
    if (CSSM_RETURN err = MakeContext(ContextKind::kDerive, handle, &context)) return err;
    context->algorithm = algorithm;
    // Only labels the derived key; the derivation itself does not depend on it.
    context->deriveKeyType = deriveKeyType;
    context->keySizeInBits = keySizeInBits;
    context->key.Assign(baseKey->KeyData.Data, baseKey->KeyData.Length);
    context->iterations = iterationCount;
    context->salt.assign(salt->Data, salt->Data + salt->Length);
    return CSSM_OK;
}

CSSM_RETURN CSSM_UpdateContextIV(CSSM_CC_HANDLE handle, const CSSM_DATA* iv) {
    Context* context = ContextOf(handle, ContextKind::kCipher);
    if (!context) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    if (!iv || !iv->Data) return CSSMERR_CSP_INVALID_POINTER;
    // Replaces only the IV, so one context can process many separate pieces of data under the same
    // key.
    context->iv.Assign(iv->Data, iv->Length);
    return CSSM_OK;
}

CSSM_RETURN CSSM_DeleteContext(CSSM_CC_HANDLE handle) {
    if (!handle) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    // Destroying the context clears its key and IV. It works for every kind, and the handle must
    // not be used afterwards.
    delete reinterpret_cast<Context*>(handle);
    return CSSM_OK;
}

CSSM_RETURN CSSM_GenerateRandom(CSSM_CC_HANDLE handle, CSSM_DATA* randomNumber) {
    if (!ContextOf(handle, ContextKind::kRandom)) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    if (!randomNumber || !randomNumber->Data) return CSSMERR_CSP_INVALID_POINTER;
    return RAND_bytes(randomNumber->Data, int(randomNumber->Length)) == 1 ? CSSM_OK : CSSMERR_CSP_INTERNAL_ERROR;
}

CSSM_RETURN CSSM_GenerateKey(CSSM_CC_HANDLE handle, CSSM_KEYUSE usage, CSSM_KEY* key) {
    Context* context = ContextOf(handle, ContextKind::kKeyGen);
    if (!context) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    if (!key) return CSSMERR_CSP_INVALID_POINTER;
    // The working copy is wiped on every return, including a failed one; the caller gets GiveKey's
    // separate copy.
    SecureBytes bytes;
    bytes.bytes.resize(context->keySizeInBits / 8);
    if (RAND_bytes(bytes.bytes.data(), int(bytes.bytes.size())) != 1) return CSSMERR_CSP_INTERNAL_ERROR;
    return GiveKey(key, bytes.bytes.data(), bytes.bytes.size(), context->algorithm, usage);
}

CSSM_RETURN CSSM_DeriveKey(CSSM_CC_HANDLE handle, UInt32 pseudoRandomFunction, CSSM_KEYUSE usage,
                           CSSM_KEY* derivedKey) {
    Context* context = ContextOf(handle, ContextKind::kDerive);
    if (!context) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    if (!derivedKey) return CSSMERR_CSP_INVALID_POINTER;
    if (pseudoRandomFunction != CSSM_PKCS5_PBKDF2_PRF_HMAC_SHA1) return CSSMERR_CSP_INVALID_ALGORITHM;
    SecureBytes bytes;
    bytes.bytes.resize(context->keySizeInBits / 8);
    // The base key's bytes serve as the pass phrase, with an explicit length, so they may contain
    // null bytes. A size of 192 bits asks for 24 bytes, more than one 20-byte SHA-1 output, so
    // PBKDF2 computes two blocks and cuts the second short.
    if (PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(context->key.bytes.data()),
                               int(context->key.bytes.size()), context->salt.data(), int(context->salt.size()),
                               int(context->iterations), int(bytes.bytes.size()), bytes.bytes.data()) != 1)
        return CSSMERR_CSP_INTERNAL_ERROR;
    return GiveKey(derivedKey, bytes.bytes.data(), bytes.bytes.size(), context->deriveKeyType, usage);
}

// Sizes for a 24-byte key: the prefix makes 28, padding 32, the IV in front 40, and the second
// pass pads that to 48.
CSSM_RETURN CSSM_WrapKey(CSSM_CC_HANDLE handle, const CSSM_KEY* key, CSSM_KEY* wrappedKey) {
    Context* context = ContextOf(handle, ContextKind::kCipher);
    // The offsets of 8 below and the 8-byte fixed IV fit only a cipher with 8-byte blocks.
    if (!context || context->algorithm != CSSM_ALGID_3DES_3KEY_EDE) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    if (!HasKey(key) || !wrappedKey) return CSSMERR_CSP_INVALID_POINTER;
    const EVP_CIPHER* cipher = CipherFor(*context);
    if (!cipher || context->iv.bytes.size() < 8 || key->KeyData.Length > 256) return CSSMERR_CSP_INVALID_KEY;
    const UInt8* kek = context->key.bytes.data();

    SecureBytes plain;
    // The prefix goes in before the key, so if the insert reallocates, the block it frees holds
    // only zeros.
    plain.bytes.assign(kWrapPrefix, 0);
    plain.bytes.insert(plain.bytes.end(), key->KeyData.Data, key->KeyData.Data + key->KeyData.Length);
    // First pass under the context's IV; that IV goes in front of the result.
    SecureBytes inner;
    // Room for the IV, the plain bytes and up to 8 bytes of padding.
    inner.bytes.resize(8 + plain.bytes.size() + 8);
    std::memcpy(inner.bytes.data(), context->iv.bytes.data(), 8);
    std::size_t n = 0;
    if (!RunCipher(cipher, kek, context->iv.bytes.data(), true, true, plain.bytes.data(), plain.bytes.size(),
                   inner.bytes.data() + 8, &n))
        return CSSMERR_CSP_INTERNAL_ERROR;
    // Cut to the real length before reversing; otherwise the unused bytes at the end would land in
    // front.
    inner.bytes.resize(8 + n);
    std::reverse(inner.bytes.begin(), inner.bytes.end());
    // Second pass under the fixed IV.
    std::vector<UInt8> outer(inner.bytes.size() + 8);
    if (!RunCipher(cipher, kek, kWrapIV, true, true, inner.bytes.data(), inner.bytes.size(), outer.data(), &n))
        return CSSMERR_CSP_INTERNAL_ERROR;
    // Algorithm and usage are those of the key inside, but the recorded size is that of the
    // wrapped bytes: 384 bits for a wrapped 24-byte key. The caller must keep the real size, since
    // CSSM_UnwrapKey asks for it.
    return GiveKey(wrappedKey, outer.data(), n, key->KeyHeader.AlgorithmId, key->KeyHeader.KeyUsage);
}

// Undoes CSSM_WrapKey in reverse order. The context supplies only the triple-DES key; its own IV
// is not used, because the first pass's IV travels inside the wrapped data.
CSSM_RETURN CSSM_UnwrapKey(CSSM_CC_HANDLE handle, const CSSM_KEY* wrappedKey, CSSM_ALGORITHMS algorithm,
                           UInt32 keySizeInBits, CSSM_KEYUSE usage, CSSM_KEY* unwrappedKey) {
    Context* context = ContextOf(handle, ContextKind::kCipher);
    if (!context || context->algorithm != CSSM_ALGID_3DES_3KEY_EDE) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    if (!HasKey(wrappedKey) || !unwrappedKey) return CSSMERR_CSP_INVALID_POINTER;
    const EVP_CIPHER* cipher = CipherFor(*context);
    const std::size_t length = wrappedKey->KeyData.Length;
    // A one-byte key wraps to 24 bytes, the shortest possible: 5 padded to 8, 16 with the IV, then
    // 24. The longest CSSM_WrapKey accepts, 256 bytes, becomes 280, within the upper limit.
    if (!cipher || length % 8 || length < 24 || length > 512) return CSSMERR_CSP_INVALID_KEY;
    const UInt8* kek = context->key.bytes.data();

    SecureBytes inner;
    inner.bytes.resize(length);
    std::size_t n = 0;
    // A wrong key normally shows up here as bad padding. At least 16 bytes must remain: the IV and
    // one block.
    if (!RunCipher(cipher, kek, kWrapIV, true, false, wrappedKey->KeyData.Data, length, inner.bytes.data(), &n) ||
        n < 16)
        return CSSMERR_CSP_INVALID_KEY;
    inner.bytes.resize(n);
    // Puts the IV back in the first 8 bytes, with the first pass's output after it.
    std::reverse(inner.bytes.begin(), inner.bytes.end());
    SecureBytes plain;
    plain.bytes.resize(n);
    std::size_t m = 0;
    // The length must fit the size the caller expects: for 192 bits, 4 + 24 = 28 bytes. A key of
    // another size is refused even when its padding is right.
    if (!RunCipher(cipher, kek, inner.bytes.data(), true, false, inner.bytes.data() + 8, n - 8, plain.bytes.data(),
                   &m) ||
        m != kWrapPrefix + keySizeInBits / 8)
        return CSSMERR_CSP_INVALID_KEY;
    return GiveKey(unwrappedKey, plain.bytes.data() + kWrapPrefix, m - kWrapPrefix, algorithm, usage);
}

CSSM_RETURN CSSM_EncryptData(CSSM_CC_HANDLE handle, const CSSM_DATA* in, CSSM_DATA* out, std::size_t* done) {
    return Crypt(handle, in, out, done, true);
}

CSSM_RETURN CSSM_DecryptData(CSSM_CC_HANDLE handle, const CSSM_DATA* in, CSSM_DATA* out, std::size_t* done) {
    return Crypt(handle, in, out, done, false);
}

// mac->Length is set from the result and not read first, so the buffer must hold the whole SHA-1
// output.
CSSM_RETURN CSSM_GenerateMac(CSSM_CC_HANDLE handle, const CSSM_DATA* data, CSSM_DATA* mac) {
    Context* context = ContextOf(handle, ContextKind::kMac);
    if (!context) return CSSMERR_CSP_INVALID_CONTEXT_HANDLE;
    if (!data || (!data->Data && data->Length) || !mac || !mac->Data) return CSSMERR_CSP_INVALID_POINTER;
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), context->key.bytes.data(), int(context->key.bytes.size()), data->Data, data->Length,
              mac->Data, &length))
        return CSSMERR_CSP_INTERNAL_ERROR;
    mac->Length = length;
    return CSSM_OK;
}

// Computes the MAC afresh and compares; handle and data are checked by CSSM_GenerateMac.
CSSM_RETURN CSSM_VerifyMac(CSSM_CC_HANDLE handle, const CSSM_DATA* data, const CSSM_DATA* mac) {
    if (!mac || !mac->Data) return CSSMERR_CSP_INVALID_POINTER;
    UInt8 computed[EVP_MAX_MD_SIZE];
    CSSM_DATA ours{sizeof computed, computed};
    if (CSSM_RETURN err = CSSM_GenerateMac(handle, data, &ours)) return err;
    // Lengths are compared first, so the comparison reads no further than mac->Length, and a
    // shortened MAC fails. CRYPTO_memcmp takes the same time wherever the bytes differ.
    bool same = ours.Length == mac->Length && CRYPTO_memcmp(computed, mac->Data, ours.Length) == 0;
    // On a mismatch this buffer holds the correct MAC for the caller's data, so it is wiped before
    // returning.
    OPENSSL_cleanse(computed, sizeof computed);
    return same ? CSSM_OK : CSSMERR_CSP_VERIFY_FAILED;
}

CSSM_RETURN CSSM_FreeKey(CSSM_CSP_HANDLE, CSSM_KEY* key) {
    if (!key) return CSSMERR_CSP_INVALID_POINTER;
    // The buffer must come from malloc, as GiveKey's does. The key is reset afterwards, so freeing
    // the same key object twice does nothing the second time.
    if (key->KeyData.Data) {
        OPENSSL_cleanse(key->KeyData.Data, key->KeyData.Length);
        std::free(key->KeyData.Data);
    }
    *key = CSSM_KEY();
    return CSSM_OK;
}
