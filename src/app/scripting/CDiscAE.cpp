/*
 * Lets scripts work on the open disc through Apple events: add files, write, save an image, ask
 * for a blank disc, and read or set properties. DoAppleEvent sends each event to its handler;
 * AccessObject makes the property tokens, and two switches read and set the values. PropertyType
 * decides which properties are the disc's own, and RequireApplicable whether this kind of disc has
 * them. fStatusCode, fLastOutcome and fBlankDiscRequested carry state from one event to the next.
 * Adding items and setting properties are refused during a write.
 */
#include "src/builders/hfs/CMacVolume.h"
#include "src/contents/hfs/CDataHFSVolume.h"
#include "src/contents/hfs/CDataHybrid.h"
#include "src/app/scripting/CDiscAE.h"
#include "src/app/scripting/UScriptTerms.h"
#include "src/app/scripting/CMediaAssetProxy.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/app/scripting/CVideoAssetsAE.h"

#include "appleevents/AERegistry.h"
#include "base/Clock.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/hub/UKavorGUI.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/contents/cdextra/CQuACReader.h"
#include "src/contents/iso/CDataISO9660.h"
#include "src/disc/CDisc.h"
#include "src/disc/kinds/CDataMediaAssetList.h"
#include "src/disc/kinds/CHybridDisc.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/contents/raw/CDataRawDisk.h"
#include "src/disc/UDisc.h"
#include "src/disc/tWriteOptions.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CProperty.h"
#include "src/framework/scripting/CWatchDesc.h"
#include "src/framework/scripting/StScriptAlerts.h"
#include "src/ui/CThermometer.h"
#include "src/ui/progress/CThermometerPane.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/images/sectors/UChangedFiles.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/UDevices.h"
#include "src/ui/label/UMura.h"
#include "src/ui/writesheets/WaitForRecorderDirector.h"
#include "text/DateStrings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A part of the SCSI copy's source device; 255 would leave it unchanged.
unsigned char ScriptByte(const AEDesc* data) {
    // The range is tested on the long, before the cast: 256 would otherwise turn into 0 and -1
    // into 255.
    const long value = CAppleEventObject::GetDescLong(data);
    if (value < 0 || value > 255)
        LException::Throw(paramErr, TCFString("A part of a device's address is a whole number from 0 to 255."));
    return (unsigned char)value;
}

constexpr AEEventClass kSuiteClass = 'ZAv3';
constexpr AEEventID kWriteEvent = 'wrIt';
constexpr AEEventID kAddEvent = 'addD';
constexpr AEEventID kRequestBlankEvent = 'RDsc';
constexpr AEEventID kEndSessionEvent = 'EndB';

constexpr long kScanCommand = 25000;
constexpr short kDocumentStrings = 8101;
constexpr short kVolumeTitleItem = 94;
constexpr short kEmptyDiscItem = 2;
constexpr short kStatusStrings = 8104;
constexpr short kAudioDiscType = 6;
// Sound regions of a sound editor, in their two lengths.
constexpr DescType kGyreFlavorType = 'gyAu';
constexpr long kGyreFlavorSize = 666;
constexpr long kOldGyreFlavorSize = 154;
constexpr short kHybridDiscType = 3;
constexpr short kCDExtraDiscType = 10;
// A volume's name is a Mac name: at most 255 UTF-16 units, as names are
// everywhere before the ISO and Joliet names are made from them.
constexpr long kMaxTitleUnits = 255;
constexpr const char* kChangedText = "changed while it was read (the disc holds what was read): ";
constexpr const char* kLeftOutText = "left out (neither a file nor a folder): ";
constexpr const char* kUnfollowedLinkText =
    "added as an empty file (a link, not followed; set resolve-aliases true to follow links): ";
// A CD Extra's data session is made from a mounted Mac volume, as is a
// hybrid's Mac part; without one nothing of the Mac side can be written.
constexpr const char* kCDExtraItemText =
    "A CD Extra disc takes audio files (add --audio) and, for its data session, a mounted Mac volume "
    "(set mac-volume); other files and folders cannot be added to it.";
constexpr const char* kNoMacVolumeText =
    "This disc needs a mounted Mac (HFS or HFS Plus) volume for its Mac part: set mac-volume to one first. "
    "Where this system cannot mount such a volume, make a files-and-folders or iso9660 disc instead.";
constexpr short kXADiscType = 5;
constexpr short kCDIDiscType = 7;
constexpr const char* kCDIFolderText =
    "A CD-i disc is made from one CD-i disc image, a file of 2352-byte sectors, so a folder cannot be added to "
    "it.";
constexpr short kBinCueDiscType = 19;
// Whether audio CDs carry CD-Text, as the formats drawer's box of that code.
constexpr DescType kCDTextProperty = 'CDTX';
// Root folders that the user (or a script) named carry these flags.
constexpr long kUserNamedRootFlags = 3;
// The highest write speed, what any scripted speed stands for.
constexpr short kHighestSpeed = 63;
// The write options' flags that only the scripting event sets.
constexpr int kQuitAfterWritingFlag = 0;
// Like the constant above, an index into tWriteOptions::documentFlags and not a bit mask.
constexpr int kAsynchronousFlag = 1;

// The speed codes of the write-speed property: the named ones, and 'WSx0'
// plus the speed for any other.
struct SpeedCode {
    short speed;
    DescType code;
};
constexpr SpeedCode kSpeedCodes[] = {{10, 'WSxA'}, {12, 'WSxC'}, {14, 'WSxE'},
                                     {16, 'WSxa'}, {20, 'WSxb'}, {24, 'WSxc'}};
constexpr DescType kSpeedBase = 'WSx0';

// The disc types whose data track holds an ISO tree: ISO 9660, the hybrid,
// files and folders, DVD and MP3.
bool HoldsISOTree(short discType) {
    for (short type : {2, 3, 13, 14, 16})
        if (type == discType) return true;
    return false;
}

// Codes that stand for a small number, in both directions.
struct CodeValue {
    DescType code;
    long value;
};
constexpr CodeValue kNamings[] = {{'isN1', CISOBuilder::kNamingISO},
                                  {'isN2', CISOBuilder::kNamingRelaxed},
                                  {'isN3', CISOBuilder::kNamingMac},
                                  {'isN4', CISOBuilder::kNamingJoliet}};
constexpr CodeValue kISOFormats[] = {{'CDRo', 0}, {'CDRX', 1}};
constexpr CodeValue kVideoFormats[] = {{'VCD ', 1}, {'SVCD', 2}, {'DVD ', 3}};
// Setting 'pVFo' uses this table, because it changes the disc's subtype; reading it uses the one
// above, because it reports the preference. Both need the same codes: 'SVCD' is set as subtype 11
// and read from format 2.
constexpr CodeValue kVideoSubtypes[] = {{'VCD ', 10}, {'SVCD', 11}, {'DVD ', 12}};

// A value without a code fails with paramErr, so a script does not get a word that stands for
// something else. ValueOf does the same for a word that is not in its table.
template <size_t N> DescType CodeOf(const CodeValue (&table)[N], long value) {
    for (const CodeValue& entry : table)
        if (entry.value == value) return entry.code;
    Fail(paramErr);
}

template <size_t N> long ValueOf(const CodeValue (&table)[N], DescType code) {
    for (const CodeValue& entry : table)
        if (entry.code == code) return entry.value;
    Fail(paramErr);
}

// Fails when there are no preferences, so callers can use the result without a test of their own.
CKavorPrefs* KavorPrefs() {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    if (!prefs) Fail(paramErr);
    return prefs;
}

void CreateEnumDesc(DescType type, DescType value, AEDesc* result) {
    CAppleEventObject::CreateDesc(type, &value, sizeof value, result);
}

// Refreshes the contents pane when it goes, however the change ended.
class StContentsRefresh {
public:
    explicit StContentsRefresh(CRiduDORURDoc* document) : fDocument(document) { Refresh(); }
    ~StContentsRefresh() {
        // An exception must not leave a destructor, least of all while another one is unwinding,
        // as that would end the program.
        try {
            Refresh();
        } catch (...) {
        }
    }
    StContentsRefresh(const StContentsRefresh&) = delete;
    StContentsRefresh& operator=(const StContentsRefresh&) = delete;

private:
    void Refresh() {
        if (fDocument) fDocument->RefreshContentsPane(false, true);
    }
    CRiduDORURDoc* fDocument;
};

} // namespace

CDiscAE::CDiscAE(CRiduDORURDoc* document) : CAppleEventObject(false), fDocument(document) {}

CDiscAE::~CDiscAE() = default;

CAppleEventObject* CDiscAE::GetContainer() {
    return GetApplicationObject();
}

// --- Helpers

CDisc* CDiscAE::Disc() const {
    return fDocument ? fDocument->GetDisc() : nullptr;
}

// For callers that cannot go on without a disc; Disc() is for those that can treat a null as an
// answer.
CDisc* CDiscAE::RequireDisc() const {
    CDisc* disc = Disc();
    if (!disc) Fail(paramErr);
    return disc;
}

// Both contents that hold an ISO tree answer the same calls.
struct CDiscAE::ISOContent {
    // GetResolveAliases, SetResolveAliases and Recalc go to iso whenever files is null, so test
    // the pair with its bool first: on an empty one they would call through a null pointer.
    // Builder() copes with an empty pair and returns null.
    CDataFilesNFolders* files = nullptr;
    CDataISO9660* iso = nullptr;

    explicit operator bool() const { return files || iso; }
    CISOBuilder* Builder() const { return files ? files->GetBuilder() : iso ? iso->GetBuilder() : nullptr; }
    bool GetResolveAliases() const { return files ? files->GetResolveAliases() : iso->GetResolveAliases(); }
    void SetResolveAliases(bool on) const {
        if (files)
            files->SetResolveAliases(on);
        else
            iso->SetResolveAliases(on);
    }
    void Recalc() const {
        if (files)
            files->Recalc();
        else
            iso->Recalc();
    }
};

// More than a lookup in spite of the const: on a cleared disc of an ISO type it asks for the data
// track, so even a test from PropertyApplies can bring that track back.
CDiscAE::ISOContent CDiscAE::FindISOContent() const {
    ISOContent content;
    CDisc* disc = Disc();
    // A disc cleared to nothing gets its data track back as the contents
    // pane would give it.
    if (disc && disc->GetNumTracks() == 0 && HoldsISOTree(disc->GetDiscType())) disc->GetDataTrackData();
    // Tracks count from 1, and the walk ends at the first one that yields an ISO tree. With no
    // disc the loop does not run, and the empty result tests as false.
    for (short i = 1; disc && i <= disc->GetNumTracks() && !content; ++i) {
        CTrack* track = disc->NthTrack(i);
        CTrackData* data = track ? track->GetTrackData() : nullptr;
        content.files = dynamic_cast<CDataFilesNFolders*>(data);
        content.iso = dynamic_cast<CDataISO9660*>(data);
        // A hybrid's ISO side is the tree that scripts name and set.
        if (auto* hybrid = dynamic_cast<CDataHybrid*>(data); hybrid && !content.iso)
            content.iso = hybrid->GetISOPart();
    }
    return content;
}

CDiscAE::ISOContent CDiscAE::RequireISOContent() const {
    ISOContent content = FindISOContent();
    if (!content) Fail(paramErr);
    return content;
}

CISOBuilder* CDiscAE::ISOBuilder() const {
    return FindISOContent().Builder();
}

CISOBuilder* CDiscAE::RequireISOBuilder() const {
    CISOBuilder* builder = ISOBuilder();
    if (!builder) Fail(paramErr);
    return builder;
}

// The builder's disc type; a CD-ROM XA disc without a volume yet is XA.
long CDiscAE::ISOFormat() const {
    // 1 is the value that kISOFormats pairs with 'CDRX'. Once there is a builder its own type is
    // the answer, whatever the disc type.
    if (!ISOBuilder() && RequireDisc()->GetDiscType() == kXADiscType) return 1;
    return RequireISOBuilder()->GetDiscType();
}

void CDiscAE::FailIfWriting() const {
    if (fDocument && fDocument->IsWriting()) Fail(kBusyErr);
}

// Without a root there is nothing to name yet, which is no error. The root is renamed first and
// then flagged, so that its new name counts as one a user chose.
void CDiscAE::NameRoot(CISOBuilder* builder, const TCFString& name) {
    CISORootDir* root = builder->GetRoot();
    if (!root) return;
    UInt32 rootID = root->GetID();
    FailOSErr(builder->Rename(rootID, 0, name));
    FailOSErr(builder->SetUserFlags(rootID, 0, kUserNamedRootFlags));
}

// For a root that was just made with the wanted name: it needs the flags but no renaming.
void CDiscAE::MarkNewRoot(CISOBuilder* builder) {
    if (CISORootDir* root = builder->GetRoot())
        FailOSErr(builder->SetUserFlags(root->GetID(), 0, kUserNamedRootFlags));
}

// A title of 300 units is cut to 255. If the 255th unit is the first half of a surrogate pair,
// whose second half would be cut off, the title ends at 254 units instead.
TCFString CDiscAE::CutVolumeTitle(const TCFString& title) {
    if (title.Length() <= kMaxTitleUnits) return title;
    long length = kMaxTitleUnits;
    unsigned short last = 0;
    title.Substring(length - 1, 1).Unicode(1, &last);
    // A pair of surrogates stays whole or goes whole.
    if (last >= 0xD800 && last <= 0xDBFF) --length;
    return title.Substring(0, length);
}

// A title that is given is merely cut to length. An empty one is replaced by the string resource's
// pattern with today's date, in the short form, put into it.
TCFString CDiscAE::ZurarIvVolumeTitle(const TCFString& title) {
    if (!title.IsEmpty()) return CutVolumeTitle(title);
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 date;
    DateString(long(now), shortDate, date, nullptr);
    return TCFString(kDocumentStrings, kVolumeTitleItem).PlugParams(TCFString(date));
}

// Splits the path at its colons and refuses an empty part, "." and "..". The loop runs one step
// past the last unit so that the last part is tested too: "a:b" tests "a" at i = 1 and "b" at i =
// 3, while "a:" fails at i = 2 because nothing follows the colon. An empty path fails at i = 0.
void CDiscAE::CheckDiscPath(const TCFString& path) {
    long length = path.Length();
    std::vector<unsigned short> units(size_t(length) + 1);
    if (length) path.Unicode(length, units.data());
    long start = 0;
    for (long i = 0; i <= length; ++i) {
        if (i < length && units[size_t(i)] != ':') continue;
        long size = i - start;
        const unsigned short* name = units.data() + start;
        bool dots = (size == 1 && name[0] == '.') || (size == 2 && name[0] == '.' && name[1] == '.');
        if (size == 0 || dots) Fail(paramErr);
        start = i + 1;
    }
}

// Accepts Unicode text and treats a value of another type as if it had not been sent. An empty
// text still returns true, which lets DoAddEvent tell an empty title from none. The size is in
// bytes, two to a unit, so 10 bytes make 5 units; the spare unit gives an empty text some storage.
bool CDiscAE::GetOptionalStringParameter(CAppleEvent* event, AEKeyword key, TCFString& text) {
    AEDesc desc;
    AEInitializeDesc(&desc);
    CWatchDesc watch(desc);
    if (!event->GetOptionalParamDesc(key, typeWildCard, &desc) || desc.descriptorType != typeUnicodeText)
        return false;
    long size = AEGetDescDataSize(&desc);
    std::vector<unsigned short> units(size_t(size / 2) + 1);
    if (size > 0) FailOSErr(AEGetDescData(&desc, units.data(), size));
    text = TCFString((unsigned long)(size / 2), units.data());
    return true;
}

// --- Events

void CDiscAE::DoAppleEvent(CAppleEvent* event, AEDesc* result) {
    AEEventClass eventClass = event->GetEventClass();
    AEEventID eventID = event->GetEventID();
    if (eventClass == kSuiteClass) {
        switch (eventID) {
        case kWriteEvent:
            return DoWriteDiscEvent(event, result);
        case kAddEvent:
            return DoAddEvent(event, result);
        case kRequestBlankEvent:
            return DoRequestBlankDiscEvent(event, result);
        case kEndSessionEvent:
            return DoEndDrizzleSessionEvent(event, result);
        default:
            break;
        }
    } else if (eventClass == kAECoreSuite && eventID == kAESave) {
        return DoSaveEvent(event, result);
    }
    // Events not matched above go to the base class, including unknown ones of the program's own
    // suite.
    CAppleEventObject::DoAppleEvent(event, result);
}

void CDiscAE::DoAddEvent(CAppleEvent* event, AEDesc* result) {
    FailIfWriting();
    fDocument->RefreshContentsPane(false, true);
    // Throws away notes from earlier reads, so that the reply at the end names just the items of
    // this request.
    TakeReadNotes();
    std::unique_ptr<CArray> files(event->ExtractFromDescList(keyAEFile, typeFSRef, sizeof(FSRef)));
    DescType audio = 0;
    bool asAudio =
        event->GetOptionalParamPtr('audF', typeEnumerated, sizeof audio, &audio) && audio == 'kAsA';
    TCFString path, title;
    bool hasPath = GetOptionalStringParameter(event, 'Path', path);
    bool hasTitle = GetOptionalStringParameter(event, 'KvIt', title);
    // Has to follow the fetching of the known parameters, since a required one that is still
    // unread counts as an error. It also comes before any item is added.
    event->FailMoreRequiredParams();
    // Tested before the first item is added, so a bad path leaves the disc's contents alone. Audio
    // files do not use the path, so it is not tested for them.
    if (hasPath && !asAudio) CheckDiscPath(path);
    std::vector<TFSSpec> list;
    for (long item = 1; item <= files->GetNumItems(); ++item) {
        FSRef ref;
        files->GetArrayItem(&ref, item);
        list.emplace_back(ref);
    }
    if (!asAudio && RequireDisc()->GetDiscType() == kCDExtraDiscType) {
        // Opening items would switch the disc to another type and lose the
        // audio session.
        for (const TFSSpec& file : list) AddToCDExtra(file);
        fDocument->RefreshContentsPane(false, true);
        return;
    }
    // With a title the items are opened together. Opening can change the disc, so the builder is
    // looked up afterwards, and its root then takes the title, or the dated one when the title is
    // empty.
    if (hasTitle) {
        fDocument->OpenFiles(list);
        if (CISOBuilder* builder = ISOBuilder(); builder && builder->GetRoot())
            NameRoot(builder, ZurarIvVolumeTitle(title));
        fDocument->RefreshContentsPane(false, true);
    } else if (auto* video = dynamic_cast<CVideoDisc*>(RequireDisc()); video && !asAudio && !hasPath) {
        // The pictures of one request make one slide show, as a drop of them
        // on the table does.
        video->GetMediaAssetList().AddFiles(list);
        fDocument->RefreshContentsPane(false, true);
    } else {
        // Items go in one at a time. If one fails, the exception ends the loop, and those before
        // it stay on the disc and are already visible, since the pane is refreshed after each.
        for (const TFSSpec& file : list) {
            if (asAudio)
                AddAudioFile(file);
            else
                AddFile(file, hasPath, path);
            fDocument->RefreshContentsPane(false, true);
        }
    }
    TCFString notes = TakeReadNotes();
    // A request with nothing to tell leaves the reply without a result.
    if (!notes.IsEmpty()) CreateUnicodeStringDesc(notes, result);
}

// One line an item, for the script that added them: what the disc leaves
// out, and links that become empty files unless they are followed.
TCFString CDiscAE::TakeReadNotes() {
    // Lines for items left out come first, then those for links, with a newline between two lines
    // and none at the end. A disc without an ISO builder has no notes.
    CISOBuilder* builder = ISOBuilder();
    if (!builder) return TCFString();
    TFSSpecList leftOut, links;
    builder->TakeReadNotes(leftOut, links);
    std::string text;
    for (const TFSSpec& item : leftOut)
        text += (text.empty() ? "" : "\n") + std::string(kLeftOutText) + item.GetPosixPath();
    for (const TFSSpec& item : links)
        text += (text.empty() ? "" : "\n") + std::string(kUnfollowedLinkText) + item.GetPosixPath();
    return TCFString(text.c_str(), kCFStringEncodingUTF8);
}

void CDiscAE::AddToCDExtra(const TFSSpec& file) {
    // Two things get through: a file of CQuACReader's type and a whole volume. An ordinary folder
    // or another file is refused here, with a text that says what the disc takes.
    const bool album = !file.IsFolder() && file.GetFileType() == CQuACReader::kFileType;
    if (!album && !file.IsVolume()) LException::Throw(paramErr, TCFString(kCDExtraItemText));
    TFSSpec item(file);
    FailOSErr(RequireDisc()->ChooseData(&item, nullptr));
}

// A refused file has been named to the user already. A CD Extra keeps its
// type: its audio tracks come before its data session.
void CDiscAE::AddAudioFile(const TFSSpec& file) {
    if (RequireDisc()->GetDiscType() != kCDExtraDiscType) fDocument->SetDiscType(kAudioDiscType);
    // The disc is asked for again after SetDiscType, so that the track goes to the one the
    // document holds now.
    if (!UDisc::AddAudioTrack(RequireDisc(), file, 32000, nullptr, nullptr)) Fail(paramErr);
}

// Compares the last four bytes of the path in lower case, so "Album.CUE" counts as well. The cast
// to unsigned char is needed because tolower is undefined for negative values, which bytes of
// non-ASCII names can have.
bool CDiscAE::IsCueSheet(const TFSSpec& file) {
    if (file.IsFolder()) return false;
    std::string path = file.GetPosixPath();
    if (path.size() < 4) return false;
    std::string suffix = path.substr(path.size() - 4);
    for (char& c : suffix) c = char(std::tolower(static_cast<unsigned char>(c)));
    return suffix == ".cue";
}

// The order of the cases matters. A path within the disc wins over everything else; then come the
// refusal of folders on a CD-i disc, cue sheets, folders on an XA disc and the hybrid's ISO side.
// What is left goes to the disc's own ChooseData.
void CDiscAE::AddFile(const TFSSpec& file, bool hasPath, const TCFString& path) {
    CDisc* disc = RequireDisc();
    TFSSpec item(file);
    if (hasPath) {
        CISOBuilder* builder = RequireISOBuilder();
        // Noted before the path is resolved, because that can create the root. A root made here
        // gets the user-named flags, while one that was there before keeps its own.
        bool hadRoot = builder->GetRoot() != nullptr;
        UInt32 folder = 0;
        long index = 0;
        FailOSErr(builder->ResolvePathWithCreate(0, path, &folder, &index));
        if (!hadRoot && builder->GetRoot()) MarkNewRoot(builder);
        // The item goes into the folder that the path led to; the calls without a path pass null
        // instead.
        FailOSErr(disc->ChooseData(&item, &folder));
        return;
    }
    if (disc->GetDiscType() == kCDIDiscType && item.IsFolder())
        LException::Throw(notAFileErr, TCFString(kCDIFolderText));
    // A cue sheet names the image and its tracks: the disc becomes that
    // bin/cue disc, as when the sheet is dropped or opened.
    if (IsCueSheet(item)) {
        fDocument->OpenFile(item);
        // Asked for again because the earlier pointer was taken before OpenFile, which can turn
        // the document's disc into another kind.
        CDisc* opened = RequireDisc();
        // What refused the sheet has been told to the user already.
        if (opened->GetDiscType() != kBinCueDiscType || opened->IsEmpty()) Fail(kSilentErr);
        return;
    }
    // A folder is no XA image: it becomes a volume as a dropped folder does.
    if (disc->GetDiscType() == kXADiscType && item.IsFolder()) {
        fDocument->OpenFile(item);
        return;
    }
    if (disc->GetDiscType() == kHybridDiscType) {
        // On a hybrid the item belongs to the ISO side. The Mac side is set separately, through
        // the 'Volu' property.
        if (auto* hybrid = dynamic_cast<CHybridDisc*>(disc)) {
            FailOSErr(hybrid->ChooseISO(&item, nullptr));
            return;
        }
    }
    FailOSErr(disc->ChooseData(&item, nullptr));
}

void CDiscAE::DoAddEventGyre(CAppleEvent* event, AEDesc*) {
    FailIfWriting();
    std::unique_ptr<CArray> items;
    long size = kGyreFlavorSize;
    // The longer region format is tried first, and the shorter one when that extraction throws.
    // From then on size holds the length that worked, which sets the buffer and is passed on with
    // each item.
    try {
        items.reset(event->ExtractFromDescList(keyDirectObject, kGyreFlavorType, size));
    } catch (const LException&) {
        size = kOldGyreFlavorSize;
        items.reset(event->ExtractFromDescList(keyDirectObject, kGyreFlavorType, size));
    }
    fDocument->SetDiscType(kAudioDiscType);
    std::vector<UInt8> item(static_cast<size_t>(size));
    for (long n = 1; n <= items->GetNumItems(); ++n) {
        items->GetArrayItem(item.data(), n);
        UDisc::AddGyreDragFlavor(RequireDisc(), item.data(), size, n);
    }
    fDocument->RefreshContentsPane(false, true);
}

void CDiscAE::FillWriteOptions(CAppleEvent* event, tWriteOptions& options) {
    // Clearing the record first makes every option that is not named below false or zero, among
    // them quitting and asynchronous writing. The three defaults that are true follow, and a flag
    // changes when the script sends its parameter.
    std::memset(&options, 0, sizeof options);
    options.verify = true;
    options.interactive = true;
    options.afterWriteResult = true;
    struct Flag {
        AEKeyword key;
        Boolean* field;
    };
    const Flag flags[] = {{'ejWd', &options.afterWriteResult},
                          {'Veri', &options.verify},
                          {'Quit', &options.documentFlags[kQuitAfterWritingFlag]},
                          {'Asyn', &options.documentFlags[kAsynchronousFlag]},
                          {'askU', &options.interactive}};
    for (const Flag& flag : flags) {
        Boolean value = false;
        if (event->GetOptionalParamPtr(flag.key, typeBoolean, sizeof value, &value)) *flag.field = value != 0;
    }
    event->FailMoreRequiredParams();
    // Derived last, because 'ejWd' may just have changed afterWriteResult: true gives 2, false
    // gives 1.
    options.afterWriteOption = options.afterWriteResult ? 2 : 1;
}

void CDiscAE::DoWriteDiscEvent(CAppleEvent* event, AEDesc* result) {
    FailIfWriting();
    AEDesc direct;
    AEInitializeDesc(&direct);
    CWatchDesc watchDirect(direct);
    try {
        event->GetDirectObject(&direct);
    } catch (const LException& e) {
        // The direct object is optional, so its absence is passed over; any other error goes on to
        // the script.
        if (e.GetErrorCode() != errAEDescNotFound) throw;
    }
    // A script that names its choice gets it, also right after a blank disc
    // request; one that names none closes the disc, unless a blank disc was
    // requested, whose write keeps the stored choice.
    DescType writeAs = 0;
    bool named = event->GetOptionalParamPtr('wrAs', typeEnumerated, sizeof writeAs, &writeAs);
    // An unnamed choice leaves writeAs at 0, which differs from 'WAse' and so closes the disc.
    // After a blank disc request an unnamed choice skips this line and the stored preference
    // stands.
    if (named || !fBlankDiscRequested) KavorPrefs()->SetCloseDisc(writeAs != 'WAse');
    tWriteOptions options;
    FillWriteOptions(event, options);
    // Tested before the status changes and before the blank disc request is used up, so a missing
    // Mac volume leaves both as they were.
    if (CDisc* disc = Disc()) FailIfMacPartMissing(disc);
    bool asynchronous = options.documentFlags[kAsynchronousFlag];
    if (asynchronous) {
        // Cleared first, so that a failed lookup does not leave the sender of an earlier write in
        // place. AsyncWriteEventDone takes two zeros to mean that there is nobody to wake.
        fSender = ProcessSerialNumber{0, 0};
        // A sender from another machine's process table has no number here;
        // its client polls the status instead of being woken.
        try {
            event->GetAttributePtr(keyAddressAttr, typeProcessSerialNumber, sizeof fSender, &fSender);
        } catch (const LException&) {
        }
        // What a script that polls the status reads until AsyncWriteEventDone puts the result in
        // its place.
        fStatusCode = kWriting;
    } else {
        fStatusCode = 0;
    }
    // A blank disc request serves one write. It is cleared before the attempt, so it is used up
    // even if the write fails.
    fBlankDiscRequested = false;
    // Empties the list that earlier reads left behind, so that the report names the files that
    // changed during this write.
    UChangedFiles::Take();
    try {
        fDocument->WriteCD(&options);
    } catch (const LException& e) {
        // Noted before AsyncWriteEventDone, which has just the error code and keeps an outcome
        // that already tells of a failed write. In this way the exception's own message survives.
        NoteOutcome("write", &e);
        if (asynchronous)
            AsyncWriteEventDone(e.GetErrorCode());
        else
            fStatusCode = e.GetErrorCode() <= 0 ? e.GetErrorCode() : -1;
        throw;
    }
    // WriteCD can return while an asynchronous write still has its end to come, so success is
    // noted here for a synchronous one alone; AsyncWriteEventDone does it for the other.
    if (!asynchronous) {
        NoteOutcome("write", nullptr);
        ReportChangedFiles(result);
    }
}

// The disc holds what was read of these, which need not be what they hold
// now.
void CDiscAE::ReportChangedFiles(AEDesc* result) {
    std::string text;
    for (const TFSSpec& item : UChangedFiles::Take())
        text += (text.empty() ? "" : "\n") + std::string(kChangedText) + item.GetPosixPath();
    if (!text.empty()) CreateUnicodeStringDesc(TCFString(text.c_str(), kCFStringEncodingUTF8), result);
}

// A hybrid without its Mac volume would be written as its ISO side alone.
void CDiscAE::FailIfMacPartMissing(CDisc* disc) {
    const short discType = disc->GetDiscType();
    if (discType != kHybridDiscType && discType != kCDExtraDiscType) return;
    // Goes through all the tracks, as the hybrid content need not be in the first. Tracks with
    // other content, such as the audio tracks of a CD Extra, are passed over.
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        auto* hybrid = track ? dynamic_cast<CDataHybrid*>(track->GetTrackData()) : nullptr;
        if (hybrid && !(hybrid->GetMacPart() && hybrid->GetMacPart()->GetVolume()))
            LException::Throw(paramErr, TCFString(kNoMacVolumeText));
    }
}

void CDiscAE::AsyncWriteEventDone(SInt32 result) {
    // GetStatusCode clears a failure by its being negative, so a positive error is stored as -1: 5
    // becomes -1, while -50 and 0 stay as they are.
    fStatusCode = result <= 0 ? result : -1;
    if (result == 0) {
        NoteOutcome("write", nullptr);
    } else if (fLastOutcome.rfind("The last write failed", 0) != 0) {
        const LException failure(result);
        NoteOutcome("write", &failure);
    }
    // Comes last, when the status and the outcome are ready to be read by the process it wakes.
    if (fSender.highLongOfPSN != 0 || fSender.lowLongOfPSN != 0) WakeUpProcess(&fSender);
}

void CDiscAE::DoRequestBlankDiscEvent(CAppleEvent* event, AEDesc*) {
    FailIfWriting();
    event->FailMoreRequiredParams();
    // Cleared at the start, so that a request which fails or is cancelled does not leave an
    // earlier one standing.
    fBlankDiscRequested = false;
    // Without a recorder the scan command gets a chance to find one; the second test fails if
    // there is still none.
    if (!gRecorder) fDocument->DoCommand(kScanCommand);
    if (!gRecorder) Fail(kNoRecorderErr);
    try {
        if (!fDocument->PrepareToWrite(false)) Fail(userCanceledErr);
        if (WaitForRecorderDirector::RunWaitForRecorderDialog(true, WaitForRecorderDirector::kOrdinary,
                                                              TCFString()) != 0)
            Fail(userCanceledErr);
    } catch (...) {
        // PrepareToWrite may already have taken the recorder when the wait is cancelled or fails,
        // so it is given back before the error goes on to the script.
        fDocument->ReleaseRecorder();
        throw;
    }
    // Reached once the wait has ended with a disc. The recorder stays held for the write that
    // follows, and DoWriteDiscEvent reads the flag to keep the stored close-disc choice.
    fBlankDiscRequested = true;
}

// Takes back a blank disc request when the script does not go on to write: the flag is cleared and
// the recorder is given up.
void CDiscAE::DoEndDrizzleSessionEvent(CAppleEvent* event, AEDesc*) {
    event->FailMoreRequiredParams();
    fBlankDiscRequested = false;
    fDocument->ReleaseRecorder();
}

// A file to be made in a folder that is not there: the script hears which
// folder, rather than a parameter error.
void CDiscAE::RequireTargetFolder(CAppleEvent* event, AEKeyword key) {
    // A trial run: the target is turned into a file spec that is then dropped. It passes when that
    // works or when no such parameter was sent. A paramErr is taken for a missing folder, and
    // other errors go on unchanged.
    AEDesc target;
    AEInitializeDesc(&target);
    CWatchDesc watch(target);
    if (!event->GetOptionalParamDesc(key, typeFileURL, &target)) return;
    try {
        TFSSpec file;
        GetDescTFSSpec(&target, file);
        return;
    } catch (const LException& e) {
        if (e.GetErrorCode() != paramErr) throw;
    }
    // From here on the URL is taken apart just to word the message. For a target of /a/b/c.iso the
    // name is "c.iso" and the folder "/a/b".
    std::vector<UInt8> bytes(size_t(std::max<Size>(AEGetDescDataSize(&target), 0)));
    AEGetDescData(&target, bytes.data(), Size(bytes.size()));
    CFURLRef url = CFURLCreateWithBytes(nullptr, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingUTF8, nullptr);
    if (!url) return;
    CFURLRef folder = CFURLCreateCopyDeletingLastPathComponent(nullptr, url);
    const TCFString name = TCFString::Adopt(CFURLCopyLastPathComponent(url));
    const TCFString path = folder ? TCFString::Adopt(CFURLCopyFileSystemPath(folder, kCFURLPOSIXPathStyle)) : TCFString();
    // The two URLs came from Create calls and are released here, since the throw below leaves the
    // function. The strings from the Copy calls were handed to Adopt.
    if (folder) CFRelease(folder);
    CFRelease(url);
    LException::Throw(dirNFErr, TCFString("“^0” cannot be saved: its folder “^1” does not exist.", kCFStringEncodingUTF8)
                                    .PlugParams(name, path));
}

void CDiscAE::DoSaveEvent(CAppleEvent* event, AEDesc* result) {
    FailIfWriting();
    // Both parameters that can name a target are tried up front, so a missing folder is reported
    // before any saving begins.
    RequireTargetFolder(event, 'dImg');
    RequireTargetFolder(event, keyAEFile);
    AEDesc direct, image;
    AEInitializeDesc(&direct);
    AEInitializeDesc(&image);
    CWatchDesc watchDirect(direct), watchImage(image);
    try {
        event->GetDirectObject(&direct);
    } catch (const LException& e) {
        if (e.GetErrorCode() != errAEDescNotFound) throw;
    }
    TFSSpec file;
    // An image is saved here, where its outcome can be noted and changed files reported. Without
    // an image target, or with one that yields no file, the document handles the event.
    if (event->GetOptionalParamDesc('dImg', typeWildCard, &image) && GetDescTFSSpec(&image, file)) {
        event->FailMoreRequiredParams();
        // The Save as Image command quietly does nothing for an empty disc; a
        // script is told that no image was made.
        CDisc* disc = fDocument->GetDisc();
        if (!disc || disc->IsEmpty()) {
            UMessenger::PostMessage(kDocumentStrings, kEmptyDiscItem);
            Fail(kSilentErr);
        }
        FailIfMacPartMissing(disc);
        // As before a write, files noted by earlier reads are dropped, so the reply speaks of this
        // image.
        UChangedFiles::Take();
        try {
            fDocument->DoSaveAsImage(file, false);
        } catch (const LException& e) {
            NoteOutcome("image save", &e);
            throw;
        }
        NoteOutcome("image save", nullptr);
        ReportChangedFiles(result);
        return;
    }
    fDocument->DoSaveEvent(event, result);
}

// --- Status

long CDiscAE::GetStatusCode() {
    long code = fStatusCode;
    // Reading a failure uses it up: -50 is answered once and the next read gives 0. Codes from 0
    // upwards stay.
    if (code < 0) fStatusCode = 0;
    return code;
}

// While the document writes or saves an image: the phase as the progress
// bar shows it, how far it is and the time left. Afterwards how the last
// scripted write or image save ended, with a failure's own words.
TCFString CDiscAE::GetStatusStr() {
    std::string text;
    // A missing or hidden thermometer gives an empty text, and that lets the last outcome through
    // below.
    if (CThermometerPane* pane = fDocument ? fDocument->GetWriteProgress() : nullptr)
        text = ProgressText(pane->PeekThermometer());
    if (text.empty() && !fLastOutcome.empty()) text = fLastOutcome;
    if (text.empty()) return TCFString(kStatusStrings, 1);
    return TCFString(text.c_str(), kCFStringEncodingUTF8);
}

// Puts the parts together as they are available: the text "Writing" with 50 done of 200 and a
// timer at "1:30" becomes "Writing: 25%, 1:30 left". An indeterminate bar, or one without a total,
// has no percentage.
std::string CDiscAE::ProgressText(const CThermometer* thermometer) {
    if (!thermometer || thermometer->IsHidden()) return "";
    std::string text = UTF8Of(thermometer->GetText());
    if (text.empty()) text = "Working";
    if (!thermometer->IsIndeterminate() && thermometer->GetTotal() > 0) {
        // Widened to long long because done * 100 can overflow a 32-bit long. Work that runs past
        // its total is held at 100: 210 of 200 would be 105.
        const long long done = thermometer->GetDone(), total = thermometer->GetTotal();
        const long long percent = std::clamp(done * 100 / total, 0LL, 100LL);
        text += ": " + std::to_string(percent) + "%";
    }
    if (thermometer->IsTimerVisible() && !thermometer->GetTimerText().IsEmpty())
        text += ", " + UTF8Of(thermometer->GetTimerText()) + " left";
    return text;
}

std::string CDiscAE::UTF8Of(const TCFString& text) {
    char buffer[1024];
    // The size handed over is one less than the buffer's, which leaves room for the closing zero
    // that the return relies on.
    text.UTF8(sizeof buffer - 1, buffer);
    return buffer;
}

// Looks for a failure's words in three places in turn: the exception's message, the alerts
// collected for the script, and the general text for the error code. Newlines become spaces so
// that the outcome stays one line. AsyncWriteEventDone compares the beginning of this sentence, so
// its wording must change in both places together.
void CDiscAE::NoteOutcome(const char* what, const LException* failure) {
    if (!failure) {
        fLastOutcome = std::string("The last ") + what + " succeeded.";
        return;
    }
    std::string message = UTF8Of(failure->GetMessage());
    if (message.empty())
        if (const StScriptAlerts* alerts = StScriptAlerts::Current()) message = alerts->Messages();
    if (message.empty()) message = UTF8Of(GetErrorMsgText(failure->GetErrorCode(), 0));
    for (char& c : message)
        if (c == '\n') c = ' ';
    fLastOutcome = std::string("The last ") + what + " failed (error " + std::to_string(failure->GetErrorCode()) +
                   ")" + (message.empty() ? "." : ": " + message);
}

// The label application's text of the disc, as one string.
TCFString CDiscAE::GetLabelDescription() {
    // A handle's bytes have no closing zero, so their length comes from GetHandleSize. They are
    // copied before the handle is disposed of, as the pointer is no good afterwards.
    Handle text = UMura::GetDescription(RequireDisc());
    std::string bytes(*text, size_t(GetHandleSize(text)));
    DisposeHandle(text);
    return TCFString(bytes.c_str());
}

// --- Elements

void CDiscAE::CountObjects(DescType elementClass, long* count) {
    if (elementClass == kAudioTrackClass) {
        // No disc counts as no audio tracks, so a script can count without getting an error.
        CDisc* disc = Disc();
        *count = disc ? disc->GetNumAudioTracks() : 0;
        return;
    }
    if (elementClass == kMediaAssetClass) {
        *count = CMediaAssetProxy::GetAssetList(fDocument)->GetNumberOfAssets();
        return;
    }
    CAppleEventObject::CountObjects(elementClass, count);
}

void CDiscAE::GetElementByIndex(DescType elementClass, long index, AEDesc* token) {
    if (elementClass == kAudioTrackClass) {
        // The index is kept in this object, where GetAudioTrackName and SetAudioTrackName find it.
        // They serve the track that was asked for last.
        fAudioTrackIndex = index;
        auto made = std::make_unique<CProperty>(this, kAudioTrackClass, typeUnicodeText);
        made->MakeToken(token);
        // Until MakeToken has succeeded the unique_ptr frees the object if something throws; from
        // here on the token keeps it alive.
        made.release();
        return;
    }
    if (elementClass == kMediaAssetClass) {
        auto made = std::make_unique<CMediaAssetProxy>(index, fDocument);
        made->GetAsset();
        made->MakeToken(token);
        made.release();
        return;
    }
    CAppleEventObject::GetElementByIndex(elementClass, index, token);
}

// --- Properties

DescType CDiscAE::PropertyType(DescType property) {
    // The answer 0 means that the property is not the disc's own, and AccessObject and the get and
    // set handlers then turn to the base class. A new property needs its type here and a case in
    // the value switches, and one in PropertyApplies if some discs lack it.
    switch (property) {
    case 'pnam':
    case 'aTit':
    case 'tDsc':
    case 'sTxt':
    case 'aTrk':
    case 'Auto':
        return typeUnicodeText;
    case 'sCod':
    case 'DRna':
    case 'DRnt':
    case 'DRsi':
    case 'cBlk':
    case 'sBlk':
    case 'mByt':
        return typeSInt32;
    case 'Boot':
    case 'Opti':
    case 'RsAl':
    case 'ApVN':
    case 'UAEx':
    case 'pMen':
    case kCDTextProperty:
        return typeBoolean;
    case 'Volu':
        return 'file';
    case 'VAst':
        return typeAEList;
    case 'isoF':
    case 'isoN':
    case 'fsTY':
    case 'wrSp':
    case 'pVFo':
        return typeEnumerated;
    case 'pscb':
    case 'sID ':
    case 'pslu':
        return typeSInt16;
    default:
        return 0;
    }
}

void CDiscAE::AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                           DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon) {
    if (desiredClass == cProperty) {
        DescType property = GetProperty(keyData);
        if (DescType type = PropertyType(property)) {
            auto made = std::make_unique<CProperty>(this, property, type);
            made->MakeToken(token);
            made.release();
            return;
        }
    }
    CAppleEventObject::AccessObject(desiredClass, container, containerClass, keyForm, keyData, token, refCon);
}

void CDiscAE::DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) {
    if (!PropertyType(property))
        return CAppleEventObject::DoPropertyGetDataEvent(property, requestedType, result);
    RequireApplicable(property);
    GetPropertyValue(property, result);
}

// A property of other kinds of disc finds no content of its kind here: the
// script hears which property and which kind, not a bare parameter error.
void CDiscAE::RequireApplicable(DescType property) const {
    CDisc* disc = Disc();
    // Having no disc passes this test, because the message needs a disc type; RequireDisc reports
    // it later where the value needs a disc.
    if (!disc || PropertyApplies(property, disc)) return;
    const std::string text = UScriptTerms::NotADiscPropertyText(property, disc->GetDiscType());
    LException::Throw(paramErr, TCFString(text.c_str(), kCFStringEncodingUTF8));
}

// Looks for the content that each group of properties works on: an ISO tree, its builder, HFS
// volume data or SCSI copy data. The remaining properties apply to every disc. An exception during
// the search means no, so the script gets the message about the kind of disc instead. The XA case
// of 'isoF' has to match ISOFormat.
bool CDiscAE::PropertyApplies(DescType property, CDisc* disc) const {
    try {
        switch (property) {
        case 'RsAl':
            return bool(FindISOContent());
        case 'ApVN':
        case 'UAEx':
        case 'isoN':
            return ISOBuilder() != nullptr;
        case 'isoF':
            return ISOBuilder() != nullptr || disc->GetDiscType() == kXADiscType;
        case 'Volu':
        case 'Opti':
        case 'Boot':
        case 'Auto':
            return UDisc::GetHFSVolumeData(disc) != nullptr;
        case 'pscb':
        case 'sID ':
        case 'pslu':
        case 'cBlk':
        case 'sBlk':
        case 'mByt':
            return UDisc::GetSCSIData(disc) != nullptr;
        default:
            return true;
        }
    } catch (const LException&) {
        return false;
    }
}

// Call RequireApplicable first, as DoPropertyGetDataEvent does: the results of GetHFSVolumeData
// and GetSCSIData are used here without a test for null.
void CDiscAE::GetPropertyValue(DescType property, AEDesc* result) {
    switch (property) {
    case 'pnam':
    case 'aTit':
        return CreateUnicodeStringDesc(UDisc::GetDiscNameForDisplay(RequireDisc()), result);
    case 'tDsc':
        return CreateUnicodeStringDesc(GetLabelDescription(), result);
    case 'sTxt':
        return CreateUnicodeStringDesc(GetStatusStr(), result);
    case 'sCod':
        return CreateLongDesc(typeSInt32, GetStatusCode(), result);
    case 'aTrk':
        return GetAudioTrackName(result);
    case 'RsAl':
        return CreateBooleanDesc(RequireISOContent().GetResolveAliases(), result);
    case 'ApVN':
        return CreateBooleanDesc(RequireISOBuilder()->GetAppendVersionNumbers(), result);
    case 'UAEx':
        return CreateBooleanDesc(RequireISOBuilder()->GetUseAppleExtensions(), result);
    case 'isoF':
        return CreateEnumDesc('iSoF', CodeOf(kISOFormats, ISOFormat()), result);
    case 'isoN':
        return CreateEnumDesc('iSoN', CodeOf(kNamings, RequireISOBuilder()->GetNaming()), result);
    case 'wrSp':
        return GetWriteSpeedDesc(result);
    case 'pVFo':
        return CreateEnumDesc('pVFo', CodeOf(kVideoFormats, KavorPrefs()->GetVideoFormat()), result);
    case 'VAst':
        return CVideoAssetsAE::GetAssetsDesc(RequireDisc(), result);
    case 'pMen':
        return CreateBooleanDesc(KavorPrefs()->GetMakeOnDiscMenu(), result);
    case kCDTextProperty:
        return CreateBooleanDesc(KavorPrefs()->GetWriteCDText(), result);
    case 'DRna':
        return CreateLongDesc(typeSInt32, RequireDisc()->GetNumAudioTracks(), result);
    case 'DRnt':
        return CreateLongDesc(typeSInt32, RequireDisc()->GetNumTracks(), result);
    case 'DRsi':
        return CreateLongDesc(typeSInt32, RequireDisc()->CalcDiscSize(true, true), result);
    case 'Auto':
        return CreateUnicodeStringDesc(UDisc::GetHFSVolumeData(RequireDisc())->GetAutoStartFile(), result);
    case 'Boot':
        return CreateBooleanDesc(UDisc::GetHFSVolumeData(RequireDisc())->IsBootable(), result);
    case 'Opti': {
        const unsigned char option = UDisc::GetHFSVolumeData(RequireDisc())->GetOptimizeOption();
        // A boolean can tell just two options apart, so a stored value above 1 is an error and is
        // not passed off as false.
        if (option > 1) Fail(paramErr);
        return CreateBooleanDesc(option == 1, result);
    }
    case 'Volu':
        return GetMacVolumeDesc(result);
    case 'cBlk':
        return CreateLongDesc(typeSInt32, long(SInt32(UDisc::GetSCSIData(RequireDisc())->GetNumBlocks())), result);
    case 'sBlk':
        return CreateLongDesc(typeSInt32, long(SInt32(UDisc::GetSCSIData(RequireDisc())->GetStartBlock())), result);
    case 'mByt':
        return CreateLongDesc(typeSInt32, UDisc::GetSCSIData(RequireDisc())->GetMBytes(), result);
    case 'pscb':
    case 'sID ':
    case 'pslu': {
        // The source device's reference, most significant byte first: 1
        // the bus, 2 the id, 3 the unit.
        const DeviceRef device = UDisc::GetSCSIData(RequireDisc())->GetDeviceInfo().reference;
        // The byte number sets the shift: 'sID ' is byte 2, which gives 8 * (3 - 2) = 8 bits, so a
        // reference of 0x00010500 answers 5. The bus is shifted by 16 bits and the unit by none.
        const int byte = property == 'pscb' ? 1 : property == 'sID ' ? 2 : 3;
        const SInt16 part = SInt16((device >> (8 * (3 - byte))) & 0xFF);
        return CreateDesc(typeSInt16, &part, sizeof part, result);
    }
    default:
        // The disc-label description belongs to a program this one does
        // not have.
        Fail(paramErr);
    }
}

// A Mac part changed by script is checked again as the hybrid's Mac part.
void CDiscAE::NotifyHybridData() {
    CDisc* disc = RequireDisc();
    // The numbers are those of kHybridDiscType and kCDExtraDiscType, the two kinds with a Mac part
    // inside a hybrid. On other discs a changed boot, start file or optimize setting needs no
    // further check.
    if (disc->GetDiscType() != 3 && disc->GetDiscType() != 10) return;
    if (auto* hybrid = dynamic_cast<CDataHybrid*>(disc->GetDataTrackData())) hybrid->NewMacVolume();
}

void CDiscAE::GetMacVolumeDesc(AEDesc* result) {
    CMacVolume* volume = UDisc::GetHFSVolumeData(RequireDisc())->GetVolume();
    if (!volume) LException::Throw(paramErr, TCFString("No Mac volume has been chosen for this disc yet: set mac-volume."));
    // The volume is answered as its root directory, so a script can hand the same value back to
    // set it.
    const FSSpec spec = TFSSpec(volume->GetVRefNum(), fsRtDirID).GetFSSpec();
    FailOSErr(AECreateDesc(typeFSS, &spec, sizeof spec, result));
}

// The disc takes the root of the volume that holds the item as its data.
void CDiscAE::SetMacVolume(const AEDesc* data) {
    TFSSpec item;
    if (!GetDescTFSSpec(data, item)) Fail(paramErr);
    CDisc* disc = RequireDisc();
    UDisc::GetHFSVolumeData(disc);
    TFSSpec root(item.GetVolume(), fsRtDirID);
    FailOSErr(disc->ChooseData(&root, nullptr));
}

void CDiscAE::GetWriteSpeedDesc(AEDesc* result) {
    short speed = RequireDisc()->GetCDWriteSpeed();
    // The speed is added to the last character of the code: 8 gives 'WSx8'. From 10 on the sum
    // leaves the digits, 16 for example would end in '@', so the table supplies a letter code such
    // as 'WSxa'.
    DescType code = kSpeedBase + DescType(speed);
    for (const SpeedCode& entry : kSpeedCodes)
        if (entry.speed == speed) code = entry.code;
    CreateEnumDesc('wRsP', code, result);
}

// Nothing is answered for an index that names no audio track.
void CDiscAE::GetAudioTrackName(AEDesc* result) {
    CDisc* disc = RequireDisc();
    long count = disc->GetNumAudioTracks();
    if (fAudioTrackIndex < 1 || fAudioTrackIndex > count) return;
    long seen = 0;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        CTrackData* content = track ? track->GetTrackData() : nullptr;
        // The tests stand in this order so that seen counts audio tracks alone. With data in track
        // 1 and audio in tracks 2 and 3, index 2 finds track 3.
        if (!track || track->GetTrackType() != CTrack::kCDDA || ++seen != fAudioTrackIndex || !content)
            continue;
        TCFString name, info;
        content->GetDescription(name, info, nullptr);
        return CreateUnicodeStringDesc(name, result);
    }
}

void CDiscAE::SetAudioTrackName(const AEDesc* data) {
    CDisc* disc = RequireDisc();
    long count = disc->GetNumAudioTracks();
    // An index that names no audio track, or a value that is not Unicode text, changes nothing and
    // raises no error.
    if (fAudioTrackIndex < 1 || fAudioTrackIndex > count || data->descriptorType != typeUnicodeText) return;
    TCFString title = GetDescTCFString(data);
    long seen = 0;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        if (!track || track->GetTrackType() != CTrack::kCDDA || ++seen != fAudioTrackIndex) continue;
        if (CTrackData* content = track->GetTrackData()) content->SetTrackTitle(&title);
        return;
    }
}

void CDiscAE::DoPropertySetDataEvent(DescType property, const AEDesc* data) {
    const DescType type = PropertyType(property);
    if (!type) return CAppleEventObject::DoPropertySetDataEvent(property, data);
    StContentsRefresh refresh(fDocument);
    FailIfWriting();
    RequireApplicable(property);
    try {
        SetPropertyValue(property, data);
    } catch (const LException& e) {
        // A bare "wrong type" does not tell a script's author what to give.
        if (!e.GetMessage().IsEmpty() || (e.GetErrorCode() != errAETypeError && e.GetErrorCode() != errAECoercionFail))
            throw;
        // The error code stays the same and gains a sentence suited to the property's type. An
        // exception that brings its own message, or another code, has already been passed on
        // unchanged.
        LException::Throw(e.GetErrorCode(), TCFString(WrongValueText(type)));
    }
}

const char* CDiscAE::WrongValueText(DescType type) {
    switch (type) {
    case typeUnicodeText:
        return "The value is not a text of at least one character: an empty text names nothing here.";
    case typeBoolean:
        return "The value is not true or false.";
    case typeSInt32:
    case typeSInt16:
        return "The value is not a whole number.";
    case typeEnumerated:
        return "The value is not one of the property's words (kavorctl --help lists them).";
    default:
        return "The value is not a file or folder.";
    }
}

void CDiscAE::SetPropertyValue(DescType property, const AEDesc* data) {
    switch (property) {
    case 'pnam':
    case 'aTit':
        return DoSetDiscName(GetDescTCFString(data));
    case 'aTrk':
        return SetAudioTrackName(data);
    case 'RsAl':
        return RequireISOContent().SetResolveAliases(GetDescBoolean(data));
    case 'ApVN':
        return RequireISOBuilder()->SetAppendVersionNumbers(GetDescBoolean(data));
    case 'UAEx': {
        RequireISOBuilder()->SetUseAppleExtensions(GetDescBoolean(data));
        // The Apple extensions take space in the directory records, so the content is worked out
        // again once the setting has changed.
        return RequireISOContent().Recalc();
    }
    case 'isoF': {
        // The word is translated first, so an unknown one fails whatever the disc is.
        long xa = ValueOf(kISOFormats, GetDescEnum(data));
        // A CD-ROM XA disc is XA before it holds a volume, and cannot be
        // anything else.
        if (!ISOBuilder() && RequireDisc()->GetDiscType() == kXADiscType) {
            // 'CDRX' asks for what the disc already is and succeeds without a change; 'CDRo' is
            // refused.
            if (!xa) Fail(paramErr);
            return;
        }
        return RequireISOBuilder()->SetDiscType((unsigned char)xa);
    }
    case 'isoN':
        return SetISONaming(GetDescEnum(data));
    case 'wrSp': {
        CKavorPrefs* prefs = KavorPrefs();
        // The value sent is not looked at: CDs and DVDs are both set to the highest speed.
        prefs->SetCDWriteSpeed(kHighestSpeed);
        prefs->SetDVDWriteSpeed(kHighestSpeed);
        return;
    }
    case 'pVFo':
        return fDocument->SetDiscSubtype(ValueOf(kVideoSubtypes, GetDescEnum(data)));
    case 'Auto':
        UDisc::GetHFSVolumeData(RequireDisc())->SetAutoStartFile(GetDescTCFString(data));
        return NotifyHybridData();
    case 'Boot':
        UDisc::GetHFSVolumeData(RequireDisc())->SetBootable(GetDescBoolean(data));
        return NotifyHybridData();
    case 'Opti':
        UDisc::GetHFSVolumeData(RequireDisc())->SetOptimizeOption(GetDescBoolean(data) ? 1 : 0);
        return NotifyHybridData();
    case 'Volu':
        return SetMacVolume(data);
    case 'cBlk':
    case 'sBlk':
    case 'mByt':
        return SetCopyRange(property, GetDescLong(data));
    case 'pscb':
    case 'sID ':
    case 'pslu':
        return SetSourceDevice(property, ScriptByte(data));
    case 'pMen':
        KavorPrefs()->SetMakeOnDiscMenu(GetDescBoolean(data));
        // The fill gauge is marked as well, because a menu adds to what goes on the disc. The
        // CD-Text setting below just needs the drawer.
        return UKavorGUI::UpdateGUI(UKavorGUI::kFormatsDrawer | UKavorGUI::kFillIndicator);
    case kCDTextProperty:
        // The formats drawer's check box: the preference, which the drawer
        // shows again.
        KavorPrefs()->SetWriteCDText(GetDescBoolean(data));
        return UKavorGUI::UpdateGUI(UKavorGUI::kFormatsDrawer);
    case 'sTxt':
    case 'sCod':
    case 'tDsc':
    case 'DRna':
    case 'DRnt':
    case 'DRsi':
        // These six can be read but have no setter of their own, so the base class gives the
        // answer.
        return CAppleEventObject::DoPropertySetDataEvent(property, data);
    default:
        Fail(paramErr);
    }
}

// A range is set on a chosen device and within its blocks; the script hears
// which of the two it missed.
void CDiscAE::SetCopyRange(DescType property, long value) {
    CDataRawDisk* copy = UDisc::GetSCSIData(RequireDisc());
    const tDeviceInfo& device = copy->GetDeviceInfo();
    // A peripheral type of -1 marks a copy whose device has not been chosen. This is tested first,
    // because a range means nothing without the device's block count.
    if (device.peripheralType == -1)
        LException::Throw(paramErr, TCFString("No source device has been chosen for this copy yet: set source-unit "
                                              "(and source-bus) and then source-id first."));
    if (value < 0) LException::Throw(paramErr, TCFString("Blocks and megabytes are counted from 0: the value is below 0."));
    try {
        if (property == 'cBlk') copy->SetNumBlocks(value);
        else if (property == 'sBlk') copy->SetStartBlock(value);
        else copy->SetMBytes(value);
    } catch (const LException& e) {
        if (e.GetErrorCode() != paramErr || !e.GetMessage().IsEmpty()) throw;
        // The message pairs the refused value with the stored other half of the range. On a device
        // of 1000 blocks with the start at 900, asking for 200 blocks reads "from block 900, 200
        // blocks would pass its end". When the start is refused, the stored number of blocks is
        // named instead.
        const bool start = property == 'sBlk';
        const std::string length = property == 'mByt' ? std::to_string(value) + " MB"
                                                      : std::to_string(start ? copy->GetNumBlocks() : value) + " blocks";
        const std::string text = "The copy must lie within the device's " + std::to_string(device.blockCount) +
                                 " blocks: from block " + std::to_string(start ? value : long(copy->GetStartBlock())) +
                                 ", " + length + " would pass its end.";
        LException::Throw(paramErr, TCFString(text.c_str(), kCFStringEncodingUTF8));
    }
}

// A part of the source device's address that names no device leaves the
// copy without a source; the script hears which address that was.
void CDiscAE::SetSourceDevice(DescType property, unsigned char value) {
    CDataRawDisk* copy = UDisc::GetSCSIData(RequireDisc());
    // 255 tells SetDevice to leave a part as it is, so each property changes its own part and
    // keeps the other two: 'sID ' with 5 calls SetDevice(255, 5, 255).
    const unsigned char bus = property == 'pscb' ? value : 255;
    const unsigned char id = property == 'sID ' ? value : 255;
    const unsigned char unit = property == 'pslu' ? value : 255;
    // The device dialog finds every device, disks and tapes too, before it
    // lists them; a script naming one needs the same search first.
    if (id != 255) UDevices::ScanAllBuses(nullptr, nullptr, nullptr, kScanAllDevices);
    try {
        copy->SetDevice(bus, id, unit);
    } catch (const LException& e) {
        if (e.GetErrorCode() != paramErr || !e.GetMessage().IsEmpty()) throw;
        // The reference carries the bus, the id and the unit in its three lower bytes, the layout
        // that GetPropertyValue takes apart as well: 0x00020301 reads as bus 2, id 3, unit 1.
        const DeviceRef device = copy->GetDeviceInfo().reference;
        const std::string text = "No ready device with blocks that can be copied answers at bus " +
                                 std::to_string((device >> 16) & 0xFF) + ", id " + std::to_string((device >> 8) & 0xFF) +
                                 ", unit " + std::to_string(device & 0xFF) + ".";
        LException::Throw(paramErr, TCFString(text.c_str(), kCFStringEncodingUTF8));
    }
}

void CDiscAE::SetISONaming(DescType value) {
    long naming = ValueOf(kNamings, value);
    CISOBuilder* builder = RequireISOBuilder();
    // Asking for the naming already in use ends here and spares the pass over the names. Otherwise
    // the order matters: the builder needs the new rule before UpdateNames applies it, and Recalc
    // has to see the finished names.
    if (builder->GetNaming() == naming) return;
    builder->SetNaming((unsigned char)naming);
    FailOSErr(builder->UpdateNames(0, true));
    RequireISOContent().Recalc();
}

void CDiscAE::DoSetDiscName(const TCFString& whole) {
    const TCFString name = CutVolumeTitle(whole);
    CDisc* disc = RequireDisc();
    disc->SetDiscName(name);
    // An audio disc has its name and no ISO root to carry it. On other discs with a builder the
    // root is renamed too, or, where there is none yet, a root of that name is made and marked as
    // named by the user.
    if (disc->GetDiscType() != kAudioDiscType) {
        if (CISOBuilder* builder = ISOBuilder()) {
            if (builder->GetRoot()) {
                FailOSErr(builder->Rename(builder->GetRoot()->GetID(), 0, name));
            } else if (builder->AddDirectory(0, name, nullptr, nullptr) == noErr) {
                MarkNewRoot(builder);
            }
        }
    }
    fDocument->RefreshContentsPane(true, true);
}
