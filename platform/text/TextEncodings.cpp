#include "text/TextEncodings.h"

TextEncoding CreateTextEncoding(TextEncodingBase encodingBase, TextEncodingVariant encodingVariant,
                                TextEncodingFormat encodingFormat) {
    return (encodingBase & 0xFFFF) | ((encodingVariant & 0x3FF) << 16) | ((encodingFormat & 0x3F) << 26);
}

TextEncodingBase GetTextEncodingBase(TextEncoding encoding) {
    return encoding & 0xFFFF;
}

TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding) {
    return (encoding >> 16) & 0x3FF;
}

TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding) {
    return (encoding >> 26) & 0x3F;
}

TextEncoding GetApplicationTextEncoding() {
    return kTextEncodingMacRoman;
}
