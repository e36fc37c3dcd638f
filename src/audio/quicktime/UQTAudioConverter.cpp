/*
 * Converts movies with sound to AIFF files in the temporary-items folder, wraps each result as
 * disc content, and later moves such a file to a place where it is kept. ConvertFile opens the
 * movie, looks for a sound track, picks a free target name, exports and hands the finished file to
 * a new CDataSound; ConvertQTToAIFF does the same through the extractor for a track whose content
 * is already a movie. Both saving paths end in SaveFileFromDiskCache, which closes the sound file,
 * puts it in place under a staging name and reopens it there. Toolbox error codes become
 * LException through ThrowIf, and the movie progress callback turns exceptions back into codes.
 */
#include "src/audio/quicktime/UQTAudioConverter.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/processes/Sound.h"
#include "files/MoreFilesExtras.h"
#include "quicktime/MovieExport.h"
#include "src/assets/UKavorConvertedItems.h"
#include "src/audio/soundfiles/CSoundFile.h"
#include "src/audio/soundfiles/UAIFFWriter.h"
#include "src/contents/sound/CDataSound.h"
#include "src/audio/extraction/UAudioExtractor.h"
#include "src/contents/sound/CDataSoundQT.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/windows/CDesktop.h"
#include "src/ui/progress/CProgressDLOG.h"
#include "src/ui/sessions/StSessionNote.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const TCFString& DotAif() {
    static const TCFString suffix(".aif");
    return suffix;
}

// The code of a failure that ends the whole operation: ConvertFile throws it on to its caller,
// while its other failures end in a null result.
constexpr SInt32 kSilent = 1;
constexpr OSErr kStoppedExport = progressProcAborted;
constexpr OSErr kUnexpectedThrow = 9011;
constexpr long kCopyBufferBytes = 0x20000;
// MovieProgressProc scales to the same 1000, so the two must change together.
constexpr long kProgressTotal = 1000;

// Lets MoviePtr dispose of the movie on each way out, exceptions included; an empty pointer never
// reaches the deleter.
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
    // When the open fails the pointer is null: fclose is not called and the test below stops at
    // its first term. A file shorter than four bytes fails the read count and so is not Ogg
    // either.
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.GetPosixPath().c_str(), "rb"), std::fclose);
    char magic[4];
    return in && std::fread(magic, 1, 4, in.get()) == 4 && std::memcmp(magic, "OggS", 4) == 0;
}

void UpdateWindows() {
    if (gDesktop) gDesktop->UpdateWindows();
}

TCFString ProgressText(const TCFString& name) {
    return TCFString(UQTAudioConverter::kStringsID, UQTAudioConverter::kProgressTextItem).PlugParams(name);
}

// The caller owns the dialog. Text and total are set before it is shown, so it never appears
// without them.
std::unique_ptr<CProgressDLOG> ShowProgressDialog(const TCFString& name) {
    auto dialog = std::make_unique<CProgressDLOG>();
    dialog->IProgressDLOG(UQTAudioConverter::kProgressDialogID, true, false);
    dialog->SetString(ProgressText(name));
    dialog->SetTotalToDo(kProgressTotal);
    dialog->ShowProgressDLOG(false);
    return dialog;
}

// The plain window shown while a converted file is saved; it stays up at
// least kSavingDialogTicks from its start, also when the save fails.
class StSavingDialog {
public:
    explicit StSavingDialog(bool show) : fStart(TickCount()) {
        if (show) fNote = std::make_unique<StSessionNote>(UQTAudioConverter::kSavingDialogID);
    }
    // This body runs before the members are destroyed, so the window is still up during the wait.
    // A save that took longer than the minimum skips the loop. The unsigned difference stays right
    // when the tick count wraps, and the loop measures again in case a delay ends early.
    ~StSavingDialog() {
        if (!fNote) return;
        for (UInt32 shown = TickCount() - fStart; shown < UQTAudioConverter::kSavingDialogTicks;
             shown = TickCount() - fStart)
            Delay(UQTAudioConverter::kSavingDialogTicks - shown, nullptr);
    }
    StSavingDialog(const StSavingDialog&) = delete;
    StSavingDialog& operator=(const StSavingDialog&) = delete;

private:
    UInt32 fStart;
    std::unique_ptr<StSessionNote> fNote;
};

// The classic form of a folder: its own id and no name.
FSSpec FolderSpec(const TFSSpec& folder) {
    FSSpec spec{};
    spec.vRefNum = folder.GetVolume();
    spec.parID = SInt32(folder.GetNodeID());
    return spec;
}

// The staged file becomes the target: an existing target swaps contents
// with it, so the old file is let go only when the new one is in place.
void ReplaceWithStaged(const TFSSpec& staged, const TFSSpec& target) {
    FSRef stagedRef = staged.GetFSRef();
    FSRef existing;
    // Getting a reference doubles as the test for an existing target. After the exchange the
    // staged name holds the old contents, and those are what the delete removes.
    if (target.GetFSRef(existing)) {
        ThrowIf(FSExchangeObjects(&stagedRef, &existing));
        UFSSpec::Delete(staged, false);
        return;
    }
    UFSSpec::Rename(staged, target.GetName());
}

// Moves (on one volume) or copies the file beside the target under a
// staging name first: a failed copy leaves the target as it was.
void PlaceFile(const TFSSpec& source, const TFSSpec& target) {
    const FSRef folderRef = target.GetParentFSRef();
    const TFSSpec staged = UFSSpec::MakeUniqueName(TFSSpec(folderRef, TCFString("Saving.tmp")));
    Str255 stagedName;
    staged.GetName().PString(stagedName, 31);
    FSSpec from = source.GetFSSpec();
    FSSpec into = FolderSpec(TFSSpec(folderRef));
    // On different volumes no move is tried: the preset diffVolErr leads straight to the copy
    // below, just as a move that itself reports diffVolErr does.
    OSErr err = source.GetVolume() == target.GetVolume() ? FSpMoveRenameCompat(&from, &into, stagedName)
                                                          : OSErr(diffVolErr);
    // Recorded before the copy overwrites err, since undoing a move and undoing a copy differ.
    const bool moved = err == noErr;
    if (err == diffVolErr) err = FSpFileCopy(&from, &into, stagedName, nullptr, kCopyBufferBytes, true);
    ThrowIf(err);
    try {
        ReplaceWithStaged(staged, target);
    } catch (const LException&) {
        // A moved file is the only one there is, so it goes back to its folder under its old name;
        // after a copy the source is still in place and just the staged file is deleted. The
        // result of moving back is not looked at, so the caller gets the error that started the
        // undo.
        if (moved) {
            FSSpec back = staged.GetFSSpec();
            FSSpec home = FolderSpec(TFSSpec(source.GetParentFSRef()));
            Str255 sourceName;
            source.GetName().PString(sourceName, 31);
            FSpMoveRenameCompat(&back, &home, sourceName);
        } else if (staged.Exists()) {
            UFSSpec::Delete(staged, false);
        }
        throw;
    }
}

} // namespace

// The caller owns the movie and must dispose of it; failures throw.
Movie UQTAudioConverter::OpenMovie(const TFSSpec& file) {
    ThrowIf(EnterMovies());
    const FSSpec spec = file.GetFSSpec();
    short resRefNum = 0;
    ThrowIf(OpenMovieFile(&spec, &resRefNum, 1));
    Movie movie = nullptr;
    const OSErr err = NewMovieFromFile(&movie, resRefNum, nullptr, nullptr, 1, nullptr);
    // Closed before the error is looked at, so the file does not stay open on either path.
    CloseMovieFile(resRefNum);
    if (err != noErr) {
        if (movie) DisposeMovie(movie);
        LException::Throw(err);
    }
    return movie;
}

bool UQTAudioConverter::MovieHasSound(Movie movie) { return MovieHasMediaTrack(movie, SoundMediaType); }

// Movie track indexes start at 1. These calls return no error themselves, so GetMoviesError is
// asked after each one, and a failure throws instead of passing for "no such track".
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

// Looks for a component that exports sound as AIFF. Giving the same flag as value and mask demands
// that bit and ignores the others. The result is null when none is found, and the caller closes
// the instance.
ComponentInstance UQTAudioConverter::OpenMovieExportComponent() {
    EnterMovies();
    ComponentDescription want{'spit', 'AIFF', 'soun', canMovieExportFiles, canMovieExportFiles};
    Component component = FindNextComponent(nullptr, &want);
    return component ? OpenComponent(component) : nullptr;
}

// QuickTime calls this during the export, and a result other than noErr asks it to stop. No
// exception may pass through QuickTime's own frames, so each one is turned into a code here.
// Messages other than a percentage update, and a zero refcon (no indicator), do nothing.
OSErr UQTAudioConverter::MovieProgressProc(Movie, short message, short, Fixed percent, long refcon) {
    if (message != movieProgressUpdatePercent || !refcon) return noErr;
    try {
        auto* progress = reinterpret_cast<CProgressIndicator*>(refcon);
        // The percentage is 16.16 fixed point with 1.0 for the whole: halfway is 0x8000, and 1000
        // * 32768 >> 16 gives 500.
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
    // Each field is swapped, which makes the description big-endian on a little-endian processor.
    // A field added here needs a swap of its own width.
    sound.descSize = SInt32(__builtin_bswap32(sizeof sound));
    sound.dataFormat = OSType(__builtin_bswap32(asFloat ? 'fl32' : 'twos'));
    sound.dataRefIndex = SInt16(__builtin_bswap16(1));
    sound.numChannels = SInt16(__builtin_bswap16(2));
    sound.sampleSize = SInt16(__builtin_bswap16(asFloat ? 32 : 16));
    // The rate is 16.16 fixed point: 44100 is 0xAC44, shifted to 0xAC440000. That sets the top
    // bit, so the constant has to be unsigned.
    sound.sampleRate = __builtin_bswap32(44100u << 16);
    Handle description = NewHandle(sizeof sound);
    FailNIL(description);
    std::memcpy(*description, &sound, sizeof sound);
    const OSErr described = MovieExportSetSampleDescription(exporter.get(), description, SoundMediaType);
    // Disposed of before the result is checked, so a refused description does not leak the handle.
    DisposeHandle(description);
    ThrowIf(described);

    // A caller's indicator is used as given. Without one, a dialog is made that lives until this
    // function ends, but only when there is an application object; otherwise the export runs with
    // no progress shown.
    std::unique_ptr<CProgressDLOG> dialog;
    if (!progress && gApplication) {
        dialog = ShowProgressDialog(name);
        progress = dialog.get();
    } else if (progress) {
        progress->SetString(ProgressText(name));
        progress->SetTotalToDo(kProgressTotal);
    }
    SetMovieProgressProc(movie, MovieProgressProc, long(progress));
    UpdateWindows();
    FSSpec out = target.GetFSSpec();
    // The exporter passed here must be the instance that received the sample description above, or
    // the chosen format would not apply.
    const OSErr err = ConvertMovieToFile(movie, nullptr, &out, 'AIFF', 'TVOD', 0, nullptr, 0, exporter.get());
    // The movie outlives a dialog made here, so the callback is taken off before the pointer it
    // carries can dangle, and before an error is thrown.
    SetMovieProgressProc(movie, nullptr, 0);
    // The export writes beside the target and renames only when complete, so
    // a failure leaves nothing to delete.
    ThrowIf(err);
    // A classic file record holds 31 characters of a longer name.
    if (!target.Exists()) UFSSpec::Rename(TFSSpec(out), target.GetName());
}

// Only the last extension is replaced: "a.b.mp3" becomes "a.b.aif". A name without a dot, or with
// its only dot in front, is kept whole: "song" becomes "song.aif" and ".mp3" becomes ".mp3.aif".
TCFString UQTAudioConverter::ConvertedFileName(const TCFString& name) {
    const CFRange dot = name.Find(TCFString("."), kCFCompareBackwards);
    const TCFString base = dot.location > 0 ? name.Substring(0, dot.location) : name;
    return base + DotAif();
}

void UQTAudioConverter::GetConvertedTargetSpec(const TFSSpec& source, TFSSpec& target) {
    const short volume = gPrefs ? gPrefs->GetDiskCacheVolume() : 0;
    // The private temporary-items folder, which TempFileSpec makes when missing.
    const TFSSpec folder(UFSSpec::TempFileSpec(volume).GetParentFSRef());
    // Assigned before the check on purpose: FreeConvertedTargetSpec catches dupFNErr and builds
    // its unique name from this value.
    target = TFSSpec(folder.GetVolume(), folder.GetNodeID(), ConvertedFileName(source.GetName()));
    if (target.Exists()) LException::Throw(dupFNErr);
}

// Files of one name from several folders, and other Kavor processes, share
// the temporary-items folder: each conversion takes a name of its own.
TFSSpec UQTAudioConverter::FreeConvertedTargetSpec(const TFSSpec& source) {
    TFSSpec target;
    try {
        GetConvertedTargetSpec(source, target);
    } catch (const LException& e) {
        if (e.GetErrorCode() != dupFNErr) throw;
        target = UFSSpec::MakeUniqueName(target);
    }
    return target;
}

// The caller owns the result. Null with hadSound false means the file did not open as a movie or
// has no sound; null with hadSound true means the conversion failed and ErrorAlert has had the
// error. A stopped export, or a missing exporter, throws code 1 instead, so a caller working
// through several files can tell it from one bad file.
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
        target = FreeConvertedTargetSpec(file);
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

// The cast gives null for null content and for other kinds of content, so both answer false.
bool UQTAudioConverter::IsQTConverted(CTrackData* content) {
    auto* sound = dynamic_cast<CDataSound*>(content);
    return sound && sound->IsQTConverted();
}

// Content that is not a converted sound, or has no sound file, gets a beep; leaving the save
// dialog without a choice changes nothing.
void UQTAudioConverter::DoSaveAsQTConverted(CTrackData* content) {
    auto* sound = dynamic_cast<CDataSound*>(content);
    if (!sound || !sound->IsQTConverted() || !sound->GetSoundFile()) {
        SysBeep(7);
        return;
    }
    TFSSpec chosen;
    const TCFString name = sound->GetSoundFile()->GetFSSpec().GetName();
    if (!UNavigation::AskSaveFile(TCFString(kStringsID, kSavePromptItem), name, 'AIFF', chosen, nullptr,
                                  kSaveDialogFlags))
        return;
    SaveFileFromDiskCache(*sound, chosen, true);
}

// Throws paramErr when the content has no sound file. On success the content plays from the target
// and is no longer temporary.
void UQTAudioConverter::SaveFileFromDiskCache(CDataSound& content, const TFSSpec& target, bool withDialog) {
    CSoundFile* file = content.GetSoundFile();
    if (!file) LException::Throw(paramErr);
    StSpinCursor busy;
    StSavingDialog dialog(withDialog);
    UpdateWindows();
    const TFSSpec source = file->GetFSSpec();
    // The file must not be open while it is moved or exchanged. The source spec was taken
    // beforehand, and the object still names that place, so a failed save can reopen it there.
    file->Close();
    try {
        PlaceFile(source, target);
    } catch (const LException&) {
        file->Open(fsRdPerm);
        throw;
    }
    // The copy left behind in the temporary folder goes with the
    // temporary status.
    content.CleanupQTConverted();
    // The object has to be pointed at the new place before it is opened, or it would look for the
    // file where it used to be.
    file->Specify(target);
    file->Open(fsRdPerm);
}

// Saves without the window and without asking. Content with no sound file is left alone, where
// SaveFileFromDiskCache would throw.
void UQTAudioConverter::MoveQTConvertedItemToConvertedItemsFolder(CDataSound& content) {
    CSoundFile* file = content.GetSoundFile();
    if (!file) return;
    const TFSSpec source = file->GetFSSpec();
    SaveFileFromDiskCache(content, UKavorConvertedItems::GetUniqueItemSpec(source.GetName(), source.GetVolume()),
                          false);
}

// Shows the path the sound file has now, so it has to be called after the move for the user to see
// the kept place.
void UQTAudioConverter::TellUserAboutKavorConvertedItemsFolder(CTrackData* content) {
    auto* sound = dynamic_cast<CDataSound*>(content);
    if (!sound || !sound->GetSoundFile()) return;
    const TCFString path = sound->GetSoundFile()->GetFSSpec().GetFullPath(kCFURLPOSIXPathStyle);
    UMessenger::ParamText(TCFString(), path, TCFString(), TCFString());
    UMessenger::PostMessage(kStringsID, kKeptWhereItem);
}

// True means the file is refused: it is Ogg by name or by its first bytes, and no QuickTime
// importer for it is installed. With tell false it only answers, without a message.
bool UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(const TFSSpec& file, bool tell) {
    const TCFString name = file.GetName();
    const bool ogg = name.HasSuffix(TCFString(".ogg")) || StartsLikeOgg(file);
    if (!ogg) return false;
    EnterMovies();
    // Zero flags and a zero mask accept an importer whatever its capabilities.
    ComponentDescription importer{'eat ', 'OggS', 'soun', 0, 0};
    if (FindNextComponent(nullptr, &importer)) return false;
    if (tell) {
        UMessenger::ParamText(TCFString(), name, TCFString(), TCFString());
        UMessenger::PostMessage(kOggMessagesID, kOggRefusedItem);
    }
    return true;
}

// Null means there was nothing to convert: no track, content that is not a movie's sound, or no
// file behind it. Unlike in ConvertFile, failures of the extraction or of opening the result are
// thrown to the caller, with no alert here. The caller owns the returned content; the track keeps
// its old one as far as this function goes.
CDataSound* UQTAudioConverter::ConvertQTToAIFF(CTrack* track, CProgressIndicator* progress) {
    auto* movieSound = track ? dynamic_cast<CDataSoundQT*>(track->GetTrackData()) : nullptr;
    TFSSpec source;
    if (!movieSound || !movieSound->GetFSSpec(source)) return nullptr;
    // One movie may sound on several tracks, each converted for itself.
    const TFSSpec target = FreeConvertedTargetSpec(source);
    UAudioExtractor::ExtractTrack(track, target, progress);
    auto content = std::make_unique<CDataSound>(true);
    ThrowIf(content->UseFSSpec(&target, nullptr));
    return content.release();
}

bool UQTVCDConverter::FileNeedsMuxing(const TFSSpec& file) { return file.GetFileType() == 'RTVC'; }
