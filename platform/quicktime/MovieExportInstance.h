// What an opened component holds: its description and, for the sound
// exporter, the sample format it is told to write.
#pragma once

#include "quicktime/Components.h"

#include <memory>

struct ComponentInstanceRecord {
    explicit ComponentInstanceRecord(const ComponentDescription& d) : description(d) {}

    ComponentDescription description;
    OSType dataFormat = 'twos';
    SInt16 channels = 2;
    SInt16 sampleSize = 16;
    UInt32 sampleRate = 44100;
    // What the exporter keeps between calls (the sound exporter's reader).
    std::shared_ptr<void> state;
};
