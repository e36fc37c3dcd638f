#include "src/audio/quicktime/UQTAudioConverter.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/MovieExport.h"
#include "src/contents/sound/CDataSound.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/CPreferences.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const TCFString& DotAif() {
    static const TCFString suffix(".aif");
    return suffix;
}

constexpr SInt32 kSilent = 1;
constexpr OSErr kStoppedExport = progressProcAborted;
constexpr OSErr kUnexpectedThrow = 9011;

struct MovieDeleter {
    void operator()(MovieRecord* movie) const { DisposeMovie(movie); }
};
using MoviePtr = std::unique_ptr<MovieRecord, MovieDeleter>;

struct ExporterCloser {
    void operator()(ComponentInstanceRecord* exporter) const { CloseComponent(exporter); }
};

void ThrowIf(OSErr err) {
    if (err != noErr) LException::Throw(err);
}

// Whether the file begins with 'OggS'; a file that cannot be read is not Ogg.
bool StartsLikeOgg(const TFSSpec& file) {
    char path[4096];
    file.GetFullPath(kCFURLPOSIXPathStyle).UTF8(sizeof path, path);
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(path, "rb"), std::fclose);
    char magic[4];
    return in && std::fread(magic, 1, 4, in.get()) == 4 && std::memcmp(magic, "OggS", 4) == 0;
}

} // namespace

Movie UQTAudioConverter::OpenMovie(const TFSSpec& file) {
    ThrowIf(EnterMovies());
    const FSSpec spec = file.GetFSSpec();
    short resRefNum = 0;
    ThrowIf(OpenMovieFile(&spec, &resRefNum, 1));
    Movie movie = nullptr;
    const OSErr err = NewMovieFromFile(&movie, resRefNum, nullptr, nullptr, 1, nullptr);
    CloseMovieFile(resRefNum);
    if (err != noErr) {
        if (movie) DisposeMovie(movie);
        LException::Throw(err);
    }
    return movie;
}

bool UQTAudioConverter::MovieHasSound(Movie movie) { return MovieHasMediaTrack(movie, SoundMediaType); }

bool UQTAudioConverter::MovieHasMediaTrack(Movie movie, OSType type) {
    const long count = GetMovieTrackCount(movie);
    ThrowIf(GetMoviesError());
    for (long i = 1; i <= count; ++i) {
        Track track = GetMovieIndTrack(movie, i);
        ThrowIf(GetMoviesError());
        Media media = GetTrackMedia(track);
        ThrowIf(GetMoviesError());
        OSType mediaType = 0;
        GetMediaHandlerDescription(media, &mediaType, nullptr, nullptr);
        ThrowIf(GetMoviesError());
        if (mediaType == type) return true;
    }
    return false;
}

ComponentInstance UQTAudioConverter::OpenMovieExportComponent() {
    EnterMovies();
    ComponentDescription want{'spit', 'AIFF', 'soun', canMovieExportFiles, canMovieExportFiles};
    Component component = FindNextComponent(nullptr, &want);
    return component ? OpenComponent(component) : nullptr;
}

OSErr UQTAudioConverter::MovieProgressProc(Movie, short message, short, Fixed percent, long refcon) {
    if (message != movieProgressUpdatePercent || !refcon) return noErr;
    try {
        auto* progress = reinterpret_cast<CProgressIndicator*>(refcon);
        progress->SetProgress(long((1000LL * percent) >> 16));
        progress->CheckCancelCondition();
        return noErr;
    } catch (const LException& e) {
        return e.GetErrorCode() == kSilent ? OSErr(userCanceledErr) : OSErr(e.GetErrorCode());
    } catch (...) {
        return kUnexpectedThrow;
    }
}

void UQTAudioConverter::ExportMovie(Movie movie, const TFSSpec& target, const TCFString& name, unsigned char asFloat,
                                    CProgressIndicator* progress) {
    std::unique_ptr<ComponentInstanceRecord, ExporterCloser> exporter(OpenMovieExportComponent());
    if (!exporter) LException::Throw(kSilent);

    SoundDescription sound{};
    sound.descSize = SInt32(__builtin_bswap32(sizeof sound));
    sound.dataFormat = OSType(__builtin_bswap32(asFloat ? 'fl32' : 'twos'));
    sound.dataRefIndex = SInt16(__builtin_bswap16(1));
    sound.numChannels = SInt16(__builtin_bswap16(2));
    sound.sampleSize = SInt16(__builtin_bswap16(asFloat ? 32 : 16));
    sound.sampleRate = __builtin_bswap32(44100u << 16);
    Handle description = NewHandle(sizeof sound);
    FailNIL(description);
    std::memcpy(*description, &sound, sizeof sound);
    const OSErr described = MovieExportSetSampleDescription(exporter.get(), description, SoundMediaType);
    DisposeHandle(description);
    ThrowIf(described);

    if (progress) {
        progress->SetString(name);
        progress->SetTotalToDo(1000);
    }
    SetMovieProgressProc(movie, MovieProgressProc, long(progress));
    FSSpec out = target.GetFSSpec();
    const OSErr err = ConvertMovieToFile(movie, nullptr, &out, 'AIFF', 'TVOD', 0, nullptr, 0, exporter.get());
    SetMovieProgressProc(movie, nullptr, 0);
    // The export writes beside the target and renames only when complete, so
    // a failure leaves nothing to delete.
    ThrowIf(err);
}

TCFString UQTAudioConverter::ConvertedFileName(const TCFString& name) {
    const CFRange dot = name.Find(TCFString("."), kCFCompareBackwards);
    const TCFString base = dot.location > 0 ? name.Substring(0, dot.location) : name;
    return base + DotAif();
}

void UQTAudioConverter::GetConvertedTargetSpec(const TFSSpec& source, TFSSpec& target) {
    const short volume = gPrefs ? gPrefs->GetDiskCacheVolume() : 0;
    // The private temporary-items folder, which TempFileSpec makes when missing.
    const TFSSpec folder(UFSSpec::TempFileSpec(volume).GetParentFSRef());
    target = TFSSpec(folder.GetVolume(), folder.GetNodeID(), ConvertedFileName(source.GetName()));
    if (target.Exists()) LException::Throw(dupFNErr);
}

CDataSound* UQTAudioConverter::ConvertFile(const TFSSpec& file, bool* hadSound, CProgressIndicator* progress) {
    if (hadSound) *hadSound = false;
    MoviePtr movie;
    try {
        movie.reset(OpenMovie(file));
        if (!MovieHasSound(movie.get())) return nullptr;
    } catch (const LException&) {
        return nullptr;
    }
    if (hadSound) *hadSound = true;
    TFSSpec target;
    try {
        GetConvertedTargetSpec(file, target);
        ExportMovie(movie.get(), target, file.GetName(), false, progress);
    } catch (const LException& e) {
        ErrorAlert(e);
        if (e.GetErrorCode() == kSilent || e.GetErrorCode() == kStoppedExport) LException::Throw(kSilent);
        return nullptr;
    }
    movie.reset();
    auto content = std::make_unique<CDataSound>(true);
    try {
        ThrowIf(content->UseFSSpec(&target, nullptr));
    } catch (const LException& e) {
        ErrorAlert(e);
        return nullptr;
    }
    return content.release();
}

bool UQTAudioConverter::IsQTConverted(CTrackData* content) {
    auto* sound = dynamic_cast<CDataSound*>(content);
    return sound && sound->IsQTConverted();
}

bool UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(const TFSSpec& file, bool tell) {
    const TCFString name = file.GetName();
    const bool ogg = name.HasSuffix(TCFString(".ogg")) || StartsLikeOgg(file);
    if (!ogg) return false;
    EnterMovies();
    ComponentDescription importer{'eat ', 'OggS', 'soun', 0, 0};
    if (FindNextComponent(nullptr, &importer)) return false;
    if (tell) {
        UMessenger::ParamText(TCFString(), name, TCFString(), TCFString());
        UMessenger::PostMessage(kOggMessagesID, kOggRefusedItem);
    }
    return true;
}

CDataSound* UQTAudioConverter::ConvertQTToAIFF(CTrack*, CProgressIndicator*) { return nullptr; }

bool UQTVCDConverter::FileNeedsMuxing(const TFSSpec& file) { return file.GetFileType() == 'RTVC'; }
