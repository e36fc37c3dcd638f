// Sound Designer II files: the samples lie in the data fork from byte 0 as
// interleaved frames, the format in three text resources of the resource
// fork, markers in an 'sdML' resource and named regions in a 'ddRL'
// resource. Region 0 is the whole file.
#pragma once

#include "src/audio/soundfiles/CSoundFile.h"

class CSD2File : public CSoundFile {
public:
    CSD2File();
    ~CSD2File() override;

    void GetDescription(TCFString& name, TCFString& kind) override;
    // Markers strictly after the sound's first frame and before its last
    // second, in frames from its first frame.
    short GetMarkers(short kinds, short max, unsigned long* positions) override;
    void ParseSound() override;

protected:
    explicit CSD2File(long region);

    // Takes over a marker list (or none), releasing the one held.
    void AdoptMarkers(Handle markers);

    long fRegion = 0;
    TCFString fRegionName;

private:
    // Read from the current resource file.
    void TakeFormat();
    void TakeRegion();

    Handle fMarkers = nullptr;
};
