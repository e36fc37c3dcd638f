/*
 * Ties a disc to a files-and-folders volume in its first track, which decides most of what the
 * disc reports: table of contents, subtype, image type and the mode named in the description.
 * FirstContent is the way in, and its callers accept null. The disc keeps its own switches for
 * compression, encryption and the desktop database and passes them on only when an image or a
 * write is prepared.
 */
#include "src/disc/kinds/CFilesNFoldersDisc.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/disc/kinds/UDataDiscText.h"

CFilesNFoldersDisc::CFilesNFoldersDisc() : CDisc(1, 13, true) {}

CFilesNFoldersDisc::~CFilesNFoldersDisc() = default;

short CFilesNFoldersDisc::GetTocType() { return UDataDiscText::FirstTrackIsXA(*this) ? 3 : 1; }

CDataFilesNFolders* CFilesNFoldersDisc::FirstContent() {
    if (GetNumTracks() < 1) return nullptr;
    return dynamic_cast<CDataFilesNFolders*>(NthTrack(1)->GetTrackData());
}

long CFilesNFoldersDisc::GetDiscSubtype() {
    CDataFilesNFolders* content = FirstContent();
    // A disc without such content reports 0, the same as a plain volume. After SetDiscSubtype(1)
    // on a files-and-folders track this gives 1 and the image type becomes 'HImg'.
    return content && content->IsHybrid() ? 1 : 0;
}

void CFilesNFoldersDisc::SetDiscSubtype(long subtype) {
    // The hybrid setting is kept in the content, so a disc with audio only first gets a data track
    // in place 1, where FirstContent looks for it. Subtypes other than 1 switch hybrid off.
    if (IsAudioDisc()) AddTrack(CreateNewDataTrack(), 1);
    if (CDataFilesNFolders* content = FirstContent()) content->SetIsHybrid(subtype == 1);
}

CTrack* CFilesNFoldersDisc::CreateNewDataTrack() {
    // The track follows the volume's sector size: Mode 1, or Mode 2 with the
    // XA subheaders once the volume is made XA.
    auto* content = new CDataFilesNFolders(CDataFilesNFolders::kFilesAndFolders);
    return new CXATrack(content);
}

void CFilesNFoldersDisc::PrepareToWrite() {
    // The switch is turned round: by default fCopyDesktopDB is false, so the builder is told to
    // use empty desktop files. It has to know this before the base class prepares the tracks.
    if (CDataFilesNFolders* content = FirstContent()) content->GetBuilder()->SetUseEmptyDesktopFiles(!fCopyDesktopDB);
    CDisc::PrepareToWrite();
}

void CFilesNFoldersDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, UDataDiscText::kAnyData, UDataDiscText::kNoDataItem,
                            UDataDiscText::kFilesTitleItem, title, text);
}

void CFilesNFoldersDisc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    CDisc::GetDataDescription(name, text, extra);
    text += UDataDiscText::Spaced(UDataDiscText::FirstTrackIsXA(*this) ? UDataDiscText::kMode2Item
                                                                       : UDataDiscText::kMode1Item);
}

OSType CFilesNFoldersDisc::GetImageFileType() { return GetDiscSubtype() == 1 ? 'HImg' : 'hImg'; }

DiskImageOptions CFilesNFoldersDisc::GetDiskImageOptions() {
    DiskImageOptions options;
    options.compression = fCompression ? DiskImageOptions::kZlib : DiskImageOptions::kNone;
    options.encryption = fEncryption ? 2 : DiskImageOptions::kNone;
    return options;
}
