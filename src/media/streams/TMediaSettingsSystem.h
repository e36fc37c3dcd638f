// The preset of one disc kind: its video, audio and multiplex records.
#pragma once

#include "src/media/streams/TMediaSettingsAudio.h"
#include "src/media/streams/TMediaSettingsMux.h"
#include "src/media/streams/TMediaSettingsVideo.h"

class TMediaSettingsSystem : public TMediaSettings {
public:
    TMediaSettingsSystem();
    TMediaSettingsSystem(const TMediaSettingsSystem&) = default;
    TMediaSettingsSystem& operator=(const TMediaSettingsSystem& other);
    virtual ~TMediaSettingsSystem() = default;

    // A Video CD preset follows the speed factor of its video source; the
    // others adapt their video and audio to the sources.
    virtual void UpdateAllFromFileInfo(CMediaSettingsSource* videoSource, CMediaSettingsSource* audioSource,
                                       MediaSettingsSystemType system, bool keepFieldOrder);

    SInt32 systemType;
    TMediaSettingsVideo video;
    TMediaSettingsAudio audio;
    TMediaSettingsMux mux;
};
