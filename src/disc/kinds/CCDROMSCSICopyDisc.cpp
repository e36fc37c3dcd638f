/*
 * Reads a device through CDataRawDisk content inside a CCDROMTrack; GetDriver later asks that same
 * content for its source drive.
 */
#include "src/disc/kinds/CCDROMSCSICopyDisc.h"

#include "src/contents/raw/CDataRawDisk.h"
#include "src/disc/tracks/CCDROMTrack.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/kinds/UDataDiscText.h"

CCDROMSCSICopyDisc::CCDROMSCSICopyDisc() : CDisc(1, 11, true) {}

CCDROMSCSICopyDisc::~CCDROMSCSICopyDisc() = default;

CTrack* CCDROMSCSICopyDisc::CreateNewDataTrack() { return new CCDROMTrack(new CDataRawDisk); }

void CCDROMSCSICopyDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, CTrack::kCDROM, UDataDiscText::kNoDataItem, UDataDiscText::kCopyTitleItem, title,
                            text);
}

OSType CCDROMSCSICopyDisc::GetImageFileType() { return 'GImg'; }

TDriver CCDROMSCSICopyDisc::GetDriver() {
    // Equal counts mean there is no data track; an empty disc (0 and 0) also stops here, before
    // NthTrack(1) is asked for.
    if (GetNumAudioTracks() >= GetNumTracks()) return TDriver();
    auto* content = dynamic_cast<CDataRawDisk*>(NthTrack(1)->GetTrackData());
    return content ? content->GetDriver() : TDriver();
}
