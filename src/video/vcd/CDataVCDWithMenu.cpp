/*
 * Builds the data track of a Video CD or Super Video CD with its play lists and still items.
 * Finalize runs in passes: each one refills the info, entries and track tables in memory and
 * refers to the movie and audio tracks at their current starts, while the first also settles the
 * menu level and adds the list files and stills. The layout is then ordered and padded so that the
 * files lie at the sectors the tables name. At menu level 0 menu pages are drawn, at 1 the lists
 * and slides go in without them, and at 2 there are neither lists nor stills.
 */
#include "src/video/vcd/CDataVCDWithMenu.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/app/CKavorPrefs.h"
#include "src/assets/UKavorConvertedItems.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/contents/vcd/CDataMPEG.h"
#include "src/disc/CDisc.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/video/disc/UEncodedItems.h"
#include "src/video/menus/CVideoMenuGenerator.h"
#include "src/video/vcd/CVCDListFactory.h"
#include "src/video/vcd/UVCDStills.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr SInt32 kNoObject = 'nilP';
constexpr long kBlock = 2048;
constexpr long kFramesPerSecond = 75;
// Two seconds of sectors, added to a sector number of the disc to get the address written in
// minutes, seconds and frames.
constexpr long kLeadIn = 150;
constexpr UInt32 kMPEGSubmode = 0x60;
constexpr long kAudioSubheader = -1;
// In units of 1/90000 second, like the durations and record times of the encoded movies.
constexpr long kHalfSecond = 45000;

void ThrowIf(OSErr err) {
    if (err) LException::Throw(err);
}

// Holds for 0 to 99, one decimal digit in each half of the byte: 47 becomes 0x47.
UInt8 BCD(long n) { return UInt8((n / 10) << 4 | (n % 10)); }

// The BCD minutes, seconds and frames of a sector count.
void WriteMSF(UInt8* at, long sectors) {
    // 4650 sectors give 4650 / 4500 = 1 minute, 62 % 60 = 2 seconds and 0 frames, stored as 01 02
    // 00. The minutes are not wrapped, so the count has to stay below 100 minutes, or 450000
    // sectors.
    at[0] = BCD(sectors / (60 * kFramesPerSecond));
    at[1] = BCD(sectors / kFramesPerSecond % 60);
    at[2] = BCD(sectors % kFramesPerSecond);
}

// The fallback serves when there are no preferences at all. PALPreferred passes 1, so the answer
// is then not PAL.
short Preference(short (CKavorPrefs::*get)(), short fallback) {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    return prefs ? (prefs->*get)() : fallback;
}

bool PALPreferred() { return Preference(&CKavorPrefs::GetTVFormat, 1) == 2; }

bool OnDiscMenu() {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    return prefs && prefs->GetMakeOnDiscMenu();
}

// The n-th movie of the list: the asset of MPEG track n + 1.
KavorMediaAsset* MovieAsset(KavorMediaAssetList* assets, long n) {
    // n counts down on movies alone, as the test of the kind comes first. With a movie, a
    // slideshow and a movie, n = 2 gives the third asset; a number past the last movie gives null.
    for (long a = 1; a <= assets->GetNumberOfAssets(); ++a) {
        KavorMediaAsset* asset = assets->GetNthAsset(a);
        if (asset->IsMovieAsset() && --n == 0) return asset;
    }
    return nullptr;
}

} // namespace

CDataVCDWithMenu::CDataVCDWithMenu(bool svcd, bool blackFiller)
    : CDataVCD(svcd), fBlackFiller(blackFiller), fMenuLevel(OnDiscMenu() ? 0 : 1) {
    // Segment items are real-time files: the track is written in raw
    // sectors whatever it holds, as the format's players expect.
    ThrowIf(GetBuilder()->SetSectorSize(2352));
    ThrowIf(GetBuilder()->AddDirectory(0, NameOf(kSegmentFolder), nullptr, nullptr));
    Recalc();
}

CDataVCDWithMenu::~CDataVCDWithMenu() = default;

// Without 'required' a missing folder gives 0, which is also the number the root is addressed by
// here, so a caller has to test for it before use.
UInt32 CDataVCDWithMenu::Folder(ENames name, bool required) {
    tISO9660Node node{};
    const OSErr err = GetBuilder()->GetNodeInfo(0, NameOf(name), node);
    if (err && required) LException::Throw(err);
    return err ? 0 : node.subdirectoryID;
}

// The bytes are those of the file held in memory: callers write through the pointer and store
// nothing back. It is good only as long as the handle is not resized.
UInt8* CDataVCDWithMenu::MemoryFile(UInt32 folder, ENames name) {
    Handle data = GetBuilder()->LoadFileIntoMemory(folder, NameOf(name));
    if (!data) LException::Throw(kNoObject);
    return reinterpret_cast<UInt8*>(*data);
}

// The folder is made at the first call and then shared by the list files and the menu stills. The
// member is set last, so an exception on the way leaves it empty and the next call tries again.
const TFSSpec& CDataVCDWithMenu::GetTempFolderSpec() {
    if (!fTempFolder) {
        TFSSpec folder = UKavorConvertedItems::GetUniqueItemSpec(TCFString("VCD.tmp"), 0);
        UFSSpec::CreateFolder(folder);
        fTempFolder = std::make_unique<TFSSpec>(folder);
    }
    return *fTempFolder;
}

void CDataVCDWithMenu::Finalize(CDisc* disc, short pass) {
    if (!disc) LException::Throw(kNoObject);
    CISOBuilder* builder = GetBuilder();
    // Settled once, in the first pass, because the files added there depend on it; later passes
    // keep the same level.
    if (pass == 1) fMenuLevel = CVCDListFactory::AdjustMenuLevel(disc, fMenuLevel);
    const short tracks = disc->GetNumTracks();
    // Both arrays are indexed by track number less one.
    std::vector<long> starts(size_t(tracks) + 1), lengths(size_t(tracks) + 1);
    disc->CalcTrackStarts(starts.data(), lengths.data());
    RemoveAllOptionalFiles(pass == 1);
    const UInt32 mpeg = Folder(kMPEGFolder, true), cdi = Folder(kCDIFolder, true);
    const UInt32 info = Folder(kInfoFolder, true);
    // The 0 is never used as a folder: what reads it below is skipped at level 2.
    const UInt32 segment = fMenuLevel == 2 ? 0 : Folder(kSegmentFolder, true);
    UInt8* infoBytes = MemoryFile(info, kInfoFile);
    UInt8* entries = MemoryFile(info, kEntriesFile);
    UInt8* trackTable = IsSVCD() ? MemoryFile(info, kTracksFile) : nullptr;
    // The standard bits are set with an OR, so those of an earlier pass have to go first. Thirteen
    // bytes hold 104 bits, one for each track from the second.
    std::memset(infoBytes + 0x1E, 0, 13);
    std::memset(infoBytes + 0x2C, 0, kBlock - 0x2C);
    // Two bytes for the count and 2000 for the entries, which at four bytes each makes 500.
    std::memset(entries + 0x0A, 0, 2 + 2000);
    if (trackTable) std::memset(trackTable + 0x0A, 0, kBlock - 0x0A);
    FillTrackTables(disc, pass, infoBytes, entries, trackTable, cdi, mpeg, starts.data(), lengths.data());
    if (pass == 1) {
        AddQTMovies(disc);
        if (fMenuLevel != 2) CreateAndAddSegmentPlayItems(dynamic_cast<CVideoDisc*>(disc));
    }
    // The sort goes by the names made here, so it has to come second.
    ThrowIf(builder->CreateISONames(0, true));
    ThrowIf(builder->SortByISONames(0, true));
    CISOLayout* layout = builder->CreateLayout();
    if (!layout) LException::Throw(kNoObject);
    builder->PrepareToBuild();
    OrderFirstFiles(layout, info);
    const long directory = builder->GetNumDirectorySectors();
    if (directory > kSystemArea) LException::Throw(paramErr);
    // OrderFirstFiles has just put the info files at the front. Padding inserted at position 1
    // pushes them back, so that they begin at the same sector however many sectors the directories
    // take. Directories too large for that area are refused above.
    if (directory < kSystemArea) layout->InsertPaddingSectors(1, kSystemArea - directory, 0);
    if (fMenuLevel != 2) PadSegmentItemsAndFixupInfoVCD(layout, infoBytes, fSegmentItems);
    // The padding and the new order have moved the files; the positions asked for below need this
    // second run.
    builder->PrepareToBuild();
    if (fMenuLevel != 2 && fSegmentItems > 0) {
        // The address the players look for the items at, from where they lie.
        long start = 0;
        Int64 length;
        ThrowIf(builder->GetNodePosition(segment, UVCDStills::ItemName(1, IsSVCD()), start, length));
        // This replaces the address reckoned from the list file's size, which stands only when
        // there are no items. A start of 300 gives 450 sectors, or 00 06 00; the address is kept
        // in whole seconds, with the frames byte cleared.
        WriteMSF(infoBytes + 0x30, start + kLeadIn);
        infoBytes[0x32] = 0;
    }
    if (IsSVCD()) FillSearchDatFile(dynamic_cast<CVideoDisc*>(disc), info);
    // The count of the laid-out volume stands: an estimate would lose the
    // padding.
    layout->StoreLayout();
}

// The first loop takes the movie tracks from track 2 up to the first audio track, the second takes
// the audio tracks. Starts and lengths come from the caller, so the references follow the tracks
// when another pass finds them moved.
void CDataVCDWithMenu::FillTrackTables(CDisc* disc, short pass, UInt8* info, UInt8* entries, UInt8* tracks,
                                       UInt32 cdi, UInt32 mpeg, const long* starts, const long* lengths) {
    CISOBuilder* builder = GetBuilder();
    auto* video = dynamic_cast<CVideoDisc*>(disc);
    KavorMediaAssetList* assets = video ? video->GetAssets() : nullptr;
    long count = 0;
    const short total = disc->GetNumTracks();
    for (short i = 2; i <= total; ++i) {
        CTrack* track = disc->NthTrack(i);
        // The movie tracks are taken to lie together before the audio; a movie after an audio
        // track would not be listed.
        if (track->GetTrackType() == CTrack::kCDDA) break;
        auto* content = dynamic_cast<CDataMPEG*>(track->GetTrackData());
        if (!content) LException::Throw(paramErr);
        const long k = i - 2;
        // Track 11 has k = 9 and sets bit 1 of the byte at 0x1F.
        if (content->IsPAL()) info[0x1E + k / 8] |= UInt8(1 << (k % 8));
        // Past the limit a track gets no entry point, but its files are still added.
        if (count < kMostEntries) {
            UInt8* entry = entries + 0x0C + 4 * count;
            entry[0] = BCD(i);
            WriteMSF(entry + 1, starts[i - 1] + kLeadIn);
            ++count;
        }
        unsigned char name[16];
        MPEGFileName(i, name);
        const TCFString fileName(name);
        // Each movie also gets a file of five zero bytes in the other folder, under the same name.
        Handle stub = NewHandleClear(5);
        if (!stub) LException::Throw(memFullErr);
        ThrowIf(builder->AddMemoryFile(cdi, fileName, stub, true, nullptr));
        // The number of the movie goes into the top byte and the submode into the second lowest:
        // track 2 gives 0x01006000.
        const long subheader = long(UInt32(i - 1) << 24 | kMPEGSubmode << 8);
        // The file refers to sectors of the movie's own track and leaves out the margins around
        // the stream, so no movie data is copied into this one.
        ThrowIf(builder->AddTrackReference(mpeg, fileName, starts[i - 1] + kFrontMargin, lengths[i - 1] - kMargins,
                                           subheader));
        // Play times are entered only in the second pass; in the first the table stays cleared.
        if (tracks && pass == 2 && assets && i - 1 <= assets->GetNumberOfAssets()) {
            const tEncodedMovie* movie = UEncodedItems::GetMovie(MovieAsset(assets, i - 1));
            if (movie) {
                const SInt64 longest = std::max(movie->videoDuration, movie->audioDuration);
                // Multiplying first keeps the part of a second: 5445000 units, or 60.5 seconds,
                // give 4537 sectors and the bytes 01 00 37.
                WriteMSF(tracks + 0x0B + 3 * (i - 2), long(longest * kFramesPerSecond / 90000));
                tracks[0x0B + 3 * (total - 1) + (i - 2)] = content->IsPAL() ? 29 : 13;
                // Rewritten for each movie found, so the last one leaves its number as the count.
                tracks[0x0A] = UInt8(i - 1);
            }
        }
        content->SetTrackNumber(i);
    }
    WriteBE16(entries + 0x0A, UInt16(count));
    // The audio folder exists only on a disc with audio tracks. These files cover the whole track,
    // without margins, and are numbered by track: track 5 becomes AUDIO05.DAT.
    if (disc->GetNumAudioTracks() > 0) {
        UInt32 cdda = 0;
        ThrowIf(builder->AddDirectory(0, NameOf(kCDDAFolder), nullptr, &cdda));
        for (short j = 2; j <= total; ++j) {
            CTrack* track = disc->NthTrack(j);
            if (track->GetTrackType() != CTrack::kCDDA) continue;
            char name[16];
            std::snprintf(name, sizeof name, "AUDIO%02d.DAT", j);
            ThrowIf(builder->AddTrackReference(cdda, TCFString(name), starts[j - 1], lengths[j - 1], kAudioSubheader));
        }
    }
}

long CDataVCDWithMenu::PositionOf(CISOLayout* layout, UInt32 folder, const TCFString& name) {
    tISO9660Node node{};
    ThrowIf(GetBuilder()->GetNodeInfo(folder, name, node));
    for (long i = 1; i <= layout->GetNumItems(); ++i) {
        UInt32 dir = 0;
        long entry = 0;
        layout->GetNode(i, &dir, &entry);
        // The folder and the index have to match together, since the index is looked up within a
        // folder. Positions count from 1; a node that the layout does not hold ends in fnfErr.
        if (dir == folder && entry == node.index) return i;
    }
    LException::Throw(fnfErr);
}

// Gives the info files the positions 1 upwards. The PSD file has to be the last of them, because
// the padding and the segment items are put in directly behind it.
void CDataVCDWithMenu::OrderFirstFiles(CISOLayout* layout, UInt32 infoFolder) {
    std::vector<ENames> first = {kInfoFile, kEntriesFile};
    if (fMenuLevel != 2) {
        first.push_back(kLOTFile);
        first.push_back(kPSDFile);
    }
    long index = 1;
    for (ENames name : first) {
        tISO9660Node node{};
        ThrowIf(GetBuilder()->GetNodeInfo(infoFolder, NameOf(name), node));
        layout->SetFilePosition(infoFolder, node.index, index++);
    }
}

// Lays the segment items out behind the PSD file, each followed by its padding, and enters their
// address, number and kinds in the info file. It needs the order made by OrderFirstFiles and the
// counts left by CreateAndAddSegmentPlayItems.
void CDataVCDWithMenu::PadSegmentItemsAndFixupInfoVCD(CISOLayout* layout, UInt8* info, long count) {
    CISOBuilder* builder = GetBuilder();
    const UInt32 infoFolder = Folder(kInfoFolder, true), segment = Folder(kSegmentFolder, true);
    long psdStart = 0;
    Int64 psdLength;
    ThrowIf(builder->GetNodePosition(infoFolder, NameOf(kPSDFile), psdStart, psdLength));
    const long psdSize = long(psdLength.Value());
    WriteBE32(info + 0x2C, UInt32(psdSize));
    // Rounds up to whole blocks: a list file of 2049 bytes takes two sectors.
    const long psdEnd = kFirstPSDSector + (psdSize + kBlock - 1) / kBlock;
    const long segmentStart = SegmentAreaStart(psdSize);
    // The next free position in the layout. A file and a padding take one position each, whatever
    // their length, so it goes up by one for either.
    long next = PositionOf(layout, infoFolder, NameOf(kPSDFile)) + 1;
    if (segmentStart > psdEnd) layout->InsertPaddingSectors(next++, segmentStart - psdEnd, 0);
    WriteMSF(info + 0x30, segmentStart + kLeadIn);
    info[0x32] = 0;
    info[0x33] = 8;
    WriteBE16(info + 0x34, UInt16(fHighestListID));
    WriteBE16(info + 0x36, UInt16(count));
    // One value serves all the items. It follows the same preference that chooses the setting of
    // the menu stills; PAL is 16 more than NTSC for both disc kinds.
    const UInt8 content = IsSVCD() ? (PALPreferred() ? 20 : 4) : (PALPreferred() ? 24 : 8);
    for (long n = 1; n <= count; ++n) {
        info[0x38 + n - 1] = content;
        const TCFString name = UVCDStills::ItemName(n, IsSVCD());
        tISO9660Node node{};
        ThrowIf(builder->GetNodeInfo(segment, name, node));
        layout->SetFilePosition(segment, node.index, next++);
        // The item files are counted in raw sectors, not in blocks of 2048 bytes, and a part of a
        // sector counts as a whole one.
        const long sectors = long((node.dataLength.Value() + UVCDStills::kRawSize - 1) / UVCDStills::kRawSize);
        const long padded = PaddedItemSectors(sectors);
        if (padded > sectors) layout->InsertPaddingSectors(next++, padded - sectors, 0);
    }
}

// Writes the play lists to temporary files and adds them, then adds the stills. The menu pages
// take the first item numbers and the slides go on from there: two pages and three slides become
// items 1 to 2 and 3 to 5.
void CDataVCDWithMenu::CreateAndAddSegmentPlayItems(CVideoDisc* disc) {
    if (!disc) LException::Throw(kNoObject);
    const UInt32 segment = Folder(kSegmentFolder, true), info = Folder(kInfoFolder, true);
    KavorMediaAssetList* assets = disc->GetAssets();
    if (!assets) LException::Throw(kNoObject);
    CVCDListFactory factory(assets, fMenuLevel, fBlackFiller);
    factory.BuildAllLists();
    // The offsets need the finished lists, and the files written below need both.
    factory.CalculateAllListOffsets();
    TFSSpec psd = GetTempFolderSpec(), lot = GetTempFolderSpec();
    psd.SetName(NameOf(kPSDFile));
    lot.SetName(NameOf(kLOTFile));
    factory.BuildPSD(psd);
    factory.BuildLOT(lot);
    const TCFString psdName = NameOf(kPSDFile), lotName = NameOf(kLOTFile);
    ThrowIf(GetBuilder()->AddHFSNode(info, psd, &psdName, false, nullptr, nullptr));
    ThrowIf(GetBuilder()->AddHFSNode(info, lot, &lotName, false, nullptr, nullptr));
    fSegmentItems = 0;
    fHighestListID = 0;
    if (fMenuLevel == 0) {
        const bool pal = PALPreferred();
        const auto setting = IsSVCD() ? (pal ? UVideoStills::kSVCDMenuPAL : UVideoStills::kSVCDMenuNTSC)
                                      : (pal ? UVideoStills::kVCDMenuPAL : UVideoStills::kVCDMenuNTSC);
        CVideoMenuGenerator generator(setting, 3, disc->GetDiscName());
        AddMenuStillsToLayout(generator.GenerateMenuItems(*assets, GetTempFolderSpec(), fBlackFiller), segment);
    }
    AddUserStillsToLayout(*assets, segment);
    // The factory tells the next free number, so the last one used is one less; it goes into the
    // info file when the items are laid out.
    fHighestListID = factory.GetNextListID() - 1;
}

void CDataVCDWithMenu::AddMenuStillsToLayout(const std::vector<TFSSpec>& items, UInt32 segment) {
    long n = 0;
    for (const TFSSpec& item : items) {
        // Finalize and the padding step look the items up by this same numbered name, so the
        // numbers have to run from 1 without gaps.
        const TCFString name = UVCDStills::ItemName(++n, IsSVCD());
        ThrowIf(GetBuilder()->AddHFSNode(segment, item, &name, false, nullptr, nullptr));
        ThrowIf(GetBuilder()->SetIsRTF(segment, name, true, false));
    }
    fSegmentItems = n;
}

void CDataVCDWithMenu::AddUserStillsToLayout(KavorMediaAssetList& list, UInt32 segment) {
    long n = fSegmentItems;
    for (long a = 1; a <= list.GetNumberOfAssets(); ++a) {
        auto* show = dynamic_cast<KavorMediaAssetSlideshow*>(list.GetNthAsset(a));
        if (!show) continue;
        for (long s = 1; s <= show->GetNumberOfItems(); ++s) {
            const TFSSpec* item = UEncodedItems::GetStill(show->GetNthSlide(s));
            // A slide without its encoded still stops the work; leaving it out would shift the
            // numbers of all the items after it.
            if (!item) LException::Throw(kNoObject);
            const TCFString name = UVCDStills::ItemName(++n, IsSVCD());
            ThrowIf(GetBuilder()->AddHFSNode(segment, *item, &name, false, nullptr, nullptr));
            ThrowIf(GetBuilder()->SetIsRTF(segment, name, true, false));
        }
    }
    fSegmentItems = n;
}

// Joins the records of all the movies into one running time and stores the disc address for each
// half second of it. Without a list of assets the file keeps its heading and a count of zero.
void CDataVCDWithMenu::FillSearchDatFile(CVideoDisc* disc, UInt32 infoFolder) {
    UInt8* search = MemoryFile(infoFolder, kSearchFile);
    std::memset(search, 0, size_t(kSearchSize));
    std::memcpy(search, "SEARCHSV", 8);
    search[8] = 1;
    search[0x0C] = 1;
    KavorMediaAssetList* assets = disc ? disc->GetAssets() : nullptr;
    if (!assets) return;
    const short tracks = disc->GetNumTracks();
    std::vector<long> starts(size_t(tracks) + 1), lengths(size_t(tracks) + 1);
    disc->CalcTrackStarts(starts.data(), lengths.data());
    std::vector<std::pair<SInt64, long>> records;
    SInt64 before = 0;
    for (long m = 1;; ++m) {
        KavorMediaAsset* asset = MovieAsset(assets, m);
        const tEncodedMovie* movie = asset ? UEncodedItems::GetMovie(asset) : nullptr;
        // The first movie that has no track or no records ends the list, so the running time has
        // no hole in the middle.
        if (!movie || m + 1 > tracks || movie->records.empty()) break;
        const SInt64 first = movie->records.front().time;
        SInt64 last = first;
        for (const tStreamRecord& record : movie->records) {
            // The largest time is sought because the last record need not be the latest.
            last = std::max(last, record.time);
            // Times start at the movie's first record and go on from the movies before: if the
            // first spans 900000 units, the second begins at 900000. Movie m lies on track m + 1,
            // whose start is at index m.
            records.emplace_back(before + record.time - first, starts[size_t(m)] + kFrontMargin + record.sector);
        }
        before += last - first;
    }
    const std::vector<long> points = ScanPoints(records, kMostScanPoints);
    const long count = long(points.size());
    for (long n = 0; n < count; ++n) WriteMSF(search + 0x0D + 3 * n, points[size_t(n)] + kLeadIn);
    WriteBE16(search + 0x0A, UInt16(count));
}

void CDataVCDWithMenu::PrepareToWrite(CProgressIndicator*) {
    CheckCDR();
    // The layout of the finalisation, with its padding, stays.
    GetBuilder()->PrepareToBuild();
}

// The stills and list files were added as files on disk, so they can go only once the writing is
// over.
void CDataVCDWithMenu::DoneWriting() {
    CDataVCD::DoneWriting();
    try {
        UKavorConvertedItems::RemoveAllTempFilesAndFolders();
    } catch (...) {
        // Left-over temporaries go with the next cleaning.
    }
}

// Rounds the end of the list file up to a multiple of kSegmentAlign; an end already on one stays,
// and no padding is then inserted.
long CDataVCDWithMenu::SegmentAreaStart(long psdBytes) {
    const long psdEnd = kFirstPSDSector + (psdBytes + kBlock - 1) / kBlock;
    return (psdEnd + kSegmentAlign - 1) / kSegmentAlign * kSegmentAlign;
}

long CDataVCDWithMenu::PaddedItemSectors(long sectors) {
    // Leaves at least two sectors of padding behind each item. One of kItemAlign - 2 sectors fills
    // a single unit exactly, while one sector more takes two units.
    return (sectors + 2 + kItemAlign - 1) / kItemAlign * kItemAlign;
}

// A record is the nearest to the half second aimed at once the next one
// lies farther from it; a gap of more than half a second repeats the
// address for each half second it spans. The last record is never the
// nearest of anything: no later one shows the distance growing.
std::vector<long> CDataVCDWithMenu::ScanPoints(const std::vector<std::pair<SInt64, long>>& records, long most) {
    std::vector<long> points;
    // A distance of -1 means that there is no record before this one to compare with.
    SInt64 target = 0, previousDistance = -1;
    long previousAddress = 0;
    for (const auto& [time, address] : records) {
        if (long(points.size()) >= most) break;
        SInt64 d = time > target ? time - target : target - time;
        // With records at 0, 30000, 60000 and 90000, the second one stores the first's address and
        // moves the target to 45000. The third is as near as the second and takes its place, as
        // only a greater distance counts; the fourth then stores the third's address.
        if (previousDistance >= 0 && d > previousDistance) {
            // After a point for 0, records at 200000 and 200040 leave a distance of 155000 to the
            // target 45000. It shrinks through 110000, 65000 and 20000 to below zero, so the
            // address at 200000 is stored four times.
            while (previousDistance >= 0 && long(points.size()) < most) {
                points.push_back(previousAddress);
                target += kHalfSecond;
                previousDistance -= kHalfSecond;
            }
            // The target has moved, so the distance of the present record has to be taken again
            // before it is kept for the next comparison.
            d = time > target ? time - target : target - time;
        }
        previousAddress = address;
        previousDistance = d;
    }
    return points;
}
