// The last stage of a DV conversion: the planar pictures of source slot 0 and
// the PCM sound of slot 1 written as a DV stream file, each picture followed by
// the sound of its time (silence when the sound ends first).
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/media/pipeline/CMediaMuxer.h"
#include "src/media/streams/TMediaSettingsSystem.h"

class CDVExporter : public CMediaMuxer {
public:
    CDVExporter(const TFSSpec& output, const TMediaSettingsSystem& settings, SInt32 frames);
    OSStatus EncodeSelf() override;

private:
    OSStatus WriteSoundUpTo(class DVStreamWriter& writer, SInt64 frames);

    TFSSpec fOutput;
    TMediaSettingsSystem fSettings;
    SInt32 fFrames;
    SInt64 fSoundWritten = 0;
    bool fSoundEnded = false;
};
