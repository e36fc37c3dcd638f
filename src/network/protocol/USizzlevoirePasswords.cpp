/*
 * Computes and checks the keyed answer to a login challenge, and turns bytes into Base64 and back.
 * MakeChallenge joins random digits, the time and the peer's address into one coded text.
 * VerifyAuth runs ScramblePassword over the challenge it is given, with the guest key or the
 * password, and compares the outcome with the peer's answer. Both ends must therefore feed in the
 * same challenge string, byte for byte.
 */
#include "src/network/protocol/USizzlevoirePasswords.h"

#include "src/network/protocol/USizzlevoireText.h"

#include <md5.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace {

constexpr size_t kBlock = 64;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The protocol's digits: ":" stands for ten and "a" is never used.
constexpr char kDigits[] = "0123456789:bcdef";
constexpr UInt32 kRandMask = 0x5A3C96E1;
constexpr UInt32 kToolboxMask = 0xC3A5F00F;

// Hashes the two strings as one run of bytes with no separator, which lets HMAC put a pad in front
// of a message without copying it. An empty second string gives the digest of the first alone.
std::array<UInt8, MD5_DIGEST_LENGTH> Digest(const std::string& first, const std::string& second) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const UInt8*>(first.data()), first.size());
    MD5Update(&context, reinterpret_cast<const UInt8*>(second.data()), second.size());
    std::array<UInt8, MD5_DIGEST_LENGTH> digest;
    MD5Final(digest.data(), &context);
    return digest;
}

// The test for '\0' is needed because strchr also finds the terminator and would yield 64, one
// more than six bits hold.
int Sextet(char c) {
    const char* at = std::strchr(kAlphabet, c);
    return c != '\0' && at ? int(at - kAlphabet) : -1;
}

} // namespace

const char USizzlevoirePasswords::kGuestKey[] = "KAVOR";

std::string USizzlevoirePasswords::ScramblePassword(const std::string& keyText, const std::string& messageText) {
    // The cut comes before any hashing, so a key of 3000 bytes counts as its first 2045. A peer
    // that cuts elsewhere gets another answer.
    std::string key = keyText.substr(0, kLongestScrambled);
    std::string message = messageText.substr(0, kLongestScrambled);
    // HMAC wants a key of exactly one block. A longer one is replaced by its 16-byte digest; one
    // of 64 bytes is used as it stands.
    if (key.size() > kBlock) {
        auto hashed = Digest(key, std::string());
        key.assign(reinterpret_cast<const char*>(hashed.data()), hashed.size());
    }
    // Zero fill up to the block size; the pad loop reads all 64 bytes whatever the key's length
    // was.
    key.resize(kBlock, '\0');
    std::string inner(kBlock, '\0'), outer(kBlock, '\0');
    for (size_t i = 0; i < kBlock; ++i) {
        inner[i] = char(key[i] ^ 0x36);
        outer[i] = char(key[i] ^ 0x5C);
    }
    auto first = Digest(inner, message);
    // The outer pass takes the inner digest as 16 raw bytes, not as written digits.
    auto mac = Digest(outer, std::string(reinterpret_cast<const char*>(first.data()), first.size()));
    std::string answer;
    // High half first: the byte 0x3A becomes "3:", and 16 bytes make 32 characters.
    for (UInt8 byte : mac) {
        answer += kDigits[byte >> 4];
        answer += kDigits[byte & 0x0F];
    }
    return answer;
}

SInt64 USizzlevoirePasswords::MakeRandomish() {
    static std::random_device device;
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    std::string fed = std::to_string(UInt32(std::rand()) ^ kRandMask) +
                      std::to_string(UInt32(device()) ^ kToolboxMask) + std::to_string(SInt64(micros)) +
                      std::to_string(UInt64(device()) << 32 | device());
    auto digest = Digest(fed, std::string());
    // Four big-endian words of 32 bits, held in 64 so that the shifts below have room.
    UInt64 words[4];
    for (int i = 0; i < 4; ++i)
        words[i] = UInt64(digest[4 * i]) << 24 | UInt64(digest[4 * i + 1]) << 16 | UInt64(digest[4 * i + 2]) << 8 |
                   digest[4 * i + 3];
    UInt64 folded = (words[0] << 32 | words[1]) * 0x9E3779B97F4A7C15ULL + words[2];
    folded ^= words[3] << 17 | words[2] << 47;
    // The top bit may be set, so the number can be negative and the challenge can start with "<-".
    return SInt64(folded);
}

std::string USizzlevoirePasswords::MakeChallenge(const LXSocketAddress& peer) {
    // The address is written from its high byte down: 0x7F000001 gives 127.0.0.1.
    UInt32 address = peer.Address();
    std::string text = "<" + std::to_string(MakeRandomish()) + "." + std::to_string(SInt64(std::time(nullptr))) +
                       "@" + std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
                       std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) + ">";
    return EncodeBase64(text);
}

bool USizzlevoirePasswords::VerifyAuth(const std::string& challenge, const std::string& argument,
                                       bool guestsAllowed, const std::string& password) {
    size_t space = argument.find(' ');
    // Both the kind and the answer must be non-empty: " x" and "USER " fail here.
    if (space == std::string::npos || space == 0 || space + 1 >= argument.size()) return false;
    std::string kind = argument.substr(0, space), answer = argument.substr(space + 1);
    if (guestsAllowed && kind == "GUEST" && answer == ScramblePassword(kGuestKey, challenge)) return true;
    // An empty password lets no USER answer pass, even one correctly computed from an empty key.
    return !password.empty() && kind == "USER" && answer == ScramblePassword(password, challenge);
}

std::string USizzlevoirePasswords::EncodeBase64(const std::string& bytes) {
    return EncodeBase64(bytes.data(), bytes.size());
}

std::string USizzlevoirePasswords::EncodeBase64(const void* data, size_t length) {
    const auto* bytes = static_cast<const UInt8*>(data);
    std::string out;
    // Each group of three bytes, whole or begun, takes four characters: 4 bytes need 8.
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        // Absent bytes of the last group count as zero and their characters become "=". The single
        // byte 0x41 gives the group 0x410000, the sextets 16 and 16, and so "QQ==".
        UInt32 group = UInt32(bytes[i]) << 16;
        if (i + 1 < length) group |= UInt32(bytes[i + 1]) << 8;
        if (i + 2 < length) group |= bytes[i + 2];
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += i + 1 < length ? kAlphabet[(group >> 6) & 63] : '=';
        out += i + 2 < length ? kAlphabet[group & 63] : '=';
    }
    return out;
}

bool USizzlevoirePasswords::DecodeBase64(std::string& bytes, const std::string& base64) {
    std::string out;
    out.reserve(base64.size() / 4 * 3 + 3);
    UInt32 group = 0;
    int filled = 0;
    size_t padding = 0;
    for (char c : base64) {
        if (c == '=') {
            ++padding;
            continue;
        }
        // Padding may stand only at the end; a character after "=" makes the text invalid.
        if (padding > 0) return false;
        int value = Sextet(c);
        if (value < 0) return false;
        group = group << 6 | UInt32(value);
        if (++filled == 4) {
            out += char(group >> 16);
            out += char(group >> 8);
            out += char(group);
            group = 0;
            filled = 0;
        }
    }
    // One left-over character carries six bits, too few for a byte. Padding is limited to two but
    // not required: "QQ" decodes like "QQ==".
    if (filled == 1 || padding > 2) return false;
    // Two sextets hold 12 bits, of which the low 4 are filler: "QQ" gives 1040, and 1040 >> 4 is
    // 0x41.
    if (filled == 2) out += char(group >> 4);
    if (filled == 3) {
        out += char(group >> 10);
        out += char(group >> 2);
    }
    if (out.empty()) return false;
    // The caller's string is written only here, so a refused text leaves it untouched.
    bytes = std::move(out);
    return true;
}

bool USizzlevoirePasswords::DecodeBase64(TCFString& text, const std::string& base64) {
    std::string bytes;
    // A zero byte is valid UTF-8 but would end the C string below early, so it is refused
    // separately.
    if (!DecodeBase64(bytes, base64) || !USizzlevoireText::IsValidUTF8(bytes) ||
        bytes.find('\0') != std::string::npos)
        return false;
    text = TCFString(bytes.c_str(), kCFStringEncodingUTF8);
    return true;
}
