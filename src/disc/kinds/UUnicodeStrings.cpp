/*
 * Looks up and builds packed lists of UTF-16 strings. The entries have no offset table, so a
 * lookup walks from the first one, checking each length against the resource's size before using
 * it. Appending produces the same entry layout.
 */
#include "src/disc/kinds/UUnicodeStrings.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"

namespace {
constexpr ResType kUnicodeListType = 'Uni#';
constexpr long kMaxUnits = 255;
} // namespace

short GetUniCodeStringCount(short id) {
    Handle h = GetResource(kUnicodeListType, id);
    if (!h || GetHandleSize(h) < 2) return 0;
    return short(ReadBE16(*h));
}

void GetUnicodeIndString(HFSUniStr255& out, short id, short n) {
    // Cleared first so that each early return below gives an empty string.
    out.length = 0;
    Handle h = GetResource(kUnicodeListType, id);
    if (!h || GetHandleSize(h) < 2) return;
    long size = GetHandleSize(h);
    auto* bytes = reinterpret_cast<const UInt8*>(*h);
    short count = short(ReadBE16(bytes));
    if (n < 1 || n > count) return;
    long offset = 2;
    // Needs no end test: n is at most count, so the walk ends by returning entry n or by throwing.
    for (short entry = 1;; ++entry) {
        if (offset + 2 > size) LException::Throw(paramErr);
        long units = ReadBE16(bytes + offset);
        // Skipped entries are checked too. Three units at offset 2 need a size of at least 2 + 2 +
        // 6 = 10.
        if (units > kMaxUnits || offset + 2 + 2 * units > size) LException::Throw(paramErr);
        if (entry == n) {
            out.length = UInt16(units);
            for (long i = 0; i < units; ++i)
                out.unicode[i] = ReadBE16(bytes + offset + 2 + 2 * i);
            return;
        }
        offset += 2 + 2 * units;
    }
}

void AppendUnicodeString(std::vector<UInt8>& list, const HFSUniStr255& entry) {
    size_t at = list.size();
    list.resize(at + 2 + 2 * size_t(entry.length));
    WriteBE16(&list[at], entry.length);
    for (UInt16 i = 0; i < entry.length; ++i)
        WriteBE16(&list[at + 2 + 2 * i], entry.unicode[i]);
}
