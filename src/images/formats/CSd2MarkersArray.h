// The markers of an audio disc image (track starts and index points), kept
// in order of position, written as the 'sdML' resource and read back.
#pragma once

#include "src/foundation/collections/CArray.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/formats/SDIIResources.h"

class CSd2MarkersArray : public CArray {
public:
    CSd2MarkersArray();
    // The file's markers of the types asked for with from <= position < to,
    // positions made relative to from.
    CSd2MarkersArray(const TFSSpec& file, long from, long to, unsigned char type1, unsigned char type2);

    // Replaces a marker at the same position, else inserts in order.
    void PutMarker(const SDII_MarkerInfo* marker);
    // The first marker at or after from, when it lies at or before to.
    bool GetFirstIn(SDII_MarkerInfo* marker, long from, long to);
    // Writes 'sdML' 1000 into the current resource file.
    void WriteToCurrResFile();
};

// Reads the file's 'sdML' 1000: each marker of type 1 (while type1) or 2
// (while type2) with from <= position < to becomes {position - offset, type,
// number, name}; type-1 markers are named "Numeric Marker n" when
// numberType1 is set. Counts the numbered and named markers when asked.
void AddSd2MarkersToArray(CSd2MarkersArray* array, const TFSSpec& file, long from, long to, unsigned char type1,
                          unsigned char type2, long* numberedCount, long* namedCount, long offset,
                          unsigned char numberType1);
