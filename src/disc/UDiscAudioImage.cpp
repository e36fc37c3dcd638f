// Audio disc images added to a disc: one CD-DA track per region of the
// image, with the pauses, index-0 parts, flags, codes, name and CD-Text the
// image records.
#include "src/disc/UDisc.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/processes/Sound.h"
#include "resources/Resources.h"
#include "src/contents/bincue/CBinSoundFile.h"
#include "src/contents/bincue/CCueInfo.h"
#include "src/contents/sound/CAudioDiscImageTrack.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/CDisc.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/formats/CImageFileResources.h"
#include "src/images/formats/CSd2MarkersArray.h"
#include "src/images/formats/CSd2RegionDataArray.h"
#include "src/images/formats/ImageFileResources.h"
#include "src/images/formats/ImageResourceFiles.h"

#include <memory>

namespace {

constexpr short kImageErrors = 603;
enum : short { kNoRegionsItem = 1, kTooManyRegionsItem = 3, kBadFormatItem = 4 };
constexpr short kDiscNameStrings = 215;
constexpr short kDefaultNameItem = 8;
constexpr long kFramesPerSector = 588;
constexpr SInt32 kFirstPauseFrames = 88200;
constexpr size_t kMaxISRC = 12;

// The pause a region's track takes, in frames: the silence before it, or
// minus the index-0 part that starts it. Kept in a field the stored record
// does not use.
SInt32& PauseOf(SDII_RegionRec& region) { return region.reserved1; }

bool HasSuffixIgnoringCase(const TFSSpec& file, const char* suffix) {
    return file.GetName().Lowercase().HasSuffix(TCFString(suffix));
}

bool HasDiscRecord(const TFSSpec& file) {
    try {
        StImageResourceFile fork(file);
        Handle record = Get1Resource('KAid', 0);
        if (!record) return false;
        ReleaseResource(record);
        return true;
    } catch (const LException&) {
        return false;
    }
}

bool NamesIndexOne(const SDII_MarkerInfo& marker) {
    TCFString name = TCFString(marker.name).Lowercase();
    return name == TCFString("track start") || name == TCFString("index 1");
}

void ReadCueRegions(const CCueInfo& cue, CSd2RegionDataArray& regions) {
    Handle list = cue.GetRegionList();
    if (!list) LException::Throw(memFullErr);
    CSd2RegionDataArray::ReadList(reinterpret_cast<const UInt8*>(*list), long(GetHandleSize(list)), regions);
    DisposeHandle(list);
}

// Pauses from the gaps between regions; a region whose first marker inside
// it marks the track's start begins with an index-0 part up to there.
void ComputePauses(CSd2RegionDataArray& regions, CSd2MarkersArray& markers) {
    SDII_RegionRec region, previous;
    regions.GetArrayItem(&region, 1);
    PauseOf(region) = kFirstPauseFrames;
    regions.SetArrayItem(&region, 1);
    for (long i = 2; i <= regions.GetNumItems(); ++i) {
        regions.GetArrayItem(&previous, i - 1);
        regions.GetArrayItem(&region, i);
        PauseOf(region) = std::max<SInt32>(region.start - previous.end, 0);
        SDII_MarkerInfo marker;
        if (markers.GetFirstIn(&marker, region.start + 1, region.end - 1) && NamesIndexOne(marker)) {
            PauseOf(region) = -(marker.position - region.start);
            region.start = marker.position;
        }
        regions.SetArrayItem(&region, i);
    }
}

// What a track of the image carries besides its sound.
struct TrackMarks {
    bool preEmphasis;
    bool copyProhibited;
    Str15 isrc;
};

void ApplyMarks(CTrack* track, const TrackMarks& marks) {
    track->SetPreEmphasis(marks.preEmphasis);
    track->SetCopyProhibited(marks.copyProhibited);
    if (marks.isrc[0] <= kMaxISRC) track->SetISRC(marks.isrc);
}

} // namespace

bool UDisc::IsAudioDiscImage(const TFSSpec& file, OSType* type) {
    const OSType fileType = type ? *type : file.GetFileType();
    const bool candidate =
        fileType == 'Sd2f' || HasSuffixIgnoringCase(file, ".sd2f") || HasSuffixIgnoringCase(file, ".kavor");
    if (!candidate) return CBinSoundFile::IsValidBinSoundFile(file);
    if (!HasDiscRecord(file)) return false;
    if (type) *type = 'Sd2f';
    return true;
}

CCDDATrack* UDisc::AddAudioDiscImageTracks(CDisc* disc, const TFSSpec& file, long index, long* added) {
    long count = 0;
    if (added) *added = 0;
    CCueInfo cue;
    const bool binCue = CBinSoundFile::IsValidBinSoundFile(file, cue);
    if (!binCue) {
        short channels = 0, sampleSize = 0;
        double rate = 0;
        ReadSd2CoreResourcesFSSpec(file, &channels, &sampleSize, &rate);
        if (channels != 2 || sampleSize != 2 || rate != 44100.0)
            ReportIFErrAndThrow(kImageErrors, kBadFormatItem, file.GetName());
    }
    std::unique_ptr<CSd2RegionDataArray> regions;
    if (binCue) {
        regions = std::make_unique<CSd2RegionDataArray>();
        ReadCueRegions(cue, *regions);
    } else {
        regions = std::make_unique<CSd2RegionDataArray>(file);
    }
    const long regionCount = regions->GetNumItems();
    if (regionCount < 1) ReportIFErrAndThrow(kImageErrors, kNoRegionsItem, file.GetName());
    if (regionCount > CDisc::kMaxTracks) ReportIFErrAndThrow(kImageErrors, kTooManyRegionsItem, file.GetName());
    SortRegions(*regions);

    // A bin track's sound runs from its index 1 to the next track's, so the
    // part before a bin track's index 1 already ends the track before it:
    // taking it again as an index-0 part would shift every later track.
    std::unique_ptr<CSd2MarkersArray> markers = std::make_unique<CSd2MarkersArray>();
    if (!binCue) markers = std::make_unique<CSd2MarkersArray>(file, 0, 0x7FFFFFFF, 1, 1);
    ComputePauses(*regions, *markers);

    std::unique_ptr<CImageFileResources> records;
    unsigned char upc[16] = {0};
    TCFString imageName;
    if (binCue) {
        cue.GetMCN(upc);
        cue.GetTrackName(0, imageName);
    } else {
        records = std::make_unique<CImageFileResources>(file, short(regionCount));
        std::memcpy(upc, records->GetUPC(), size_t(std::min<UInt8>(records->GetUPC()[0], 13)) + 1);
        imageName = records->GetName();
    }
    if (upc[0] == 0 || upc[0] == CDisc::kMaxUPCLength) disc->SetUPC(upc);
    if (!imageName.IsEmpty() && disc->GetDiscName() == TCFString(kDiscNameStrings, kDefaultNameItem))
        disc->SetDiscName(imageName);

    const short before = disc->GetNumTracks();
    long position = 0;
    if (before != 0) position = std::min<long>(index, before + 1);

    CCDDATrack* first = nullptr;
    long insertAt = index;
    for (long i = 1; i <= regionCount; ++i, ++insertAt) {
        SDII_RegionRec region;
        regions->GetArrayItem(&region, i);
        CCDDATrack* track = AppendAudioRegion(disc, file, region.id, insertAt, true);
        FailNIL(track);
        ++count;
        if (added) *added = count;
        if (!first) first = track;
        auto* content = dynamic_cast<CAudioDiscImageTrack*>(track->GetTrackData());
        if (!content) LException::Throw(kNilObjectErr);
        const SInt32 pause = PauseOf(region);
        if (pause < 0) {
            track->SetTrackPause(-pause / kFramesPerSector);
            content->SetIndex0Length(-pause / kFramesPerSector);
        } else {
            track->SetTrackPause(pause / kFramesPerSector);
        }
        TrackMarks marks = {};
        if (binCue) {
            marks.preEmphasis = cue.GetPreEmphasis(short(region.id));
            marks.copyProhibited = cue.GetCopyProhibited(short(region.id));
            cue.GetISRC(short(region.id), marks.isrc);
        } else {
            ImageTrackInfo info = records->GetTrackInfo(i);
            marks.preEmphasis = info.preEmphasis != 0;
            marks.copyProhibited = info.copyProhibited != 0;
            std::memcpy(marks.isrc, info.isrc, sizeof marks.isrc);
        }
        ApplyMarks(track, marks);
    }

    if (binCue) {
        disc->OpenCDTextData(cue, short(position));
    } else {
        CResFile fork;
        fork.Specify(file);
        fork.Open(fsRdPerm);
        CKavorSaver reader(&fork, false);
        disc->OpenCDTextData(reader, short(position));
        fork.DoClose(false);
    }
    return first;
}

CCDDATrack* UDisc::AppendAudioRegion(CDisc* disc, const TFSSpec& file, long regionID, long index, bool fromImage) {
    if (regionID == 0) return AddAudioTrack(disc, file, 32000, nullptr, nullptr);
    if (disc->GetNumTracks() >= CDisc::kMaxTracks) {
        SysBeep(1);
        return nullptr;
    }
    CDataSound* content = fromImage ? new CAudioDiscImageTrack : new CDataSound(false);
    auto track = std::make_unique<CCDDATrack>(content);
    try {
        content->UseRegion(&file, regionID);
    } catch (const LException& e) {
        if (e.GetErrorCode() != kSilentErr) ErrorAlert(e);
        return nullptr;
    }
    disc->AddTrack(track.get(), short(std::min(index, 32000L)));
    return track.release();
}
