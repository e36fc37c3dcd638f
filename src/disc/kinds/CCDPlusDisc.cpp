/*
 * Puts CDataCDPlus content in CXATrack data tracks and lets the user stop a write when the disc
 * holds audio tracks. The other methods supply texts and the image file type.
 */
#include "src/disc/kinds/CCDPlusDisc.h"

#include "base/MacErrors.h"
#include "src/contents/cdextra/CDataCDPlus.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/disc/kinds/UDataDiscText.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

CCDPlusDisc::CCDPlusDisc() : CDisc(3, 10, false) {}

CCDPlusDisc::~CCDPlusDisc() = default;

CTrack* CCDPlusDisc::CreateNewDataTrack() { return new CXATrack(new CDataCDPlus); }

void CCDPlusDisc::PrepareToWrite() {
    // Runs before the base class prepares anything, so an answer other than 1 leaves by exception
    // with CDisc::PrepareToWrite not yet started.
    if (GetNumAudioTracks() > 0 && UMessenger::PresentAlert(kAudioFirstAlert, 2) != 1) LException::Throw(1);
    CDisc::PrepareToWrite();
}

void CCDPlusDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, UDataDiscText::kAnyData, UDataDiscText::kNoDataItem, UDataDiscText::kCDPlusItem,
                            title, text);
}

void CCDPlusDisc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    CDisc::GetDataDescription(name, text, extra);
    text += UDataDiscText::Spaced(UDataDiscText::kCDPlusItem);
}

OSType CCDPlusDisc::GetImageFileType() { return 'DImg'; }
