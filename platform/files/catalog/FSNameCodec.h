// Names between the forms the File Manager speaks and the bytes of POSIX.
//
// A POSIX name is any string of bytes; as UTF-16 it is its UTF-8 decoding,
// and every byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC80..U+DCFF, so that decoding and encoding give back the same bytes.
// FSSpec names are Mac Roman and at most 31 bytes; a name that does not fit,
// or whose Mac Roman form spells another name (a decomposed name, which Mac
// Roman composes), gets a short form "prefix#ID.ext" with the node id in
// hexadecimal.
#pragma once

#include "base/MacTypes.h"

#include <string>

struct HFSUniStr255;

class FSNameCodec {
public:
    static std::u16string Decode(const std::string& posixName);
    // False for a lone surrogate outside U+DC80..U+DCFF.
    static bool Encode(const UniChar* units, size_t count, std::string& posixName);

    static void ToHFSUniStr255(const std::string& posixName, HFSUniStr255& out);

    // noErr for a name that can be made in a folder; bdNamErr for an empty
    // name, ".", "..", a "/" or a NUL, or more than 255 bytes.
    static OSErr CheckNewName(const std::string& posixName);

    // The FSSpec name of an item.
    static void ToShortName(const std::string& posixName, UInt32 nodeID, unsigned char* str63);
    // The POSIX name that a Mac Roman FSSpec name spells.
    static std::string FromMacRoman(const unsigned char* pascalName);
    // The node id of a short form, or 0 when the name is not one.
    static UInt32 ShortNameNodeID(const unsigned char* pascalName);

    static constexpr size_t kMaxShortName = 31;
};
