// One track of a bin image seen as a file of its own: with the data fork
// open, lengths, marks and transfers apply to the track's bytes only, so a
// content reads a track of a bin image as it reads a plain image file. With
// the resource fork open, or closed, it is a plain CBigFile on the image.
//
// The description is parsed again whenever a fork opens, so a sheet that
// changed takes effect then; closing forgets it until the next open.
#pragma once

#include "src/contents/bincue/CCueInfo.h"
#include "src/foundation/files/CBigFile.h"

class CBinFile : public CBigFile {
public:
    // Both throw the description's error, and -50 for a track outside
    // 1 .. the track count.
    CBinFile(const TFSSpec& image, long track);
    CBinFile(const TFSSpec& image, const CCueInfo& cue, long track);
    ~CBinFile() override;

    void Close() override;
    // With the data fork open only the track's own length is accepted
    // (and changes nothing); any other throws -50.
    void SetLength(Int64 length) override;
    Int64 GetLength() override;
    // With the data fork open, a mark beyond the track's end throws -50.
    void SetMark(Int64 mark) override;
    Int64 GetMark() override;
    void Allocate(Int64 length) override;
    // On a failure after the fork opened, the file is closed again before
    // the error is thrown.
    void OpenFork(signed char permission, bool resourceFork) override;
    // With the data fork open, position is within the track and a transfer
    // reaching beyond the track's end throws -50.
    void Read(void* buffer, long count, Int64 position) override;
    void Write(void* buffer, long count, Int64 position) override;
    void ReadSome(void* buffer, long count) override;
    void WriteSome(void* buffer, long count) override;

    virtual long GetCurrentTrack();
    virtual long GetNumTracks();
    // Errors are thrown.
    virtual void GetTrackInfo(BinTrackInfo& info);
    virtual UInt8 GetTrackMode();
    virtual SInt32 GetSectorSize();
    virtual SInt32 GetNumSectors();
    virtual bool HasPregapData();
    virtual SInt32 GetPregapSize();
    virtual SInt32 GetPostgapSize();
    virtual TCFString GetTrackName();
    virtual bool GetCopyProhibited();
    virtual bool GetPreEmphasis();
    virtual const CCueInfo& GetCueInfo();

    // Whether the file (a sheet or an image) pairs with its partner and the
    // sheet lists a track; on success cue holds the description and file
    // names the image. Never throws.
    static bool IsValidBinOrCueFile(TFSSpec& file, CCueInfo& cue);
    static bool IsValidBinFile(const TFSSpec& image, CCueInfo& cue);

private:
    enum : short { kClosed = 0, kDataFork = 1, kResourceFork = 2 };

    // The track's byte range from the description; throws as the
    // constructors do.
    void TakeWindow();
    bool WindowApplies() const { return fOpenState == kDataFork; }
    // -50 unless position .. position + count lies within the track.
    void CheckTransfer(long count, Int64 position) const;

    short fOpenState = kClosed;
    short fPermission = 0;
    CCueInfo fCue;
    long fTrack;
    SInt32 fOffset = 0;
    SInt32 fLength = 0;
    SInt32 fPosition = 0;
};
