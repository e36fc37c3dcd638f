// The audio CD: CD-DA tracks made from sound files and audio disc images.
// Its name is its CD-Text, performer and title joined by a separator, and a
// name set by the user is split back into the two.
#pragma once

#include "src/disc/CDisc.h"

class CAudioDisc : public CDisc {
public:
    static constexpr short kDiscType = 6;
    // Plain audio CD, and the enhanced and mixed-mode variants.
    enum : long { kAudioSubtype = 6, kEnhancedSubtype = 8, kMixedModeSubtype = 9 };

    CAudioDisc();
    ~CAudioDisc() override;

    long GetDiscSubtype() override { return fSubtype; }
    void SetDiscSubtype(long subtype) override;
    // Appends the file as audio; without a file nothing happens.
    OSErr ChooseData(const TFSSpec* spec, void* data) override;
    // An audio CD has no data track of its own: -50.
    CTrack* CreateNewDataTrack() override;
    Boolean RequiresBlankMedia() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    void GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) override;
    OSType GetImageFileType() override { return 'Sd2f'; }
    void SetDiscName(const TCFString& name) override;
    TCFString GetDiscName() override;

    virtual Boolean IsMixedMode() { return fSubtype == kMixedModeSubtype; }
    virtual Boolean IsEnhanced() { return fSubtype == kEnhancedSubtype; }

    // " - ", between performer and title.
    static const TCFString& ArtistTitleSeparator();

private:
    void SplitName(const TCFString& name);
    TCFString TrackCountText(long count);

    long fSubtype = kAudioSubtype;
};
