/*
 * Keeps the marker list tidy through Consolidate, which sorts first because both cleaning passes
 * compare only neighbours. Duplicates go before overlaps: otherwise ranges 10-20 and 10-30 would
 * leave the first cut to the point 10-10.
 */
#include "src/assets/editors/ViwexMarkers.h"

#include <algorithm>

namespace {
// Markers no longer than these count as points in the two cleaning passes.
constexpr SInt64 kDuplicateThreshold = 0;
constexpr SInt64 kOverlapThreshold = 0;
} // namespace

void ViwexMarkers::Sort() {
    std::stable_sort(fMarkers.begin(), fMarkers.end());
}

void ViwexMarkers::RemoveDuplicates() {
    bool erased = true;
    while (erased && fMarkers.size() >= 2) {
        erased = false;
        for (size_t i = 0; i + 1 < fMarkers.size(); ++i) {
            const ViwexMarker& current = fMarkers[i];
            const ViwexMarker& next = fMarkers[i + 1];
            // A point fails the length test, so 10-10 survives beside 10-30, while 10-20 is
            // dropped.
            const bool swallowed = current.begin == next.begin && next.end >= current.end &&
                                   current.Length() > kDuplicateThreshold;
            if (current == next || swallowed) {
                fMarkers.erase(fMarkers.begin() + long(i));
                erased = true;
                // The erase invalidates both references, so the scan starts again.
                break;
            }
        }
    }
}

void ViwexMarkers::RemoveOverlaps() {
    for (size_t i = 0; i + 1 < fMarkers.size(); ++i) {
        ViwexMarker& current = fMarkers[i];
        const ViwexMarker& next = fMarkers[i + 1];
        // 0-50 followed by 30-80 becomes 0-30; a point at 30 cuts nothing.
        if (next.begin < current.end && next.Length() > kOverlapThreshold) current.end = next.begin;
    }
}

void ViwexMarkers::Consolidate() {
    Sort();
    RemoveDuplicates();
    RemoveOverlaps();
    Dump();
}

long ViwexMarkers::FindMarker(const ViwexMarker& marker) const {
    auto found = std::find(fMarkers.begin(), fMarkers.end(), marker);
    return found == fMarkers.end() ? -1 : long(found - fMarkers.begin());
}
