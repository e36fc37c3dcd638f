// Write speeds as a set: bit n-1 of a map offers n times the base speed of
// its medium kind (CD or DVD). A single stored speed of 63 stands for the
// recorder's fastest.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CRecorderMediaInfo;

// The speeds offered where the recorder tells nothing better.
constexpr UInt64 kDefaultCDSpeedMap = 0x0080808080888AABULL;  // 1 2 4 6 8 10 12 16 20 24 32 40 48 56
constexpr UInt64 kDefaultDVDSpeedMap = 0x8BULL;                // 1 2 4 8

// Whether the map offers the speed (1 to 64).
inline bool MapHasSpeed(UInt64 map, short speed) { return speed >= 1 && speed <= 64 && (map >> (speed - 1)) & 1; }
// The highest speed of the map; 1 for an empty map.
short MaxSpeed(UInt64 map);
short CountSpeedsInMap(UInt64 map);
// The speed's position in the map's list, from 1; 1 for the maximum (63).
short Speed2MenuItem(short speed, UInt64 map);
// The speed at a position of the list; 63 past its end.
short MenuItem2Speed(short position, UInt64 map);
// The speeds the current recorder offers for its medium, asked with the
// device held exclusively; 1x alone when it offers none.
UInt64 GetSpeedMapExclusiveMode();
// The medium as the settings sheet describes it.
TCFString BuildMediaInfoString(const CRecorderMediaInfo& info);
