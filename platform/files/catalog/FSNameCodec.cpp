/*
 * Converts file names between POSIX bytes, UTF-16 and the short Mac Roman names of FSSpec. Decode
 * and Encode are the two halves of a byte round trip: what ValidSequence refuses travels as a lone
 * low surrogate. ToShortName goes through Decode to Mac Roman and keeps that form only if
 * FromMacRoman, which goes through Encode, gives the same bytes back; otherwise it builds a short
 * form around the node id, which ShortNameNodeID reads out again. No state is kept between calls.
 */
#include "files/catalog/FSNameCodec.h"

#include "files/Files.h"
#include "text/TextEncodings.h"

#include <cstdio>
#include <cstring>

namespace {

// The length of the UTF-8 sequence at p (1 to 4), or 0 when it is not valid:
// overlong forms, surrogates and code points above U+10FFFF are refused.
size_t ValidSequence(const UInt8* p, size_t left, char32_t& cp) {
    UInt8 b = p[0];
    size_t n;
    char32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is refused before its missing bytes are read.
    if (left < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // min catches the overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// cp is not checked here: Encode passes no lone surrogate, and its highest pair, DBFF DFFF, gives
// U+10FFFF. U+00E9 becomes C3 A9.
void AppendUTF8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool IsHighSurrogate(UniChar u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(UniChar u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The extension kept in a short name: a final "." and at most four more
// characters, none of them a period.
std::string ShortExtension(const std::string& macRoman) {
    size_t dot = macRoman.rfind('.');
    // size() - dot counts the period too, so .html (5) is kept and .jpeg2 (6) is not. A period in
    // first place begins a name such as .profile, not an extension.
    if (dot == std::string::npos || dot == 0 || macRoman.size() - dot > 5) return std::string();
    return macRoman.substr(dot);
}

// Whether the Mac Roman name leads back to exactly this POSIX name.
bool SpellsItself(const std::string& macRoman, const std::string& posixName) {
    // Room for the length byte and 31 characters, so the caller must check the size before
    // calling.
    unsigned char pascalName[1 + FSNameCodec::kMaxShortName];
    pascalName[0] = UInt8(macRoman.size());
    std::memcpy(pascalName + 1, macRoman.data(), macRoman.size());
    return FSNameCodec::FromMacRoman(pascalName) == posixName;
}

} // namespace

std::u16string FSNameCodec::Decode(const std::string& posixName) {
    std::u16string out;
    auto* p = reinterpret_cast<const UInt8*>(posixName.data());
    size_t left = posixName.size();
    while (left > 0) {
        char32_t cp;
        size_t n = ValidSequence(p, left, cp);
        if (n == 0) {
            // Only a byte of 0x80 or more can get here, so the unit lies in DC80..DCFF: FF becomes
            // DCFF. Just this one byte is skipped, and decoding starts afresh at the next.
            out += char16_t(0xDC00 + *p);
            n = 1;
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        p += n;
        left -= n;
    }
    return out;
}

bool FSNameCodec::Encode(const UniChar* units, size_t count, std::string& posixName) {
    posixName.clear();
    for (size_t i = 0; i < count; ++i) {
        UniChar u = units[i];
        // Pairs must be tested first: D83D DC80 is U+1F480, although DC80 alone stands for the raw
        // byte 80.
        if (IsHighSurrogate(u) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
            AppendUTF8(0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00), posixName);
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            posixName += char(u - 0xDC00);
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            return false;
        } else {
            AppendUTF8(u, posixName);
        }
    }
    return true;
}

void FSNameCodec::ToHFSUniStr255(const std::string& posixName, HFSUniStr255& out) {
    std::u16string units = Decode(posixName);
    // A byte gives at most one unit, so a name of up to 255 bytes is never cut.
    size_t n = units.size() < 255 ? units.size() : 255;
    out.length = UInt16(n);
    std::memcpy(out.unicode, units.data(), n * sizeof(UniChar));
}

OSErr FSNameCodec::CheckNewName(const std::string& posixName) {
    if (posixName.empty() || posixName == "." || posixName == ".." || posixName.size() > 255) return bdNamErr;
    if (posixName.find('/') != std::string::npos || posixName.find('\0') != std::string::npos)
        return bdNamErr;
    return noErr;
}

void FSNameCodec::ToShortName(const std::string& posixName, UInt32 nodeID, unsigned char* str63) {
    std::u16string units = Decode(posixName);
    std::string macRoman;
    bool exact = UTF16ToMacRoman(reinterpret_cast<const UniChar*>(units.data()), units.size(), macRoman);
    // The Mac Roman form composes what it can, so a decomposed name can spell a
    // different item (or none) on the way back: only a name that gives back
    // the very bytes on disk is used as it is.
    if (exact && !macRoman.empty() && macRoman.size() <= kMaxShortName &&
        macRoman.find(':') == std::string::npos && SpellsItself(macRoman, posixName)) {
        str63[0] = UInt8(macRoman.size());
        std::memcpy(str63 + 1, macRoman.data(), macRoman.size());
        return;
    }
    UTF16ToMacRoman(reinterpret_cast<const UniChar*>(units.data()), units.size(), macRoman, '_');
    for (char& c : macRoman)
        if (c == ':') c = '_';
    std::string extension = ShortExtension(macRoman);
    char id[16];
    std::snprintf(id, sizeof id, "#%X", unsigned(nodeID));
    // This cannot go below zero: the extension takes at most 5 and the id at most 9 (#FFFFFFFF),
    // which leaves 17. With node id 0x1234 and .html, the prefix keeps up to 21 characters.
    size_t room = kMaxShortName - extension.size() - std::strlen(id);
    std::string prefix = macRoman.substr(0, macRoman.size() - extension.size());
    if (prefix.size() > room) prefix.resize(room);
    std::string shortName = prefix + id + extension;
    str63[0] = UInt8(shortName.size());
    std::memcpy(str63 + 1, shortName.data(), shortName.size());
}

std::string FSNameCodec::FromMacRoman(const unsigned char* pascalName) {
    std::u16string units;
    MacRomanToUTF16(pascalName + 1, pascalName[0], units);
    std::string out;
    Encode(reinterpret_cast<const UniChar*>(units.data()), units.size(), out);
    return out;
}

UInt32 FSNameCodec::ShortNameNodeID(const unsigned char* pascalName) {
    std::string name(reinterpret_cast<const char*>(pascalName + 1), pascalName[0]);
    // The last # counts, since the prefix can contain one of its own.
    size_t hash = name.rfind('#');
    if (hash == std::string::npos) return 0;
    size_t end = name.find('.', hash);
    if (end == std::string::npos) end = name.size();
    // One to eight digits may follow the #, so the id fits in 32 bits. In Long#1F.txt, end - hash
    // is 3 and the id is 0x1F, or 31.
    if (end - hash < 2 || end - hash > 9) return 0;
    UInt32 id = 0;
    for (size_t i = hash + 1; i < end; ++i) {
        char c = name[i];
        // Upper case only, as ToShortName writes the id with %X.
        int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (digit < 0) return 0;
        id = (id << 4) | UInt32(digit);
    }
    return id;
}
