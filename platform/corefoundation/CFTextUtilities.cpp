// GetTextAndEncodingFromCFString, declared with the text encodings: it lives
// here because it takes a CFString.
#include "base/MacErrors.h"
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFString.h"
#include "text/TextEncodings.h"

#include <cstring>

OSStatus GetTextAndEncodingFromCFString(CFStringRef inString, BytePtr outText, ByteCount inTextMaxLength,
                                        ByteCount* outTextLength, TextEncoding* outEncoding) {
    if (inString == nullptr || outTextLength == nullptr || outEncoding == nullptr)
        return paramErr;
    const std::u16string& chars = CFStringChars(inString);
    std::string roman;
    if (UTF16ToMacRoman(reinterpret_cast<const UniChar*>(chars.data()), chars.size(), roman)) {
        *outEncoding = kTextEncodingMacRoman;
        *outTextLength = roman.size();
        if (roman.size() > inTextMaxLength || (outText == nullptr && !roman.empty()))
            return kTECOutputBufferFullStatus;
        if (!roman.empty())
            std::memcpy(outText, roman.data(), roman.size());
        return noErr;
    }
    *outEncoding = CreateTextEncoding(kTextEncodingUnicodeDefault, kTextEncodingDefaultVariant, kUnicode16BitFormat);
    *outTextLength = chars.size() * sizeof(UniChar);
    if (*outTextLength > inTextMaxLength || outText == nullptr)
        return kTECOutputBufferFullStatus;
    std::memcpy(outText, chars.data(), *outTextLength);
    return noErr;
}
