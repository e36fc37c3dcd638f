/*
 * Supplies what sets a CD-i disc apart from the base disc: new data tracks are CCDITrack objects
 * around CDataCDIImage content, and UDataDiscText composes the description with CTrack::kCDI as
 * the track type.
 */
#include "src/disc/kinds/CCDIDisc.h"

#include "base/MacErrors.h"
#include "src/contents/vcd/CDataCDIImage.h"
#include "src/disc/tracks/CCDITrack.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/kinds/UDataDiscText.h"
#include "src/foundation/core/LException.h"

CCDIDisc::CCDIDisc() : CDisc(4, 7, false) {}

CCDIDisc::~CCDIDisc() = default;

CTrack* CCDIDisc::CreateNewDataTrack() { return new CCDITrack(new CDataCDIImage); }

void CCDIDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, CTrack::kCDI, UDataDiscText::kNoCDIDataItem, UDataDiscText::kCDITitleItem, title,
                            text);
}

OSType CCDIDisc::GetImageFileType() { return 'CdIm'; }
