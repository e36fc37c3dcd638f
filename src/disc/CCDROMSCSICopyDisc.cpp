#include "src/disc/CCDROMSCSICopyDisc.h"

#include "base/MacErrors.h"
#include "src/disc/CTrack.h"
#include "src/disc/UDataDiscText.h"
#include "src/foundation/core/LException.h"

CCDROMSCSICopyDisc::CCDROMSCSICopyDisc() : CDisc(1, 11, true) {}

CCDROMSCSICopyDisc::~CCDROMSCSICopyDisc() = default;

// The raw device content is not part of this program yet.
CTrack* CCDROMSCSICopyDisc::CreateNewDataTrack() { LException::Throw(paramErr); }

void CCDROMSCSICopyDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, CTrack::kCDROM, UDataDiscText::kNoDataItem, UDataDiscText::kCopyTitleItem, title,
                            text);
}

OSType CCDROMSCSICopyDisc::GetImageFileType() { return 'GImg'; }

// Only the raw device content knows its device, and no track holds one yet.
TDriver CCDROMSCSICopyDisc::GetDriver() { return TDriver(); }
