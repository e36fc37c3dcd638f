/*
 * Keeps markers sorted by position, at most one to a position as long as they enter through
 * PutMarker, and converts them to and from the packed 'sdML' list. Reading walks the entries of a
 * file, filters them by type and range, shifts their positions and passes them to PutMarker.
 * GetFirstIn relies on the order to stop early. Writing makes one pass to find the size and a
 * second to fill the resource, so the array must not change in between.
 */
#include "src/images/formats/CSd2MarkersArray.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/images/formats/ImageResourceFiles.h"
#include "src/images/formats/ImageResourceWriting.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr long kListHeader = 8;
// The bytes of an entry ahead of its name, ending with the 4-byte name length at offset 16.
constexpr long kMarkerFixed = 20;

void SetName(Str31 name, const void* text, size_t length) {
    length = std::min<size_t>(length, 31);
    name[0] = UInt8(length);
    std::memcpy(name + 1, text, length);
}

} // namespace

CSd2MarkersArray::CSd2MarkersArray() : CArray(sizeof(SDII_MarkerInfo), 4) {}

CSd2MarkersArray::CSd2MarkersArray(const TFSSpec& file, long from, long to, unsigned char type1,
                                   unsigned char type2)
    : CArray(sizeof(SDII_MarkerInfo), 4) {
    // Passing from as the offset makes positions relative: with from 1000, a marker at 1500 is
    // stored at 500.
    AddSd2MarkersToArray(this, file, from, to, type1, type2, nullptr, nullptr, from, false);
}

// With markers at 100 and 300, one at 200 goes in as item 2, one at 300 replaces the second, and
// one at 400 is appended.
void CSd2MarkersArray::PutMarker(const SDII_MarkerInfo* marker) {
    const long count = GetNumItems();
    for (long i = 1; i <= count; ++i) {
        SDII_MarkerInfo existing;
        GetArrayItem(&existing, i);
        if (existing.position == marker->position) {
            SetArrayItem(const_cast<SDII_MarkerInfo*>(marker), i);
            return;
        }
        if (existing.position > marker->position) {
            InsertAtIndex(const_cast<SDII_MarkerInfo*>(marker), i);
            return;
        }
    }
    Add(const_cast<SDII_MarkerInfo*>(marker));
}

bool CSd2MarkersArray::GetFirstIn(SDII_MarkerInfo* marker, long from, long to) {
    if (to < from) return false;
    for (long i = 1; i <= GetNumItems(); ++i) {
        SDII_MarkerInfo candidate;
        GetArrayItem(&candidate, i);
        if (candidate.position >= from) {
            // Later markers lie further on still, so none of them can be in range. Unlike the
            // range used for reading, this one includes to.
            if (candidate.position > to) return false;
            *marker = candidate;
            return true;
        }
    }
    return false;
}

void CSd2MarkersArray::WriteToCurrResFile() {
    const long count = GetNumItems();
    // Names are packed without padding: two markers with names of 5 and 0 characters need 8 + 25 +
    // 20 = 53 bytes.
    long size = kListHeader;
    for (long i = 1; i <= count; ++i) {
        SDII_MarkerInfo marker;
        GetArrayItem(&marker, i);
        size += kMarkerFixed + marker.name[0];
    }
    bool added = false;
    Handle list = ResourceOfSize('sdML', kSDIIResourceID, size, added);
    UInt8* b = reinterpret_cast<UInt8*>(*list);
    WriteBE16(b, 1);
    WriteBE32(b + 2, 0);
    WriteBE16(b + 6, UInt16(count));
    UInt8* at = b + kListHeader;
    for (long i = 1; i <= count; ++i) {
        SDII_MarkerInfo marker;
        GetArrayItem(&marker, i);
        // Each entry is written as type 1, so reading it back needs type1 set.
        WriteBE16(at, 1);
        WriteBE16(at + 2, 1);
        WriteBE32(at + 4, UInt32(marker.position));
        WriteBE32(at + 8, 0);
        WriteBE16(at + 12, 0x5F6E);
        // The number stored is the place in the list, from 1, not the marker's own number.
        WriteBE16(at + 14, UInt16(i));
        WriteBE32(at + 16, marker.name[0]);
        std::memcpy(at + 20, marker.name + 1, marker.name[0]);
        at += kMarkerFixed + marker.name[0];
    }
    StoreResource(list, 'sdML', kSDIIResourceID, added);
}

void AddSd2MarkersToArray(CSd2MarkersArray* array, const TFSSpec& file, long from, long to, unsigned char type1,
                          unsigned char type2, long* numberedCount, long* namedCount, long offset,
                          unsigned char numberType1) {
    long numbered = 0, named = 0;
    StImageResourceFile fork(file);
    Handle list = Get1Resource('sdML', kSDIIResourceID);
    if (list) {
        const UInt8* b = reinterpret_cast<const UInt8*>(*list);
        const long size = long(GetHandleSize(list));
        const long count = size >= kListHeader ? ReadBE16(b + 6) : 0;
        long at = kListHeader;
        // Both the stored count and the real size bound the walk, so a count that is too high ends
        // at the last entry whose fixed part fits.
        for (long i = 0; i < count && at + kMarkerFixed <= size; ++i) {
            const UInt16 type = ReadBE16(b + at);
            const SInt32 position = SInt32(ReadBE32(b + at + 4));
            const UInt32 nameLength = ReadBE32(b + at + 16);
            // The loop condition keeps this difference from being negative. In a 53-byte list the
            // entry at 8 may have up to 53 - 8 - 20 = 25 name bytes; a longer name ends the
            // reading, and markers already taken stay.
            if (nameLength > UInt32(size - at - kMarkerFixed)) break;
            const bool wanted = (type == 1 && type1) || (type == 2 && type2);
            // Leaving out to means that a marker on the border of two adjoining ranges belongs
            // only to the second.
            if (wanted && from <= position && position < to) {
                SDII_MarkerInfo marker;
                marker.position = SInt32(position - offset);
                marker.type = SInt16(type);
                marker.number = SInt16(ReadBE16(b + at + 14));
                if (type == 1 && numberType1) {
                    char text[32];
                    int n = std::snprintf(text, sizeof text, "Numeric Marker %ld", ++numbered);
                    SetName(marker.name, text, size_t(n));
                } else {
                    SetName(marker.name, b + at + kMarkerFixed, nameLength);
                    // Counts each marker that keeps its stored name, even an empty one.
                    ++named;
                }
                // Without an array the call only counts. The counts cover markers read, including
                // those that replace another at the same position.
                if (array) array->PutMarker(&marker);
            }
            // Unwanted entries are stepped over as well.
            at += kMarkerFixed + long(nameLength);
        }
        ReleaseResource(list);
    }
    if (numberedCount) *numberedCount = numbered;
    if (namedCount) *namedCount = named;
}
