// The marked ranges of a movie that the timeline shows and edits, in 90 kHz
// ticks. A marker whose begin equals its end is a point; only markers longer
// than a point take part in the cleaning after a drag, so a point is never
// removed for a range nor used to cut one.
#pragma once

#include "base/MacTypes.h"

#include <vector>

struct ViwexMarker {
    SInt64 begin = 0;
    SInt64 end = 0;

    SInt64 Length() const { return end - begin; }
    bool operator==(const ViwexMarker&) const = default;
    // Begins first, then ends.
    bool operator<(const ViwexMarker& other) const {
        return begin < other.begin || (begin == other.begin && end < other.end);
    }
};

class ViwexMarkers {
public:
    bool operator==(const ViwexMarkers& other) const { return fMarkers == other.fMarkers; }

    void AddMarker(const ViwexMarker& marker) { fMarkers.push_back(marker); }
    void SetMarker(long index, const ViwexMarker& marker) { fMarkers.at(size_t(index)) = marker; }
    const ViwexMarker& Marker(long index) const { return fMarkers.at(size_t(index)); }
    long Count() const { return long(fMarkers.size()); }

    void Sort();
    // Of equal markers, and of ranges that begin together, only the last
    // (the longest after sorting) stays.
    void RemoveDuplicates();
    // A range that runs into the next one ends where that one begins.
    void RemoveOverlaps();
    void Consolidate();
    // The first equal marker's index, or -1.
    long FindMarker(const ViwexMarker& marker) const;
    void Dump() const {}

private:
    std::vector<ViwexMarker> fMarkers;
};
