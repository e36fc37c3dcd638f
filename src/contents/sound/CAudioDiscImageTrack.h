// A track of an audio disc image: a region of the image's sound, which can
// also hand the recorder the track's index-0 part from the image.
#pragma once

#include "src/contents/sound/CDataSound.h"

class CAudioDiscImageTrack : public CDataSound {
public:
    CAudioDiscImageTrack();
    ~CAudioDiscImageTrack() override;

    long GetNumSectors() override;
    Boolean HasPregapData() override { return fAllowPregap && fIndex0Length > 0; }
    void SetAllowPregapData(unsigned char allow) override { fAllowPregap = allow != 0; }

    virtual void SetIndex0Length(long sectors) { fIndex0Length = SInt32(sectors); }
    long GetIndex0Length() const { return fIndex0Length; }

private:
    SInt32 fIndex0Length = 0;
    bool fAllowPregap = true;
};
