/*
 * Brings the assets of a list into the form of the disc kind set in the preferences. A DVD is
 * passed on whole to the DVD encoder; for the two CD kinds DoPass1VCD walks the list and leaves
 * its results in UEncodedItems, under the movie or the slide. A movie is either indexed as it
 * stands or taken through the converter's passes 0 and 1 and measured by a trial run of its
 * virtual pass 2. PrepareAndGetMaxProgress may switch the TV format preference, which the encoding
 * reads afterwards, so it has to come first. One running progress count goes by reference through
 * the CD methods.
 */
#include "src/video/disc/UKavorMediaAssetEncoder.h"

#include "base/MacErrors.h"
#include "src/app/CKavorPrefs.h"
#include "src/assets/UKavorConvertedItems.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/builders/iso/VirtualFileContents.h"
#include "src/disc/kinds/CDataMediaAssetList.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/FileMediaInfo.h"
#include "src/media/conversion/UMediaConversion.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/streams/TMediaSettingsSVCD.h"
#include "src/media/streams/TMediaSettingsVCD.h"
#include "src/ui/progress/CProgressDLOG.h"
#include "src/video/disc/CMovieProgress.h"
#include "src/video/disc/UEncodedItems.h"
#include "src/video/disc/UKavorMediaAssetEncoderDVD.h"
#include "src/video/disc/UVideoDiscDVD.h"
#include "src/video/menus/UVideoStills.h"
#include "src/video/vcd/UVCDStills.h"

#include <algorithm>
#include <memory>

namespace {

// Thrown once a note has been posted. EndsTheWrite knows the code, so a caller that catches it
// passes it on instead of posting a second note.
constexpr SInt32 kSilentStop = 1;
constexpr SInt32 kPALRate = 25000, kNTSCRate = 29970;
// Video and sound of a Super Video CD together stay within 2.6 Mbit/s.
constexpr SInt32 kMostSVCDBitRate = 2600000;

// Reads a preference through a pointer to its getter. The callers here give 1 as the fallback,
// which means Video CD for the video format and NTSC for the TV format; 2 means Super Video CD and
// PAL.
short Format(short (CKavorPrefs::*get)(), short fallback) {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    return prefs ? (prefs->*get)() : fallback;
}

[[noreturn]] void Note(short item, const TCFString& p0 = TCFString(), const TCFString& p1 = TCFString()) {
    UMessenger::ParamText(p0, p1, TCFString(), TCFString());
    UMessenger::PostMessage(CDataMediaAssetList::kMessages, item);
    LException::Throw(kSilentStop);
}

// Returns a spec for an item "x" inside the Slideshow folder, not the folder's own. The folder is
// created first because its node ID goes into that spec.
TFSSpec SlideshowFolder() {
    TFSSpec folder = UKavorConvertedItems::GetItemSpec(TCFString("Slideshow"), 0);
    if (!folder.Exists()) UFSSpec::CreateFolder(folder);
    TFSSpec inside(folder.GetVolume(), folder.GetNodeID(), TCFString("x"));
    return inside;
}

// Swallows failures, since it runs while another failure is on its way to the caller and must not
// take its place.
void RemoveQuietly(const TFSSpec& spec) {
    try {
        if (spec.Exists()) UFSSpec::Delete(spec, false);
    } catch (...) {
    }
}

// The movie's trimmed range (an end of 0 is the movie's end), or none (0, 0)
// when it has no valid one.
bool TrimmedRange(const KavorMediaAsset* movie, SInt64& start, SInt64& end) {
    start = movie->GetStartTime90000();
    end = movie->GetEndTime90000();
    // A start of 900000 with an end of 450000 is dropped, and the whole movie is used. A start of
    // 900000 with an end of 0 stays and runs to the movie's end.
    if (start < 0 || end < 0 || (end > 0 && end <= start)) start = end = 0;
    return start > 0 || end > 0;
}

// The source's name without its suffix, short enough for the unique form to
// fit a file name.
TCFString FolderName(const TFSSpec& source, bool svcd) {
    constexpr long kMostStem = 200;
    const TCFString stem = source.GetName().RemoveSuffix();
    return stem.Substring(0, std::min(stem.Length(), kMostStem)) + TCFString(svcd ? " SVCD" : " VCD");
}

// The stream of a converter's virtual pass 2, read in order.
class ConverterStream : public VirtualFileContents {
public:
    // Holds a reference, so the converter must outlive the stream. Open and Close do nothing
    // because MeasureStream starts and ends the virtual pass around the reads.
    explicit ConverterStream(CMediaConverter& converter) : fConverter(converter) {}
    void Open() override {}
    void Read(void* buffer, long count) override { fConverter.ReadVirtualPass2(buffer, count); }
    void Close() override {}

private:
    CMediaConverter& fConverter;
};

// The stream's length and playing time from pass 1, and its index from one
// run of the virtual pass 2.
void MeasureStream(CMediaConverter& converter, tEncodedMovie& encoded) {
    encoded.bytes = converter.GetMediaSize();
    const SInt32 rate = converter.GetSettings().video.frameRate;
    // The frame rate is in thousandths, so the 90 kHz clock is multiplied by 1000 as well: 750
    // frames at 25000 give 750 * 90000000 / 25000 = 2700000 ticks, or 30 seconds. A rate of 0
    // gives a duration of 0 instead of a division by zero.
    encoded.videoDuration = encoded.audioDuration =
        rate > 0 ? SInt64(converter.GetNumberOfVideoFrames()) * 90000000 / rate : 0;
    // From here the virtual pass has to be ended on both ways out, as the same converter is kept
    // to make the stream again for the disc.
    converter.StartVirtualPass2();
    try {
        ConverterStream stream(converter);
        encoded.records = UEncodedItems::IndexStream(stream, encoded.bytes);
    } catch (...) {
        converter.EndVirtualPass2();
        throw;
    }
    converter.EndVirtualPass2();
}

// Pass 1 of a movie's conversion: its elementary streams go to the
// converted-items folder and the trial multiplex measures the program
// stream; the converter stays with the movie, which the disc reads by its
// virtual pass 2. A failure or a cancel leaves no elementary file behind.
void EncodeForVirtualPass(const TFSSpec& source, const TFSSpec& folder, bool svcd, bool pal, SInt64 start,
                          SInt64 end, CProgressIndicator* indicator, bool test, tEncodedMovie& encoded) {
    auto converter = std::make_shared<CMediaConverter>();
    converter->SetVideoTFSSpec(&source);
    CFileInfo info(source);
    if (info.HasAudio()) converter->SetAudioTFSSpec(&source);
    converter->SetSettings(UMediaConversion::MakePreset(svcd ? mediaSettingsSystem_SVCD : mediaSettingsSystem_VCD,
                                                        pal ? mediaSettingsVideoStandard_PAL
                                                            : mediaSettingsVideoStandard_NTSC,
                                                        source));
    converter->SetStartTime90000(start);
    converter->SetEndTime90000(end);
    converter->SetWorkFolder(folder);
    converter->DoPrepare();
    // The three passes share one scale. With times of 10, 80 and 10 the total is 100, and the
    // passes start counting at 0, 10 and 90.
    const long pass0 = converter->GetTimeForPass0(), pass1 = converter->GetTimeForPass1();
    if (indicator) indicator->SetTotalToDo(pass0 + pass1 + converter->GetTimeForPass2());
    converter->SetProgressIndicator(indicator, 0);
    converter->DoPass0();
    converter->SetProgressIndicator(indicator, pass0);
    converter->DoPass1(0, nullptr, test);
    converter->SetProgressIndicator(indicator, pass0 + pass1);
    try {
        MeasureStream(*converter, encoded);
    } catch (...) {
        // A stream that was not encoded again may be the user's own source, so just the re-encoded
        // ones are removed here.
        if (converter->GetReEncodeVideo()) RemoveQuietly(converter->GetPass2VideoSpec());
        if (converter->GetReEncodeAudio() && info.HasAudio()) RemoveQuietly(converter->GetPass2AudioSpec());
        throw;
    }
    // Set after measuring has succeeded, so a failed movie never carries a converter.
    encoded.converter = converter;
}

// A cancel, a silent stop and a full disk are the write's own ends; any other
// failure means the movie could not be read or converted.
bool EndsTheWrite(SInt32 code) { return code == kSilentStop || code == userCanceledErr || code == dskFulErr; }

// The encoding runs on the main thread: between items the program answers
// its events, a cancel among them.
void Advance(CProgressIndicator* indicator, long& progress, long amount) {
    // The caller's count moves on even without an indicator. Events are handled before the cancel
    // check, so that a cancel among them takes effect at once.
    progress += amount;
    if (!indicator) return;
    indicator->SetProgress(progress);
    if (gApplication) gApplication->Process1Event();
    indicator->CheckCancelCondition();
}

} // namespace

// Turns a 16.16 fixed-point rate into thousandths, rounded to the nearest. 29.97 stored as 1964113
// would be cut to 29969 without the added half and miss the comparison with 29970. The product is
// formed in 64 bits because rates from about 32.8 frames a second overflow 32.
SInt32 UKavorMediaAssetEncoder::FrameRateMilli(const CFileInfo* info) {
    return SInt32((SInt64(info->GetFrameRate()) * 1000 + 0x8000) >> 16);
}

// Sets folder for a DVD alone, and it may be null. A video format other than 1, 2 or 3 throws
// paramErr.
void UKavorMediaAssetEncoder::EncodeAssets(KavorMediaAssetList& list, CProgressIndicator* indicator,
                                           TFSSpec* folder, bool test) {
    switch (Format(&CKavorPrefs::GetVideoFormat, 1)) {
    case 1:
    case 2:
        EncodeVCD(list, indicator, test, false);
        return;
    case 3: {
        // A test keeps no title streams: they go with this scope.
        UKavorMediaAssetEncoderDVD::TitleStreams streams;
        const TFSSpec made =
            UKavorMediaAssetEncoderDVD::EncodeDVD(list, indicator, UVideoDiscDVD::MenuStyle(), streams);
        if (folder) *folder = made;
        return;
    }
    default:
        LException::Throw(paramErr);
    }
}

void UKavorMediaAssetEncoder::EncodeAssets(KavorMediaAssetList& list, bool test) {
    constexpr long kFirstTotal = 1000;
    CProgressDLOG dialog;
    dialog.IProgressDLOG(kProgressDialogID, true, true);
    // A provisional total, so that the dialog can be shown while the list is examined. The real
    // one replaces it before the encoding; for a DVD, EncodeDVD then sets a total of its own,
    // counted in titles.
    dialog.SetTotalToDo(kFirstTotal);
    dialog.ShowProgressDLOG(false);
    dialog.SetTotalToDo(PrepareAndGetMaxProgress(list, test));
    TFSSpec folder;
    EncodeAssets(list, &dialog, &folder, test);
}

// The disc kind's stream as its players take it: its video in the preset's
// format, size and frame rate, at most the bit rate the kind allows, and
// MPEG-1 Layer II sound at the preset's rate and channels (with or without
// its error protection, which players do not need).
bool UKavorMediaAssetEncoder::IsCompliant(KavorMediaAsset* movie, bool svcd, bool pal) {
    CFileInfo* info = movie->GetFileInfo();
    if (!info || !info->HasVideo()) return false;
    if (info->GetMediaFormat() != (svcd ? 'm2s ' : 'm1s ')) return false;
    CFileInfo* sound = movie->GetAudioFileInfo();
    // Sound from another file is not part of the movie's program stream, so the stream cannot be
    // taken as it is.
    if (sound && sound != info) return false;
    const MediaSettingsVideoStandard standard = pal ? MediaSettingsVideoStandard(2) : MediaSettingsVideoStandard(1);
    std::unique_ptr<TMediaSettingsSystem> system;
    if (svcd)
        system = std::make_unique<TMediaSettingsSystemSVCD>(standard);
    else
        system = std::make_unique<TMediaSettingsSystemVCD>(standard, nullptr);
    FileMediaInfo media;
    info->GetMediaInfo(media);
    const TMediaSettingsVideo& video = system->video;
    // Format, size and frame rate must match exactly, while the bit rate has an upper limit alone.
    if (media.video.format != (svcd ? 'm2v ' : 'm1v ') || media.video.width != video.width ||
        media.video.height != video.height || FrameRateMilli(info) != video.frameRate ||
        media.video.bitRate > (svcd ? kMostSVCDBitRate : video.bitRate))
        return false;
    // A movie without sound passes on its video alone. Otherwise layer, channels and sample rate
    // must equal the preset's, and the bit rate may be lower.
    if (!media.hasAudio) return true;
    const TMediaSettingsAudio& audio = system->audio;
    return (media.audio.format == 'm1a ' || media.audio.format == 'm2a ') && media.audio.layer == audio.layer &&
           media.audio.channels == audio.channels && media.audio.sampleRate == audio.sampleRate &&
           media.audio.bitRate <= audio.bitRate;
}

void UKavorMediaAssetEncoder::EncodeMovieForDisc(KavorMediaAsset* movie, bool svcd, bool pal,
                                                  CProgressIndicator* indicator, long progress, bool test) {
    CFileInfo* info = movie->GetFileInfo();
    const TCFString name = info ? info->GetFSSpec().GetName() : movie->GetAssetDescription(1);
    const TCFString kind(svcd ? "Super Video CD" : "Video CD");
    // Note does not return, so info is not null below this line.
    if (!info) Note(kNeedsConversionItem, name, kind);
    SInt64 start = 0, end = 0;
    tEncodedMovie encoded;
    encoded.pal = pal;
    // TrimmedRange comes first because it also fills in start and end for the conversion. A
    // trimmed movie is converted even if its source is compliant, since the file as it stands
    // holds more than the chosen part.
    if (!TrimmedRange(movie, start, end) && IsCompliant(movie, svcd, pal)) {
        encoded.file = info->GetFSSpec();
        CFileInfo result(encoded.file);
        encoded.bytes = UFSSpec::GetLength(encoded.file, false).Value();
        encoded.videoDuration = encoded.audioDuration = result.GetDuration();
        encoded.records = UEncodedItems::IndexStream(encoded.file);
    } else {
        // The converter counts from zero in units of its own, and this maps them to the movie's
        // span. With progress at 200 and half the conversion done, the write's indicator shows
        // 250.
        CMovieProgress share(indicator, progress, kMovieProgress);
        // A folder of its own: the elementary files are named after the
        // source, and two parts of one movie must not share them.
        TFSSpec folder = UKavorConvertedItems::GetUniqueItemSpec(FolderName(info->GetFSSpec(), svcd), 0);
        UFSSpec::CreateFolder(folder);
        try {
            EncodeForVirtualPass(info->GetFSSpec(), folder, svcd, pal, start, end, indicator ? &share : nullptr,
                                 test, encoded);
            // Recorded on success, because RemoveConverted later deletes what this folder holds
            // and then the folder.
            encoded.folder = folder;
        } catch (const LException& failure) {
            // Pass 1 takes its partial files with it; the folder is empty.
            RemoveQuietly(folder);
            // The write's own ends go on unchanged; any other failure becomes a note that names
            // the movie and stops the write with kSilentStop.
            if (EndsTheWrite(failure.GetErrorCode())) throw;
            Note(kNeedsConversionItem, name, kind);
        }
    }
    // Reached on success alone, so a movie that was refused gets no entry.
    UEncodedItems::SetMovie(movie, encoded);
}

// Besides adding up the work, it refuses a list that mixes the two standards and brings the TV
// format preference into line with the movies.
long UKavorMediaAssetEncoder::PrepareAndGetMaxProgress(KavorMediaAssetList& list, bool) {
    long pal = 0, ntsc = 0;
    for (long a = 1; a <= list.GetNumberOfAssets(); ++a) {
        CFileInfo* info = list.GetNthAsset(a)->GetFileInfo();
        if (!info || !info->HasVideo()) continue;
        const SInt32 rate = FrameRateMilli(info);
        // Other rates, such as 24000, count for neither standard, so they neither cause a refusal
        // nor switch the preference.
        if (rate == kPALRate) ++pal;
        if (rate == kNTSCRate) ++ntsc;
    }
    if (pal > 0 && ntsc > 0) Note(kMixedStandardsItem);
    CKavorPrefs* prefs = CKavorPrefs::Current();
    const short tv = Format(&CKavorPrefs::GetTVFormat, 1);
    // NTSC movies with the preference at 2 set it to 1, and PAL movies with it at 1 set it to 2.
    // The note posted here informs the user and does not stop the write.
    if (prefs && ((ntsc > 0 && tv == 2) || (pal > 0 && tv == 1))) {
        prefs->SetTVFormat(ntsc > 0 ? 1 : 2);
        UMessenger::ParamText(TCFString(), TCFString(ntsc > 0 ? "NTSC" : "PAL"), TCFString(), TCFString());
        UMessenger::PostMessage(CDataMediaAssetList::kMessages, kStandardSwitchedItem);
    }
    long total = 0;
    for (long a = 1; a <= list.GetNumberOfAssets(); ++a) {
        KavorMediaAsset* asset = list.GetNthAsset(a);
        // These amounts must equal what Advance adds during the encoding, or the bar ends early or
        // late. A show of ten slides and two movies make 10 * 100 + 2 * 100 = 1200.
        if (asset->IsSlideShowAsset()) total += asset->GetNumberOfItems() * kSlideProgress;
        if (asset->IsMovieAsset()) total += kMovieProgress;
    }
    return total;
}

// Starts the count at zero. Whether the disc is a Super Video CD comes from the preference that
// DoPass1VCD reads, not from an argument.
void UKavorMediaAssetEncoder::EncodeVCD(KavorMediaAssetList& list, CProgressIndicator* indicator, bool test, bool) {
    long progress = 0;
    DoPass1VCD(list, indicator, progress, test);
}

void UKavorMediaAssetEncoder::DoPass1VCD(KavorMediaAssetList& list, CProgressIndicator* indicator, long& progress,
                                         bool test) {
    const bool svcd = Format(&CKavorPrefs::GetVideoFormat, 1) == 2;
    const bool pal = Format(&CKavorPrefs::GetTVFormat, 1) == 2;
    for (long a = 1; a <= list.GetNumberOfAssets(); ++a) {
        KavorMediaAsset* asset = list.GetNthAsset(a);
        if (indicator) {
            UMessenger::ParamText(asset->GetAssetDescription(1), TCFString(), TCFString(), TCFString());
            indicator->SetString(TCFString(CDataMediaAssetList::kMessages, kEncodingItem).PlugParams(asset->GetAssetDescription(1)));
        }
        if (asset->IsMovieAsset()) {
            // Takes progress by value and reports within the movie's span; Advance then moves the
            // count to the end of the span, however far the converter counted. An asset that is
            // neither a movie nor a slideshow is passed over.
            EncodeMovieForDisc(asset, svcd, pal, indicator, progress, test);
            Advance(indicator, progress, kMovieProgress);
        } else if (auto* show = dynamic_cast<KavorMediaAssetSlideshow*>(asset)) {
            EncodeSlideshowForVCD(show, indicator, progress);
        }
    }
}

void UKavorMediaAssetEncoder::EncodeSlideshowForVCD(KavorMediaAssetSlideshow* show, CProgressIndicator* indicator,
                                                    long& progress) {
    const bool svcd = Format(&CKavorPrefs::GetVideoFormat, 1) == 2;
    const bool pal = Format(&CKavorPrefs::GetTVFormat, 1) == 2;
    const auto setting = svcd ? (pal ? UVideoStills::kSVCDMenuPAL : UVideoStills::kSVCDMenuNTSC)
                              : (pal ? UVideoStills::kVCDMenuPAL : UVideoStills::kVCDMenuNTSC);
    const TFSSpec folder = SlideshowFolder();
    for (long n = 1; n <= show->GetNumberOfItems(); ++n) {
        KavorMediaAsset* slide = show->GetNthSlide(n);
        CFileInfo* info = slide ? slide->GetFileInfo() : nullptr;
        // One slide without file information ends the whole encoding, unlike on a DVD, where such
        // a slide is left out.
        if (!info) LException::Throw('nilP');
        // Stored under the slide, not the show, so GetStill has to be asked with the slide's
        // asset.
        UEncodedItems::SetStill(slide, UVCDStills::EncodePictureFile(info->GetFSSpec(), setting, folder));
        Advance(indicator, progress, kSlideProgress);
    }
}
