// The resources of an audio disc image: a sound file's sample format, region
// and marker lists, and the program's own per-track and disc records.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/foundation/files/TFSSpec.h"

class CDisc;
class CSd2RegionDataArray;

// Writes 'ddRL', 'sdML', 'KAit', 'KAid' and 'KAat' for the disc into the
// current resource file. The pause before track 1 is not in the image.
void WriteImageFileResources(CDisc* disc);

// Sample size, rate and channel count from 'STR ' 1000, 1001 and 1002 of the
// resource chain (or the current file only); each output only when asked. A
// missing resource throws when throwFail is set; a size or count that no
// short holds, or a rate that is not a finite number, throws -50.
void ReadSd2CoreResources(short* channels, short* sampleSize, double* sampleRate, unsigned char throwFail,
                          unsigned char currentFileOnly);
// The same from the file's resource fork; on any failure all three are 0
// and the failure is thrown.
void ReadSd2CoreResourcesFSSpec(const TFSSpec& file, short* channels, short* sampleSize, double* sampleRate);

// Sorts the regions by start.
void SortRegions(CSd2RegionDataArray& regions);

// Shows item `item` of string list `list` and throws 1 (already reported).
[[noreturn]] void ReportIFErrAndThrow(short list, short item, const TCFString& name);
