// The suite's convert event: a movie or MPEG file converted into the stream
// of a Video CD, Super Video CD, DVD or DV file.
#pragma once

#include "appleevents/AEDataModel.h"

class CAppleEvent;

class UConvertEvent {
public:
    static void Handle(CAppleEvent* event, AEDesc* result);
};
