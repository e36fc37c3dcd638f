/*
 * Sets up a disc whose data track is a plain CD-ROM track over an HFS volume. Unlike its sibling
 * discs it describes itself by the kCDROM track type and keeps the base class's table of contents.
 */
#include "src/disc/kinds/CHFSDisc.h"

#include "src/contents/hfs/CDataHFSVolume.h"
#include "src/disc/tracks/CCDROMTrack.h"
#include "base/MacErrors.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/kinds/UDataDiscText.h"
#include "src/foundation/core/LException.h"

CHFSDisc::CHFSDisc() : CDisc(1, 1, true) {}

CHFSDisc::~CHFSDisc() = default;

CTrack* CHFSDisc::CreateNewDataTrack() { return new CCDROMTrack(new CDataHFSVolume); }

void CHFSDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, CTrack::kCDROM, UDataDiscText::kNoDataItem, UDataDiscText::kHFSTitleItem, title,
                            text);
}

OSType CHFSDisc::GetImageFileType() { return 'hImg'; }
