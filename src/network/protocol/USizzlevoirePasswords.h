// The service's challenge and answer, and the Base64 coding that every text
// and binary argument of the protocol travels in. The password never
// travels: the answer is an HMAC-MD5 of the server's challenge, written in
// the protocol's own sixteen digits ("0".."9", ":", "b".."f").
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/threads/LXSocketAddress.h"

#include <string>

class USizzlevoirePasswords {
public:
    // The key guests answer with; the same in every copy of the program.
    static const char kGuestKey[];
    static constexpr size_t kLongestScrambled = 2045;

    // The 32-character answer: HMAC-MD5 keyed with the key's UTF-8 bytes
    // over the message's, each cut to 2045 bytes.
    static std::string ScramblePassword(const std::string& key, const std::string& message);
    static SInt64 MakeRandomish();
    // Base64 of "<random.seconds@a.b.c.d>".
    static std::string MakeChallenge(const LXSocketAddress& peer);
    // The text after "AUTH ": a kind ("GUEST" or "USER"), a space and the
    // answer.
    static bool VerifyAuth(const std::string& challenge, const std::string& argument, bool guestsAllowed,
                           const std::string& password);

    static std::string EncodeBase64(const std::string& bytes);
    static std::string EncodeBase64(const void* bytes, size_t length);
    // False unless the text is valid Base64 of at least one byte.
    static bool DecodeBase64(std::string& bytes, const std::string& base64);
    // The text form: false as well when the bytes are no UTF-8.
    static bool DecodeBase64(TCFString& text, const std::string& base64);
};
