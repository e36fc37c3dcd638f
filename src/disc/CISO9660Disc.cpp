/*
 * Describes a data disc whose kind follows from its first track: when that track is XA the TOC
 * type is 3 and a session can be written; otherwise the type is 1 and only an audio disc can be
 * written as a session.
 */
#include "src/disc/CISO9660Disc.h"

#include "base/MacErrors.h"
#include "src/disc/CTrack.h"
#include "src/disc/UDataDiscText.h"
#include "src/foundation/core/LException.h"

CISO9660Disc::CISO9660Disc() : CDisc(1, 2, true) {}

CISO9660Disc::~CISO9660Disc() = default;

bool CISO9660Disc::IsXA() { return UDataDiscText::FirstTrackIsXA(*this); }

short CISO9660Disc::GetTocType() { return IsXA() ? 3 : 1; }

// The ISO 9660 image content is not part of this program yet.
CTrack* CISO9660Disc::CreateNewDataTrack() { LException::Throw(paramErr); }

// A Mode 1 data track followed by audio closes the disc.
Boolean CISO9660Disc::CanWriteSession() { return IsXA() || IsAudioDisc(); }

void CISO9660Disc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, UDataDiscText::kAnyData, UDataDiscText::kNoDataItem, UDataDiscText::kISOTitleItem,
                            title, text);
}

// The base class fills all three strings; the sector mode is then appended to the text, so the
// base call must come first.
void CISO9660Disc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    CDisc::GetDataDescription(name, text, extra);
    text += UDataDiscText::Spaced(IsXA() ? UDataDiscText::kMode2Item : UDataDiscText::kMode1Item);
}

OSType CISO9660Disc::GetImageFileType() { return 'iImg'; }
