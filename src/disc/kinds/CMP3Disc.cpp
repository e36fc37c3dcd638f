/*
 * Puts a files-and-folders content of the MP3 kind on a plain CD-ROM track, so there is no switch
 * to XA sectors and no mode in the description. The same text item serves as the title and as the
 * ending of the data description.
 */
#include "src/disc/kinds/CMP3Disc.h"

#include "src/contents/CDataFilesNFolders.h"
#include "src/disc/tracks/CCDROMTrack.h"
#include "src/disc/kinds/UDataDiscText.h"

CMP3Disc::CMP3Disc() : CDisc(1, 16, true) {}

CMP3Disc::~CMP3Disc() = default;

CTrack* CMP3Disc::CreateNewDataTrack() {
    return new CCDROMTrack(new CDataFilesNFolders(CDataFilesNFolders::kMP3));
}

void CMP3Disc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, UDataDiscText::kAnyData, UDataDiscText::kNoDataItem, kMP3TitleItem, title, text);
}

void CMP3Disc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    CDisc::GetDataDescription(name, text, extra);
    text += UDataDiscText::Spaced(kMP3TitleItem);
}

OSType CMP3Disc::GetImageFileType() { return 'M3Im'; }
