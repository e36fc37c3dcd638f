/*
 * Makes one DVD title of every asset in a list and has CVTSBuilder build the disc's files from
 * them. A slideshow or picture is written as a VOB at once; a movie is converted if need be, split
 * into scratch files, measured by a multiplex whose output is just counted, and returned as a
 * stream that makes the VOB when it is read. The CMediaInformation table links the movie steps:
 * CollectRecords fills it, MarkChapters numbers its cells and WriteNavPacks puts them into the
 * packs, so this order must hold. The lists of titles and streams run in step with the assets.
 */
#include "src/video/disc/UKavorMediaAssetEncoderDVD.h"

#include "src/assets/UKavorConvertedItems.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetMovie.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "base/MacErrors.h"
#include "src/app/CKavorPrefs.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/CMediaInformation.h"
#include "src/media/conversion/UMediaConversion.h"
#include "src/video/disc/CDVDEncodingPace.h"
#include "src/video/disc/CDVDRemuxer.h"
#include "src/video/disc/CDVDTitleStream.h"
#include "src/media/streams/CMuxerOutput.h"
#include "src/video/disc/UKavorMediaAssetEncoder.h"
#include "src/video/dvd/CVTSBuilder.h"
#include "src/video/dvd/UDVDTitleInfo.h"
#include "src/video/dvd/UDVDStillCell.h"
#include "src/video/dvd/UNavPack.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

TCFString Text(const char* text) { return TCFString(text, kCFStringEncodingUTF8); }

[[noreturn]] void Refuse(const TCFString& message) { LException::Throw(-50, message); }

// Used in destructors and in handlers of other failures, where a second exception would hide the
// first or end the program.
void RemoveQuietly(const TFSSpec& spec) {
    try {
        if (spec.Exists()) UFSSpec::Delete(spec, false);
    } catch (...) {
    }
}

// Entries may be null, as for an asset without a preview. Clearing the list keeps a second call
// from releasing a picture twice.
void ReleasePictures(std::vector<CGImageRef>& pictures) {
    for (CGImageRef picture : pictures)
        if (picture) CGImageRelease(picture);
    pictures.clear();
}

// The file is written at explicit offsets, so the position is kept here from one callback to the
// next.
struct NavPackFile {
    CBigFile& file;
    SInt64 at = 0;
};

// The packs go one after another, in VOBU order.
void AppendNavPack(void* sector, unsigned long, void* file) {
    if (!file) return;
    auto* sink = static_cast<NavPackFile*>(file);
    sink->file.Write(sector, 2048, sink->at);
    sink->at += 2048;
}

// The longest part of a converted stream's name taken from its movie: with
// " DVD.mpg", a "[n]" that tells it from another and the ".tmp" it has while
// written, the name stays within a file name's 255 bytes.
constexpr long kLongestConvertedStem = 200;

TCFString ConvertedName(const TCFString& movie) {
    char stem[kLongestConvertedStem + 1];
    movie.UTF8(kLongestConvertedStem, stem);
    return Text(stem) + Text(" DVD.mpg");
}

// Ties the closing of a file to a scope. With create, a file already at the spec is replaced and
// opened for reading and writing; without it, an existing file is opened for reading.
struct OpenFile {
    explicit OpenFile(const TFSSpec& spec, bool create = true) : file(spec, false) {
        if (create) {
            if (spec.Exists()) UFSSpec::Delete(spec, true);
            UFSSpec::CreateFile(spec, 0x3F3F3F3F, 0x3F3F3F3F);
        }
        file.Open(create ? fsRdWrPerm : fsRdPerm);
    }
    // A failure to close is swallowed, as an exception leaving a destructor ends the program.
    ~OpenFile() {
        try {
            file.Close();
        } catch (...) {
        }
    }
    CBigFile file;
};

// Where a title's streams wait for the write, in the converted-items folder;
// removed unless a title stream takes them over.
struct ScratchFiles {
    explicit ScratchFiles(int title) {
        TFSSpec items;
        if (!UKavorConvertedItems::GetConvertedItemsFolder(items)) LException::Throw(-43);
        char stem[24];
        std::snprintf(stem, sizeof stem, "VTS_%02d", title);
        video = UKavorConvertedItems::GetUniqueItemSpec(Text(stem) + Text(".m2v.tmp"), items.GetVolume());
        audio = UKavorConvertedItems::GetUniqueItemSpec(Text(stem) + Text(".aud.tmp"), items.GetVolume());
        std::snprintf(stem, sizeof stem, "NVD%02d.tmp", title);
        navPacks = UKavorConvertedItems::GetUniqueItemSpec(Text(stem), items.GetVolume());
    }
    ~ScratchFiles() {
        // After Release the files belong to the title stream, which removes them itself; deleting
        // them here would take away what it reads.
        if (kept) return;
        for (const TFSSpec* spec : {&video, &audio, &navPacks}) RemoveQuietly(*spec);
    }
    void Release() { kept = true; }
    TFSSpec video, audio, navPacks;
    bool kept = false;
};

// Measures the title: its sectors counted, not kept.
class CountingOutput : public CMuxerOutput {
public:
    explicit CountingOutput(CProgressIndicator* indicator) : fPace(indicator) {}
    long PutData(const void*, long count) override {
        fPace.Step();
        bytes += count;
        // Worked out from the running byte count, so the size of the single writes does not
        // matter: three writes of 2048 bytes make 3 sectors.
        sectors = bytes / 2048;
        return 0;
    }
    SInt64 bytes = 0, sectors = 0;

private:
    CDVDEncodingPace fPace;
};

} // namespace

// Title 3 gives VTS_03_1.VOB. The spec is taken by value, so the caller's folder keeps its name.
TFSSpec UKavorMediaAssetEncoderDVD::GetVobSpec(TFSSpec folder, int i) {
    char name[24];
    std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", i);
    folder.SetName(Text(name));
    return folder;
}

bool UKavorMediaAssetEncoderDVD::IsTrimmed(const KavorMediaAsset& asset) {
    return asset.GetStartTime90000() > 0 || asset.GetEndTime90000() > 0;
}

// Converts the asset's chosen range into a new file in the converted-items folder. The file
// belongs to the caller, and EncodeTitle deletes it once its streams are split.
TFSSpec UKavorMediaAssetEncoderDVD::ConvertForDVD(KavorMediaAsset& asset, bool pal, CProgressIndicator* indicator) {
    CFileInfo* file = asset.GetFileInfo();
    TFSSpec items;
    if (!UKavorConvertedItems::GetConvertedItemsFolder(items)) LException::Throw(-43);
    const TFSSpec converted =
        UKavorConvertedItems::GetUniqueItemSpec(ConvertedName(asset.GetAssetDescription(1)), items.GetVolume());
    const TMediaSettingsSystem preset = UMediaConversion::MakePreset(
        mediaSettingsSystem_DVD, pal ? mediaSettingsVideoStandard_PAL : mediaSettingsVideoStandard_NTSC,
        file->GetFSSpec());
    // The conversion counts its own work; the disc's count resumes after it.
    if (indicator) indicator->Push();
    // The indicator's pushed state is popped on both ways out, or the disc's count would go on in
    // the conversion's units.
    try {
        UMediaConversion::ConvertFile(file->GetFSSpec(), preset, converted, indicator, items,
                                      asset.GetStartTime90000(), asset.GetEndTime90000());
    } catch (...) {
        if (indicator) indicator->Pop();
        throw;
    }
    if (indicator) indicator->Pop();
    return converted;
}

std::shared_ptr<CDVDTitleStream> UKavorMediaAssetEncoderDVD::EncodeTitle(KavorMediaAsset& asset, int title,
                                                                         CMediaInformation& info, bool pal,
                                                                         CProgressIndicator* indicator) {
    CFileInfo* file = asset.GetFileInfo();
    const TCFString name = asset.GetAssetDescription(1);
    // Refuse does not return, so below this line file is not null and the asset is a movie with
    // video.
    if (!file || !asset.IsMovieAsset() || !file->HasVideo())
        Refuse(Text("“^0” cannot be put on a DVD-Video disc yet: only movies can.").PlugParams(name));
    if (!file->GetFSSpec().Exists())
        LException::Throw(fnfErr,
                          Text("“^0” cannot be put on a DVD-Video disc: its file is gone.").PlugParams(name));
    DVDSourceFormat format;
    TCFString why;
    TFSSpec source = file->GetFSSpec(), converted;
    // A source whose streams a DVD takes as they are is only split and joined
    // again; any other, or a part of one, goes through the conversion first.
    if (IsTrimmed(asset) || !CDVDRemuxer::ProbeSource(source, format, why) || format.pal != pal) {
        converted = ConvertForDVD(asset, pal, indicator);
        source = converted;
        if (!CDVDRemuxer::ProbeSource(source, format, why)) {
            // Nothing else would remove the converted file here, as the handler that does so
            // begins further down.
            UFSSpec::Delete(converted, false);
            Refuse(Text("“^0” cannot be put on a DVD-Video disc: ^1.").PlugParams(name, why));
        }
    } else {
        // A VOB's cells are the chapter marks it brings along, as when a
        // movie is read from a DVD.
        auto* movie = dynamic_cast<KavorMediaAssetMovie*>(&asset);
        // Cell starts are added only when the movie has no scene marks yet, so marks that are
        // already there are neither doubled nor mixed with others.
        if (movie && movie->GetSceneIndexCount() == 0)
            for (SInt64 t : CDVDRemuxer::ReadCellStarts(source)) movie->AddSceneIndexTime(t);
    }
    // Declared outside the try block, so that on a failure the files opened inside it are closed
    // before this destructor removes them.
    ScratchFiles scratch(title);
    try {
        {
            // The inner scope closes both files after writing, before they are opened again for
            // reading.
            OpenFile video(scratch.video), audio(scratch.audio);
            CDVDRemuxer::Demux(source, video.file, audio.file, indicator);
        }
        // The scratch files now hold both streams, so the converted copy goes early and frees its
        // disk space before the measuring.
        if (converted.IsValid()) RemoveQuietly(converted);
        OpenFile video(scratch.video, false), audio(scratch.audio, false);
        CountingOutput measure(indicator);
        CDVDRemuxer::CollectRecords(video.file, audio.file, format, measure, info);
        if (auto* movie = dynamic_cast<KavorMediaAssetMovie*>(&asset)) MarkChapters(*movie, info);
        WriteNavPacks(scratch.navPacks, info);
        // The pieces need the measured length, so the stream is made last. The scratch files are
        // released after it exists; if making it fails, they are still removed here.
        auto stream = std::make_shared<CDVDTitleStream>(scratch.video, scratch.audio, scratch.navPacks, format,
                                                        VOBPieces(info, measure.sectors));
        scratch.Release();
        return stream;
    } catch (...) {
        // The file may be gone already; RemoveQuietly checks for that, so a second call does
        // nothing.
        if (converted.IsValid()) RemoveQuietly(converted);
        throw;
    }
}

// Gives each record the number of the cell it belongs to. A negative setting leaves the records as
// they are, 0 takes the movie's scene marks, and a positive one sets a chapter every so many
// minutes.
void UKavorMediaAssetEncoderDVD::MarkChapters(const KavorMediaAssetMovie& movie, CMediaInformation& info) {
    const long count = info.GetMediaInformationCount();
    if (count < 1) return;
    long h = movie.GetChapterMinutes();
    if (h < 0) return;
    SInt64 start = movie.GetStartTime90000();
    // A start at or past the end makes the range invalid, and the marks then count from the
    // movie's beginning.
    if (movie.GetEndTime90000() != 0 && start >= movie.GetEndTime90000()) start = 0;
    NV_PCK_Info first{}, last{};
    info.GetIndMediaInformation(1, first);
    info.GetIndMediaInformation(count, last);
    std::vector<SInt64> times;
    if (h == 0) {
        // The movie's start opens the first chapter, so that each scene mark
        // opens one of its own.
        if (movie.GetSceneIndexCount() > 0) times.push_back(0);
        for (long i = 0; i < movie.GetSceneIndexCount() && long(times.size()) < kMostChapters; ++i) {
            // Scene marks are times in the whole movie, while the title begins at the trimmed
            // start: with a start of 900000, a mark at 1800000 falls at 900000 in the title. Marks
            // at or before the start are dropped.
            const SInt64 t = movie.GetSceneIndexTime(i) - start;
            if (t > 0) times.push_back(t);
        }
        // A movie without scene marks falls through to the block below with a chapter every five
        // minutes.
        if (movie.GetSceneIndexCount() == 0) h = 5;
    }
    if (h > 0) {
        const SInt64 interval = h * kTicksPerMinute;
        const SInt64 length = last.videoStartTime - first.videoStartTime;
        // Rounds up, so a shorter rest gets a chapter too. With an interval of 5 minutes, a length
        // of 12 gives 3 marks, at 0, 5 and 10, and a length of exactly 10 gives 2, at 0 and 5.
        const SInt64 n = std::min<SInt64>((length + interval - 1) / interval, kMostChapters);
        for (SInt64 k = 0; k < n; ++k) times.push_back(k * interval);
    }
    long k = 0;
    size_t pending = 0;
    for (long i = 1; i <= count; ++i) {
        NV_PCK_Info r{};
        info.GetIndMediaInformation(i, r);
        // A chapter opens at the first record at or after its mark, since a cell can begin at a
        // record's start alone. Just the next mark is compared, so times must rise, and one record
        // uses up one mark at most. A record with a start time of 0 opens none.
        if (pending < times.size() && r.videoStartTime != 0 && r.videoStartTime - first.videoStartTime >= times[pending]) {
            k += 1;
            pending += 1;
        }
        // Records before the first mark, or in a title without marks, go into cell 1, as cells are
        // numbered from 1.
        r.cellNumber = SInt32(std::max(k, 1L));
        info.SetIndMediaInformation(i, r);
    }
}

void UKavorMediaAssetEncoderDVD::WriteNavPacks(const TFSSpec& file, CMediaInformation& info) {
    // The packs are generated from a copy of the records, which is then written back into info.
    // The copy counts from 0 and info from 1.
    std::unique_ptr<NV_PCK_Info[]> table(info.CreateTableInMemory());
    if (!table) LException::Throw('nilP');
    const unsigned char pal = info.GetVideoSettings().frameRate <= 25000 ? 1 : 0;
    OpenFile out(file);
    NavPackFile sink{out.file};
    UNavPack::GenerateNavPacks(info.GetMediaInformationCount() + 1, table.get(), pal, AppendNavPack, &sink, 1,
                               nullptr);
    // The records now carry the cells and times the packs were made with.
    for (long i = 1; i <= info.GetMediaInformationCount(); ++i) info.SetIndMediaInformation(i, table[size_t(i - 1)]);
}

// Returns the first sector of each piece and then the total length. A cut falls on the start of a
// record, the first that lies more than kMostPieceSectors beyond the last cut, so no record is
// split between two files. A short title gives 0 and its length.
std::vector<SInt64> UKavorMediaAssetEncoderDVD::VOBPieces(CMediaInformation& info, SInt64 sectors) {
    std::vector<SInt64> cuts{0};
    for (long i = 1; i <= info.GetMediaInformationCount(); ++i) {
        NV_PCK_Info r{};
        info.GetIndMediaInformation(i, r);
        if (r.startSector - cuts.back() > kMostPieceSectors) cuts.push_back(r.startSector);
    }
    cuts.push_back(sectors);
    return cuts;
}

bool UKavorMediaAssetEncoderDVD::IsStillAsset(const KavorMediaAsset& asset) {
    return asset.IsSlideShowAsset() || asset.IsPictureAsset();
}

// Writes one still cell for each picture into a VOB of its own, then reads the title's information
// back from that file. A single picture is handled as a show of one slide with the default time.
void UKavorMediaAssetEncoderDVD::EncodeStillTitle(KavorMediaAsset& asset, const TFSSpec& vob, unsigned char pal,
                                                  CDVDTitleInfo& title, CProgressIndicator* indicator) {
    std::vector<KavorMediaAsset*> slides;
    long seconds = KavorMediaAssetSlideshow::kDefaultSecondsBetweenSlides;
    if (auto* show = dynamic_cast<KavorMediaAssetSlideshow*>(&asset)) {
        for (long n = 1; n <= show->GetNumberOfItems(); ++n) slides.push_back(show->GetNthSlide(n));
        seconds = show->GetSecondsBetweenSlides();
    } else {
        slides.push_back(&asset);
    }
    // A cell's still time is one byte, in which 255 means that the picture stays until the viewer
    // moves on. Values outside 0 to 255 become that.
    if (seconds < 0 || seconds > 255) seconds = 255;
    if (vob.Exists()) UFSSpec::Delete(vob, true);
    UFSSpec::CreateFile(vob, 'TVOD', 'MPEG');
    unsigned long first = 0, cell = 0;
    CDVDEncodingPace pace(indicator);
    try {
        for (KavorMediaAsset* slide : slides) {
            CFileInfo* file = slide ? slide->GetFileInfo() : nullptr;
            GWorldPtr picture = file ? UDVDStillCell::FramePicture(file->GetFSSpec(), pal) : nullptr;
            // A slide without a usable picture is left out. The cell number rises only for a
            // picture that is written, so the cells stay consecutive: of three slides with the
            // second missing, the third becomes cell 2.
            if (!picture) continue;
            try {
                UDVDStillCell::Write(vob, first, ++cell, picture, UDVDStillCell::kNoSubpicture, nullptr, nullptr, pal);
            } catch (...) {
                // The picture is owned here and must be disposed of on the failure path as well.
                DisposeGWorld(picture);
                throw;
            }
            DisposeGWorld(picture);
            pace.Step();
            // A title holds no more than kMostCells cells, so the slides after that are not shown.
            if (cell >= unsigned(CDVDTitleInfo::kMostCells)) break;
        }
        if (cell == 0)
            Refuse(Text("“^0” holds no picture that can be shown.").PlugParams(asset.GetAssetDescription(1)));
    } catch (...) {
        // Also reached by the refusal above, so a VOB without pictures does not stay behind.
        UFSSpec::Delete(vob, false);
        throw;
    }
    UDVDTitleInfo::SetInfoFromVobFile(vob, title);
    // Set after the information is read from the file, as that reading supplies the number of
    // cells.
    for (long k = 0; k < title.cellCount; ++k) title.cells[k].stillTime = seconds;
}

// Picks the one TV standard of the disc by majority: two movies at 25000 and one at 29970 make it
// PAL, and the third is converted.
bool UKavorMediaAssetEncoderDVD::SourceIsPAL(KavorMediaAssetList& list) {
    long pal = 0, ntsc = 0;
    for (long i = 1; i <= list.GetNumberOfAssets(); ++i) {
        CFileInfo* file = list.GetNthAsset(i)->GetFileInfo();
        if (!file || !file->HasVideo()) continue;
        const long rate = UKavorMediaAssetEncoder::FrameRateMilli(file);
        if (rate == 25000) ++pal;
        if (rate == 29970) ++ntsc;
    }
    // Movies of the other format are converted to the one most of them have.
    if (pal == ntsc) {
        // The preference decides a tie, including a list without any movie at either rate, such as
        // one of slideshows. Without preferences the disc is NTSC.
        CKavorPrefs* prefs = CKavorPrefs::Current();
        return prefs && prefs->GetTVFormat() == 2;
    }
    return pal > ntsc;
}

void UKavorMediaAssetEncoderDVD::DoPass1DVD(KavorMediaAssetList& list, CProgressIndicator* indicator,
                                            const TFSSpec& folder, bool pal, std::vector<CDVDTitleInfo>& titles,
                                            TitleStreams& streams) {
    for (long i = 1; i <= list.GetNumberOfAssets(); ++i) {
        KavorMediaAsset& asset = *list.GetNthAsset(i);
        if (indicator) {
            indicator->SetString(asset.GetAssetDescription(1));
            indicator->CheckCancelCondition();
        }
        const TFSSpec vob = GetVobSpec(folder, int(i));
        CDVDTitleInfo title;
        // Stays null for a still title, whose VOB is a real file. It is pushed all the same, so
        // that streams and titles share one index.
        std::shared_ptr<CDVDTitleStream> stream;
        if (IsStillAsset(asset)) {
            EncodeStillTitle(asset, vob, pal ? 1 : 0, title, indicator);
        } else {
            CMediaInformation info;
            stream = EncodeTitle(asset, int(i), info, pal, indicator);
            // The records already carry the cell numbers from EncodeTitle, so the title's
            // information is taken from them without reading a VOB.
            UDVDTitleInfo::SetInfoFromMediaInformation(info, title);
        }
        streams.push_back(stream);
        title.vobFile = vob;
        title.titleIndex = i;
        title.nextTitle = title.reserved1 = title.reserved2 = title.menuTitle = 100;
        titles.push_back(title);
        if (indicator) indicator->SetProgress(i);
    }
}

TFSSpec UKavorMediaAssetEncoderDVD::EncodeDVD(KavorMediaAssetList& list, CProgressIndicator* indicator,
                                              int menuStyle, TitleStreams& streams) {
    const long count = list.GetNumberOfAssets();
    // Checked before any encoding, so a list too long for the menu style fails at once instead of
    // after the conversions.
    CVTSBuilder::CheckTitleCount(menuStyle, count);
    const bool pal = SourceIsPAL(list);
    TFSSpec items;
    if (!UKavorConvertedItems::GetConvertedItemsFolder(items)) LException::Throw(-43);
    TFSSpec folder = UKavorConvertedItems::GetUniqueItemSpec(Text("DVD.tmp"), items.GetVolume());
    UFSSpec::CreateFolder(folder);
    // One step for each title and a last one for building the files around them.
    if (indicator) indicator->SetTotalToDo(count + 1);
    std::vector<CDVDTitleInfo> titles;
    streams.clear();
    DoPass1DVD(list, indicator, folder, pal, titles, streams);
    std::vector<TCFString> texts;
    std::vector<CGImageRef> pictures;
    // Three lines of text and one picture are added for each title in list order, so the texts of
    // title i begin at index 3 * (i - 1).
    for (long i = 1; i <= count && i <= CVTSBuilder::kMostTitles; ++i) {
        KavorMediaAsset& asset = *list.GetNthAsset(i);
        for (long line = 1; line <= 3; ++line) texts.push_back(asset.GetAssetDescription(line));
        titles[size_t(i - 1)].name = asset.GetAssetDescription(1);
        pictures.push_back(asset.GetPreview());
    }
    // The builder works with the pictures, so they are released after BuildVTS has returned or
    // failed.
    try {
        CVTSBuilder builder(list.GetName(), titles, pictures, texts, folder, menuStyle);
        builder.BuildVTS(pal ? 1 : 0);
    } catch (...) {
        ReleasePictures(pictures);
        throw;
    }
    ReleasePictures(pictures);
    if (indicator) indicator->SetProgress(count + 1);
    return folder;
}
