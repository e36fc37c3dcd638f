// The value forms of asset records: big-endian words, strings as a count of
// UTF-16 units and the units, flags as one byte, 64-bit values as two words
// with the low word first.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CKavorStream;

class UAssetRecord {
public:
    static void WriteString(CKavorStream& stream, const TCFString& text);
    static TCFString ReadString(CKavorStream& stream);
    static void WriteFlag(CKavorStream& stream, bool flag);
    static bool ReadFlag(CKavorStream& stream);
    static void WriteInt64(CKavorStream& stream, SInt64 value);
    static SInt64 ReadInt64(CKavorStream& stream);
};
