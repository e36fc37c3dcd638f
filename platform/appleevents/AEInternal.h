// Helpers the Apple Event Manager's files share; not for callers.
#pragma once

#include "appleevents/AEDataModel.h"
#include "appleevents/AEDescStorage.h"

namespace ae_internal {

// A descriptor with a new storage of that kind; false when memory runs out.
bool MakeDesc(DescType type, AEDescStorage::Kind kind, AEDesc* result);
// Whether the descriptor's storage is of that kind.
bool HasKind(const AEDesc* desc, AEDescStorage::Kind kind);
// The item list of a list, record or event; null for plain data.
std::vector<AEDescStorage::Item>* ItemsOf(AEDesc* desc);
const std::vector<AEDescStorage::Item>* ItemsOf(const AEDesc* desc);
// The plain bytes; null for structured storage. An empty descriptor answers
// an empty buffer.
const std::vector<UInt8>* BytesOf(const AEDesc* desc);
// Copies an item's (coerced) data to a caller's buffer as AEGet...Ptr do.
OSErr CopyOut(const AEDesc& source, DescType desiredType, DescType* typeCode, void* dataPtr, Size maximumSize,
              Size* actualSize);
// Puts a copy of desc under key in a keyed item list, replacing.
OSErr PutKeyed(std::vector<AEDescStorage::Item>& items, AEKeyword key, const AEDesc* desc);
// Reads a keyed item coerced to desiredType.
OSErr GetKeyed(const std::vector<AEDescStorage::Item>& items, AEKeyword key, DescType desiredType,
               AEDesc* result);

} // namespace ae_internal

namespace ae_internal {

// The built-in coercions of plain data, by family: text, numbers, codes,
// booleans, points and rectangles (from lists too). errAECoercionFail when
// none applies.
OSErr CoerceValue(DescType fromType, const UInt8* data, Size size, DescType toType, AEDesc* result);
OSErr CoerceListToGeometry(const AEDesc* list, DescType toType, AEDesc* result);
OSErr CoerceGeometryToList(DescType fromType, const UInt8* data, Size size, AEDesc* result);
// 'furl', 'fsrf', 'fss ' and 'alis' among themselves.
bool IsFileType(DescType type);
OSErr CoerceFile(DescType fromType, const UInt8* data, Size size, DescType toType, AEDesc* result);

} // namespace ae_internal

namespace ae_internal {
// Each part of the manager forgets what was installed, for a fresh start.
void ResetCoercionHandlers();
void ResetDispatch();
void ResetObjectSupport();
} // namespace ae_internal
