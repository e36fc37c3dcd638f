#include "src/disc/CCDROMDisc.h"

#include "base/MacErrors.h"
#include "src/disc/CTrack.h"
#include "src/disc/UDataDiscText.h"
#include "src/foundation/core/LException.h"

// The image content is not part of this program yet: no image can be opened
// into the disc.

CCDROMDisc::CCDROMDisc() : CDisc(1, 4, true) {}

CCDROMDisc::~CCDROMDisc() = default;

bool CCDROMDisc::IsXA() { return UDataDiscText::FirstTrackIsXA(*this); }

short CCDROMDisc::GetTocType() { return IsXA() ? 3 : 1; }

OSErr CCDROMDisc::ChooseData(const TFSSpec*, void*) { LException::Throw(paramErr); }

CTrack* CCDROMDisc::CreateNewDataTrack() { LException::Throw(paramErr); }

Boolean CCDROMDisc::CanVerify() {
    if (GetNumTracks() < 1 || NthTrack(1)->GetTrackType() == CTrack::kCDDA) return true;
    return NthTrack(1)->GetSectorSize() != 2352;
}

void CCDROMDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, CTrack::kCDROM, UDataDiscText::kNoDataItem, UDataDiscText::kCDROMTitleItem, title,
                            text);
}

OSType CCDROMDisc::GetImageFileType() { return 'GImg'; }
