/*
 * Narrows an image file to the bytes of one track. TakeWindow turns the parsed sheet into fOffset
 * and fLength; while the data fork is open, transfers are checked against that window, shifted by
 * fOffset and passed to CBigFile, and fPosition keeps the mark relative to the track. fOpenState
 * decides between the window and plain CBigFile behaviour. Close empties the description and the
 * window but keeps fTrack, from which OpenFork builds them again.
 */
#include "src/contents/bincue/CBinFile.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

namespace {

void ThrowIfError(SInt32 err) {
    if (err) LException::Throw(err);
}

} // namespace

CBinFile::CBinFile(const TFSSpec& image, long track) : CBigFile(image, true), fTrack(track) {
    ThrowIfError(fCue.InitWithBinFile(image));
    TakeWindow();
}

// The description passed in serves only until the first OpenFork, which replaces it with a fresh
// parse of the sheet on disk.
CBinFile::CBinFile(const TFSSpec& image, const CCueInfo& cue, long track)
    : CBigFile(image, true), fCue(cue), fTrack(track) {
    TakeWindow();
}

CBinFile::~CBinFile() {
    // An exception leaving a destructor would end the program, so a failing close is swallowed
    // here.
    try {
        CBinFile::Close();
    } catch (...) {
    }
}

void CBinFile::TakeWindow() {
    // The range is tested while the number is still a long: narrowed first, 65537 would wrap to 1
    // and pass as a real track.
    if (fTrack < 1 || fTrack > long(fCue.GetNumTracks())) LException::Throw(paramErr);
    BinTrackInfo info;
    ThrowIfError(fCue.GetTrackInfo(short(fTrack), info));
    fOffset = info.offset;
    fLength = info.byteLength;
}

void CBinFile::CheckTransfer(long count, Int64 position) const {
    // The sum is made in 64 bits so that it cannot wrap. In a track of 2352 bytes, 352 bytes at
    // position 2000 end exactly at 2352 and pass; 353 throw.
    if (count < 0 || position < Int64(0) || position + Int64(count) > Int64(fLength)) LException::Throw(paramErr);
}

void CBinFile::Close() {
    // Our own state goes first, so the window is already gone if closing the underlying file
    // throws.
    fOpenState = kClosed;
    fCue.Reset();
    fOffset = fLength = fPosition = 0;
    CBigFile::Close();
}

void CBinFile::SetLength(Int64 length) {
    if (!WindowApplies()) return CBigFile::SetLength(length);
    if (length != Int64(fLength)) LException::Throw(paramErr);
}

Int64 CBinFile::GetLength() {
    return WindowApplies() ? Int64(fLength) : CBigFile::GetLength();
}

void CBinFile::SetMark(Int64 mark) {
    if (!WindowApplies()) return CBigFile::SetMark(mark);
    // A count of zero lets the mark stand at the track's end itself. Passing the check also means
    // that the value fits the 32-bit fPosition.
    CheckTransfer(0, mark);
    fPosition = SInt32(mark.Value());
}

Int64 CBinFile::GetMark() {
    return WindowApplies() ? Int64(fPosition) : CBigFile::GetMark();
}

void CBinFile::Allocate(Int64 length) {
    if (!WindowApplies()) return CBigFile::Allocate(length);
    if (length != Int64(fLength)) LException::Throw(paramErr);
}

void CBinFile::OpenFork(signed char permission, bool resourceFork) {
    CBigFile::OpenFork(permission, resourceFork);
    // The state has to be set after the fork is open and before the parse. The sheet is parsed for
    // the resource fork too, so an image without a usable sheet opens neither way.
    fOpenState = resourceFork ? kResourceFork : kDataFork;
    fPermission = permission;
    fPosition = 0;
    try {
        fCue.Reset();
        ThrowIfError(fCue.InitWithBinFile(fFile));
        TakeWindow();
    } catch (...) {
        Close();
        throw;
    }
}

void CBinFile::Read(void* buffer, long count, Int64 position) {
    if (!WindowApplies()) return CBigFile::Read(buffer, count, position);
    CheckTransfer(count, position);
    CBigFile::Read(buffer, count, Int64(fOffset) + position);
    // Reached only when the transfer did not throw, so a failed read leaves the mark where it was.
    // The mark counts from the track's start, without fOffset.
    fPosition = SInt32((position + Int64(count)).Value());
}

void CBinFile::Write(void* buffer, long count, Int64 position) {
    if (!WindowApplies()) return CBigFile::Write(buffer, count, position);
    CheckTransfer(count, position);
    CBigFile::Write(buffer, count, Int64(fOffset) + position);
    fPosition = SInt32((position + Int64(count)).Value());
}

void CBinFile::ReadSome(void* buffer, long count) {
    // GetMark and Read each test the open state, so this works with the window as well as on the
    // plain file.
    Read(buffer, count, GetMark());
}

void CBinFile::WriteSome(void* buffer, long count) {
    Write(buffer, count, GetMark());
}

long CBinFile::GetCurrentTrack() { return fTrack; }

long CBinFile::GetNumTracks() { return fCue.GetNumTracks(); }

void CBinFile::GetTrackInfo(BinTrackInfo& info) { ThrowIfError(fCue.GetTrackInfo(short(fTrack), info)); }

UInt8 CBinFile::GetTrackMode() { return fCue.GetTrackMode(short(fTrack)); }

SInt32 CBinFile::GetSectorSize() { return fCue.GetSectorSize(short(fTrack)); }

SInt32 CBinFile::GetNumSectors() { return fCue.GetNumSectors(short(fTrack)); }

bool CBinFile::HasPregapData() { return fCue.HasPregapData(short(fTrack)); }

SInt32 CBinFile::GetPregapSize() { return fCue.GetPregapSize(short(fTrack)); }

SInt32 CBinFile::GetPostgapSize() { return fCue.GetPostgapSize(short(fTrack)); }

TCFString CBinFile::GetTrackName() {
    TCFString name;
    fCue.GetTrackName(short(fTrack), name);
    return name;
}

bool CBinFile::GetCopyProhibited() { return fCue.GetCopyProhibited(short(fTrack)); }

bool CBinFile::GetPreEmphasis() { return fCue.GetPreEmphasis(short(fTrack)); }

const CCueInfo& CBinFile::GetCueInfo() { return fCue; }

bool CBinFile::IsValidBinOrCueFile(TFSSpec& file, CCueInfo& cue) {
    try {
        // InitWithBinOrCueFile may change file to name the image. An error code, an exception and
        // a sheet without tracks all give false, after which cue must not be used.
        return cue.InitWithBinOrCueFile(file) == noErr && cue.GetNumTracks() > 0;
    } catch (...) {
        return false;
    }
}

bool CBinFile::IsValidBinFile(const TFSSpec& image, CCueInfo& cue) {
    try {
        return cue.InitWithBinFile(image) == noErr && cue.GetNumTracks() > 0;
    } catch (...) {
        return false;
    }
}
