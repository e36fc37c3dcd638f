#include "src/disc/CHFSDisc.h"

#include "base/MacErrors.h"
#include "src/disc/CTrack.h"
#include "src/disc/UDataDiscText.h"
#include "src/foundation/core/LException.h"

CHFSDisc::CHFSDisc() : CDisc(1, 1, true) {}

CHFSDisc::~CHFSDisc() = default;

// The HFS volume content is not part of this program yet: there is no
// track to make.
CTrack* CHFSDisc::CreateNewDataTrack() { LException::Throw(paramErr); }

void CHFSDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, CTrack::kCDROM, UDataDiscText::kNoDataItem, UDataDiscText::kHFSTitleItem, title,
                            text);
}

OSType CHFSDisc::GetImageFileType() { return 'hImg'; }
