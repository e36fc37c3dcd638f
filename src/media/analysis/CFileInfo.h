// The description of one media file a user puts on a video disc: what kind of
// file it is, its media format, its video, audio and picture parameters, its
// duration, one sample description per stream or track, a cached preview
// picture and a movie kept open for frame grabs. A record analyses its file
// once, when it is made (also when it is read back from a document).
#pragma once

#include "base/MacMemory.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"
#include "files/aliases/Aliases.h"
#include "quicktime/Movies.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/media/analysis/FileMediaInfo.h"

class CKavorStream;
class CFileBitIO;
class TMediaSettingsAudio;
class TMediaSettingsVideo;

class CFileInfo {
public:
    static constexpr long kMaxSampleDescriptions = 100;
    // Flags of a sample-description entry.
    enum : UInt32 { kPictureFlag = 1, kVideoFlag = 2, kAudioFlag = 4, kMPEGFlag = 8, kDVFlag = 0x10 };

    explicit CFileInfo(const TFSSpec& spec);
    CFileInfo(const CFileInfo& other);
    // Reads what Save wrote: throws the resolver's status when the file is
    // gone, then analyses the file afresh.
    explicit CFileInfo(CKavorStream& stream);
    CFileInfo& operator=(const CFileInfo&) = delete;
    virtual ~CFileInfo();

    virtual void Save(CKavorStream& stream);
    virtual bool HasVideo() const { return fMediaInfo.hasVideo; }
    virtual bool HasAudio() const { return fMediaInfo.hasAudio; }
    virtual bool HasPicture() const { return fMediaInfo.hasPicture; }
    virtual bool IsMPEG() const { return fMediaInfo.isMPEG; }
    virtual bool IsDV() const { return fMediaInfo.isDV; }
    virtual bool IsVOBFile() const { return fMediaInfo.isVOB; }
    // Whether the platform's movie services open the file as a picture or a
    // movie; true when either does.
    virtual bool CanOpenWithQuickTime(bool* canOpenAsPicture, bool* canOpenAsMovie) const;
    virtual void GetMediaInfo(FileMediaInfo& info) const { info = fMediaInfo; }
    virtual OSType GetMediaFormat() const { return fMediaInfo.mediaFormat; }
    virtual OSType GetVideoFormat() const { return fMediaInfo.video.format; }
    virtual OSType GetAudioFormat() const { return fMediaInfo.audio.format; }
    virtual OSType GetPictureFormat() const { return fMediaInfo.picture.format; }
    virtual TCFString GetVideoFormatDescription() const;
    virtual TCFString GetAudioFormatDescription() const;
    virtual void GetResolution(long* width, long* height) const;
    virtual SInt32 GetFrameRate() const { return fFrameRate; }
    virtual SInt32 GetDataRate() const { return fDataRate; }
    virtual SInt64 GetDuration() const { return fDuration; }
    virtual HMSF GetDurationHMSF() const { return DurationToHMSF(fDuration, fFrameRate); }
    virtual bool IsWideScreen() const { return fMediaInfo.video.wideScreen; }
    virtual bool Is32PullDown() const { return fPullDown; }
    virtual TFSSpec GetFSSpec() const { return fFileSpec; }
    // Whether the stream must be encoded again for the target, or can be
    // taken over into the disc unchanged.
    virtual bool VideoNeedsReEncoding(const TMediaSettingsVideo& target) const;
    virtual bool AudioNeedsReEncoding(const TMediaSettingsAudio& target) const;
    virtual long GetSampleDescriptionCount() const { return fSampleDescriptionCount; }
    // index from 1; a copy the caller disposes, or null with both outputs 0.
    virtual Handle GetSampleDescription(long index, unsigned long* kindFlags, unsigned long* format) const;
    virtual void GetSampleDescriptions();
    virtual bool GetSettingsFromAC3File(const TFSSpec& spec);
    virtual bool GetSettingsFromMPEGFile(const TFSSpec& spec);
    virtual bool GetSettingsFromVCDFile(const TFSSpec& spec);
    virtual bool GetSettingsFromMovie(Movie movie);
    virtual void SetMediaInfo();
    virtual void SetDVInfo();

    // A retained picture at time (90 kHz; outside the file: the preview
    // time), made again only when the time changes; none for a file without
    // pictures or when no picture can be made.
    CGImageRef GetPreview(SInt64 time);
    SInt64 GetPreviewTime() const { return fPreviewTime; }
    Movie GetCachedQTMovie() const { return fCachedMovie; }
    void SetCachedQTMovie(Movie movie, AliasHandle alias, GWorldPtr world);
    void ClearCachedQTMovie();

private:
    struct Entry {
        UInt32 kindFlags = 0;
        OSType format = 0;
        Handle description = nullptr;
    };
    void Reset();
    void Measure();
    bool AddEntry(UInt32 kindFlags, OSType format, Handle description);
    bool TakeAIFF(const TFSSpec& spec);
    bool TakeSoundDesigner(const TFSSpec& spec);
    bool TakeStill(const TFSSpec& spec);
    bool TakeMovie(const TFSSpec& spec);
    void TakeSoundFile(OSType format, SInt16 channels, SInt32 bits, SInt32 rate, SInt64 length);
    void FillMPEGInfo(Handle description, CFileBitIO& io);

    CGImageRef fPreviewImage = nullptr;
    SInt64 fPreviewTime = 90000;
    Movie fCachedMovie = nullptr;
    AliasHandle fCachedMovieAlias = nullptr;
    GWorldPtr fCachedMovieGWorld = nullptr;
    SInt64 fFileLength = 0;
    SInt64 fDuration = 0;
    SInt32 fFrameRate = 0;
    SInt32 fDataRate = 0;
    SInt32 fWidth = 0, fHeight = 0;
    bool fPullDown = false;
    FileMediaInfo fMediaInfo;
    long fSampleDescriptionCount = 0;
    Entry fEntries[kMaxSampleDescriptions];
    bool fAnalysed = false;
    TFSSpec fFileSpec;
};
