/*
 * Converts Finder information field by field between big-endian bytes and host integers. Each
 * record is described by a table of field widths, and one routine walks that table in either
 * direction. The public calls choose the file or folder tables and treat the 32 bytes as two
 * records of 16. The tables and the record structures must agree, which the static assertions
 * check at selected fields.
 */
#include "files/forks/FSFinderInfo.h"

#include "base/Endian.h"
#include "files/Files.h"

#include <cstddef>
#include <cstring>

namespace {

// The widths of the fields of each record, in order; each is a big-endian
// integer on disk.
constexpr size_t kFileFields[] = {4, 4, 2, 2, 2, 2, 0};
// The widths before the closing zero must add up to 16, here eight times 2; a wrong width would
// shift every field after it.
constexpr size_t kFolderFields[] = {2, 2, 2, 2, 2, 2, 2, 2, 0};
constexpr size_t kFileExtFields[] = {2, 2, 2, 2, 2, 2, 4, 0};
constexpr size_t kFolderExtFields[] = {2, 2, 4, 2, 2, 4, 0};

// Stops at the zero width. The bytes 12 34 on disk become the integer 0x1234. memcpy is used
// because the byte arrays need not be aligned for integers.
void Swap(const size_t* widths, const UInt8* from, UInt8* to, bool toHost) {
    size_t offset = 0;
    for (const size_t* w = widths; *w; offset += *w, ++w) {
        if (*w == 4) {
            UInt32 v;
            if (toHost) {
                v = ReadBE32(from + offset);
                std::memcpy(to + offset, &v, 4);
            } else {
                std::memcpy(&v, from + offset, 4);
                WriteBE32(to + offset, v);
            }
        } else {
            UInt16 v;
            if (toHost) {
                v = ReadBE16(from + offset);
                std::memcpy(to + offset, &v, 2);
            } else {
                std::memcpy(&v, from + offset, 2);
                WriteBE16(to + offset, v);
            }
        }
    }
}

static_assert(sizeof(FileInfo) == 16 && offsetof(FileInfo, finderFlags) == 8 &&
              offsetof(FileInfo, location) == 10);
static_assert(sizeof(FolderInfo) == 16 && offsetof(FolderInfo, finderFlags) == 8);
static_assert(sizeof(ExtendedFileInfo) == 16 && offsetof(ExtendedFileInfo, putAwayFolderID) == 12);
// The widths 2, 2, 4, 2, 2, 4 put the fields at 0, 2, 4, 8, 10 and 12, so the 4-byte ones must be
// at 4 and 12.
static_assert(sizeof(ExtendedFolderInfo) == 16 && offsetof(ExtendedFolderInfo, reserved1) == 4 &&
              offsetof(ExtendedFolderInfo, putAwayFolderID) == 12);

} // namespace

void FSFinderInfo::ToHost(bool folder, const UInt8 disk[32], UInt8 finderInfo[16], UInt8 extFinderInfo[16]) {
    Swap(folder ? kFolderFields : kFileFields, disk, finderInfo, true);
    Swap(folder ? kFolderExtFields : kFileExtFields, disk + 16, extFinderInfo, true);
}

void FSFinderInfo::ToDisk(bool folder, const UInt8 finderInfo[16], const UInt8 extFinderInfo[16],
                          UInt8 disk[32]) {
    Swap(folder ? kFolderFields : kFileFields, finderInfo, disk, false);
    Swap(folder ? kFolderExtFields : kFileExtFields, extFinderInfo, disk + 16, false);
}
