/*
 * Holds the three part records together, copies them one by one and adapts them to the sources.
 * The record's own systemType picks the path, while the system argument is only handed on to the
 * parts.
 */
#include "src/media/streams/TMediaSettingsSystem.h"

#include "src/media/streams/TMediaSettingsVCD.h"

TMediaSettingsSystem::TMediaSettingsSystem() : TMediaSettings(mediaSettingsType_System), systemType(0) {}

TMediaSettingsSystem& TMediaSettingsSystem::operator=(const TMediaSettingsSystem& o) {
    systemType = o.systemType;
    video = o.video;
    audio = o.audio;
    mux = o.mux;
    return *this;
}

void TMediaSettingsSystem::UpdateAllFromFileInfo(CMediaSettingsSource* videoSource, CMediaSettingsSource* audioSource,
                                                 MediaSettingsSystemType system, bool keepFieldOrder) {
    if (systemType == mediaSettingsSystem_VCD) {
        // Builds the video anew, so apart from standard and quality the old values are lost. The
        // multiplex below gets the same source, which keeps both on one speed factor.
        video = TMediaSettingsVideoVCD(MediaSettingsVideoStandard(video.standard), videoSource, video.quality);
        if (audioSource) audio.UpdateFromFileInfo(audioSource, system, keepFieldOrder);
        mux = TMediaSettingsMuxVCD(videoSource);
        return;
    }
    video.UpdateFromFileInfo(videoSource, system, keepFieldOrder);
    if (audioSource) audio.UpdateFromFileInfo(audioSource, system, keepFieldOrder);
}
