// After a camcorder import, the raw DV file gets a movie in its resource fork
// (resource 'moov', a QuickTime movie atom) whose every track is cut into one
// track per sound segment, laid end to end, each sound track with the
// sampling rate of its segment. The frames stay where they are: the tracks'
// samples are byte ranges of the file's data fork.
#pragma once

#include "src/assets/dv/SVideoSegment.h"

#include <vector>

class TFSSpec;

// 0; failures are thrown: -50 for segments that do not fit the file.
int SplitDV(TFSSpec& file, std::vector<SVideoSegment>& segments);
