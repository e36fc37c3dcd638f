#include "src/disc/kinds/CISO9660Disc.h"

#include "src/contents/iso/CDataISO9660.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/disc/kinds/UDataDiscText.h"

CISO9660Disc::CISO9660Disc() : CDisc(1, 2, true) {}

CISO9660Disc::~CISO9660Disc() = default;

bool CISO9660Disc::IsXA() { return UDataDiscText::FirstTrackIsXA(*this); }

short CISO9660Disc::GetTocType() { return IsXA() ? 3 : 1; }

// An XA track, so that the volume may switch to sectors with a subheader.
CTrack* CISO9660Disc::CreateNewDataTrack() { return new CXATrack(new CDataISO9660(false)); }

// A Mode 1 data track followed by audio closes the disc.
Boolean CISO9660Disc::CanWriteSession() { return IsXA() || IsAudioDisc(); }

void CISO9660Disc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, UDataDiscText::kAnyData, UDataDiscText::kNoDataItem, UDataDiscText::kISOTitleItem,
                            title, text);
}

void CISO9660Disc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    CDisc::GetDataDescription(name, text, extra);
    text += UDataDiscText::Spaced(IsXA() ? UDataDiscText::kMode2Item : UDataDiscText::kMode1Item);
}

OSType CISO9660Disc::GetImageFileType() { return 'iImg'; }
