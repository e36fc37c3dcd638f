// Sound that none of the sound-file readers takes, from any media file with a
// sound track, becomes an AIFF file of 16-bit stereo at 44100 Hz in the
// temporary-items folder of the disk-cache volume, and then an audio-file
// content marked as converted.
#pragma once

#include "base/MacTypes.h"
#include "quicktime/Components.h"
#include "quicktime/Movies.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

class CDataSound;
class CDataSoundQT;
class CProgressIndicator;
class CTrack;
class CTrackData;

class UQTAudioConverter {
public:
    // The progress texts, the save prompt and the note of where converted
    // files are kept; the note of a refused Ogg file.
    static constexpr short kStringsID = 8103;
    enum : short { kProgressTextItem = 1, kSavePromptItem = 2, kKeptWhereItem = 4 };
    static constexpr short kOggMessagesID = 202, kOggRefusedItem = 60;
    static constexpr short kProgressDialogID = 7209;
    // The plain window up while a converted file is saved, and how long it
    // stays at least, so that it is seen even for a tiny file.
    static constexpr short kSavingDialogID = 1200;
    static constexpr UInt32 kSavingDialogTicks = 60;
    static constexpr short kSaveDialogFlags = 4261;

    // A new movie the caller disposes of; a status is thrown.
    static Movie OpenMovie(const TFSSpec& file);
    static bool MovieHasSound(Movie movie);
    static bool MovieHasMediaTrack(Movie movie, OSType type);
    // Null when there is no AIFF sound exporter.
    static ComponentInstance OpenMovieExportComponent();
    // Exports the sound to target, reporting to progress, or when that is
    // null to a progress dialog of its own while an application runs; a stop
    // there ends it with -2019.
    static void ExportMovie(Movie movie, const TFSSpec& target, const TCFString& name, unsigned char asFloat,
                            CProgressIndicator* progress = nullptr);
    static OSErr MovieProgressProc(Movie movie, short message, short operation, Fixed percent, long refcon);
    // The converted content, or null; hadSound tells whether the file had a
    // sound track.
    static CDataSound* ConvertFile(const TFSSpec& file, bool* hadSound, CProgressIndicator* progress = nullptr);
    static TCFString ConvertedFileName(const TCFString& name);
    // Throws -48 when the converted file is already there.
    static void GetConvertedTargetSpec(const TFSSpec& source, TFSSpec& target);
    // That target, or a free name beside it when it is taken.
    static TFSSpec FreeConvertedTargetSpec(const TFSSpec& source);
    static bool IsQTConverted(CTrackData* content);
    // Beeps for a content that is not converted; else asks where to save
    // its file and saves it there.
    static void DoSaveAsQTConverted(CTrackData* content);
    // Puts the converted file at target, replacing what is there only once
    // the new file is complete; the content then plays it from there and no
    // longer owns a temporary file.
    static void SaveFileFromDiskCache(CDataSound& content, const TFSSpec& target, bool withDialog);
    // The converted file goes to a name of its own in the converted-items
    // folder when the document is saved.
    static void MoveQTConvertedItemToConvertedItemsFolder(CDataSound& content);
    static void TellUserAboutKavorConvertedItemsFolder(CTrackData* content);
    // True when the file is Ogg and nothing here imports Ogg; tell shows why.
    static bool BlockAttemptsOnFilesWithNoConverter(const TFSSpec& file, bool tell);
    // The sound of a track whose content is a movie's sound, as an AIFF file
    // of the same sectors in the temporary-items folder, and a converted
    // content on it; null for any other track. Failures and a cancel are
    // thrown, with no file left.
    static CDataSound* ConvertQTToAIFF(CTrack* track, CProgressIndicator* progress);
};

class UQTVCDConverter {
public:
    static bool FileNeedsMuxing(const TFSSpec& file);
};
