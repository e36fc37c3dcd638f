/*
 * Builds DVD data tracks from CDataUDF content in a CCDROMTrack, and derives the disc's name,
 * texts and region code from that content instead of keeping copies. The stored disc name set by
 * the constructor serves only while the data has no name.
 */
#include "src/disc/kinds/CDVDDisc.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/CDataUDF.h"
#include "src/disc/tracks/CCDROMTrack.h"
#include "src/disc/kinds/UDataDiscText.h"

namespace {
const TCFString kDVDSuffix(" DVD");
} // namespace

CDVDDisc::CDVDDisc() : CDisc(1, 14, true) { SetDiscName(TCFString(kNameStrings, kUntitledDVDItem)); }

CDVDDisc::~CDVDDisc() = default;

CTrack* CDVDDisc::CreateNewDataTrack() { return new CCDROMTrack(new CDataUDF); }

TCFString CDVDDisc::GetName() {
    TCFString name, text;
    GetDataDescription(name, text, nullptr);
    if (name.IsEmpty()) return GetDiscName();
    long length = name.Length(), suffix = kDVDSuffix.Length();
    // The length test keeps the start from going negative. "Holiday DVD" has 11 characters, is
    // compared from 7 and returned as it is; "Holiday" gains the suffix.
    if (length >= suffix && name.Substring(length - suffix, suffix) == kDVDSuffix) return name;
    return name + kDVDSuffix;
}

void CDVDDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, UDataDiscText::kAnyData, UDataDiscText::kNoDataItem, kDVDTitleItem, title, text);
}

void CDVDDisc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    CDisc::GetDataDescription(name, text, extra);
    text += UDataDiscText::Spaced(kDVDTitleItem);
}

OSType CDVDDisc::GetImageFileType() { return 'UImg'; }

short CDVDDisc::GetRegionCode() {
    if (GetNumTracks() < 1) return 0;
    auto* content = dynamic_cast<CDataUDF*>(NthTrack(1)->GetTrackData());
    if (!content || !content->GetBuilder()) return 0;
    // Passing through UInt8 keeps a mask with its top bit set positive: 0xFF answers 255, not -1.
    return short(UInt8(content->GetBuilder()->GetRegionCode()));
}
