/*
 * Parses command-line words into typed Apple-event descriptors. ParseParameter cuts a word into
 * key, prefix and value, checks the key with ParseCode and leaves the value to MakeValue, which
 * can also be called alone. On success the caller owns the descriptor in value and must dispose of
 * it.
 */
#include "KavorctlValue.h"

#include "appleevents/MessageFileURL.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

bool KavorctlValue::ParseCode(const std::string& text, FourCharCode& code) {
    if (text.empty() || text.size() > 4) return false;
    // Shifts in four characters, with spaces after the end of the text, so "no" becomes
    // 0x6E6F2020. Characters outside printable ASCII are refused, and code is then left partly
    // filled.
    code = 0;
    for (size_t i = 0; i < 4; ++i) {
        unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (c < 0x20 || c > 0x7E) return false;
        code = (code << 8) | c;
    }
    return true;
}

bool KavorctlValue::ParseParameter(const std::string& word, AEKeyword& key, AEDesc* value, std::string& error) {
    size_t equals = word.find('=');
    // The colon is looked for after the equals sign, and only the first one counts, so the value
    // may hold more: in "file=furl:/a:b" the path is "/a:b".
    size_t colon = equals == std::string::npos ? equals : word.find(':', equals);
    if (colon == std::string::npos) {
        error = "a parameter is KEY=TYPE:VALUE, not '" + word + "'";
        return false;
    }
    if (!ParseCode(word.substr(0, equals), key)) {
        error = "the key '" + word.substr(0, equals) + "' is not a code of one to four characters";
        return false;
    }
    return MakeValue(word.substr(equals + 1, colon - equals - 1), word.substr(colon + 1), value, error);
}

bool KavorctlValue::MakeValue(const std::string& prefix, const std::string& text, AEDesc* value, std::string& error) {
    if (prefix == "enum" || prefix == "type") {
        FourCharCode code;
        if (!ParseCode(text, code)) return error = "'" + text + "' is not a code of one to four characters", false;
        return AECreateDesc(prefix == "enum" ? typeEnumerated : typeType, &code, sizeof code, value) == noErr;
    }
    if (prefix == "furl") {
        if (text.empty()) return error = "a furl needs a path", false;
        std::string url = MessageFileURL::FromPath(text);
        return AECreateDesc(typeFileURL, url.data(), Size(url.size()), value) == noErr;
    }
    if (prefix == "text") {
        // Handlers read text as Unicode; the manager turns UTF-8 into it.
        if (AECoercePtr(typeUTF8Text, text.data(), Size(text.size()), typeUnicodeText, value) == noErr) return true;
        // Without that coercion the UTF-8 bytes are sent under their own type.
        return AECreateDesc(typeUTF8Text, text.data(), Size(text.size()), value) == noErr;
    }
    if (prefix == "long") {
        char* end = nullptr;
        errno = 0;
        long long number = std::strtoll(text.c_str(), &end, 10);
        // The end pointer must reach the terminator, which rejects "12x"; empty text also ends
        // there and needs its own test. The 32-bit limits are checked while the number is still
        // wide, so the cast below cannot cut it.
        if (text.empty() || *end != '\0' || errno != 0 || number < INT32_MIN || number > INT32_MAX)
            return error = "'" + text + "' is not a 32-bit whole number", false;
        SInt32 n = SInt32(number);
        return AECreateDesc(typeSInt32, &n, sizeof n, value) == noErr;
    }
    if (prefix == "bool") {
        Boolean b;
        if (text == "true" || text == "yes" || text == "1") b = true;
        else if (text == "false" || text == "no" || text == "0") b = false;
        else return error = "'" + text + "' is not true or false", false;
        return AECreateDesc(typeBoolean, &b, 1, value) == noErr;
    }
    error = "unknown value type '" + prefix + "' (enum, type, furl, text, long or bool)";
    return false;
}
