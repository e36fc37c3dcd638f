/*
 * Carries the state of a medium to text and back and compares two states. Serialize writes the
 * same item names that the decoding constructor looks up, so a name must change in both places;
 * otherwise the reader falls back to its default.
 */
#include "src/ui/recordersettings/CRecorderMediaInfo.h"

#include "src/recording/tRecorderInfo.h"
#include "src/ui/recordersettings/RecorderItemList.h"

using RecorderItemList::ExtractInt;

// The fallbacks repeat the member defaults in the class, so an empty list decodes to the same
// state as a default-constructed object.
CRecorderMediaInfo::CRecorderMediaInfo(const TCFString& encoded)
    : TestUnitReadyResult(SInt32(ExtractInt(encoded, "TestUnitReadyResult", 1))),
      MediaType(UInt8(ExtractInt(encoded, "MediaType", 255))),
      IsBlank(ExtractInt(encoded, "IsBlank", 0) != 0),
      IsWritable(ExtractInt(encoded, "IsWritable", 0) != 0),
      IsErasable(ExtractInt(encoded, "IsErasable", 0) != 0),
      FreeSectors(SInt32(ExtractInt(encoded, "FreeSectors", 0))) {}

CRecorderMediaInfo::CRecorderMediaInfo(const tMediaInfo& info)
    : TestUnitReadyResult(info.unitStatus), MediaType(info.mediaType), IsBlank(info.blank),
      IsWritable(info.writable), IsErasable(info.erasable), FreeSectors(SInt32(info.freeBlocks)) {}

TCFString CRecorderMediaInfo::Serialize() const {
    RecorderItemList::Writer list;
    list.Append("TestUnitReadyResult", long(TestUnitReadyResult));
    list.Append("MediaType", (unsigned long)MediaType);
    list.Append("IsBlank", long(IsBlank ? 1 : 0));
    list.Append("IsWritable", long(IsWritable ? 1 : 0));
    list.Append("IsErasable", long(IsErasable ? 1 : 0));
    list.Append("FreeSectors", long(FreeSectors));
    return list.Text();
}

bool CRecorderMediaInfo::operator==(const CRecorderMediaInfo& other) const {
    // The flags are bytes and are compared as truth values, so that 1 and another nonzero value
    // count as equal.
    return TestUnitReadyResult == other.TestUnitReadyResult && MediaType == other.MediaType &&
           bool(IsBlank) == bool(other.IsBlank) && bool(IsWritable) == bool(other.IsWritable) &&
           bool(IsErasable) == bool(other.IsErasable) && FreeSectors == other.FreeSectors;
}
