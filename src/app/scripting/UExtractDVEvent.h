// The suite's extract event: movies of the video disc, by their numbers,
// written as DV files. One movie goes to the file named or, when that is a
// folder, into it under its own name; several go into a folder, each under
// its own name made unique there.
#pragma once

#include "appleevents/AEDataModel.h"

class CAppleEvent;

class UExtractDVEvent {
public:
    static constexpr AEEventID kEventID = 'XDVd';
    static constexpr AEKeyword kAssetsParam = 'Asts';
    static void Handle(CAppleEvent* event);
};
