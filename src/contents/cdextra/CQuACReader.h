// The reader of an album content file (Finder type 'quac'): a tree of typed
// atoms describing an album for a CD Extra disc, in one or more languages.
// The whole file is read into memory and checked once: every atom lies
// inside its parent and the file, and every data range and language block
// it names inside the file. Items are found by walking the atoms in file
// order within a focus (the whole file, the album part of the selected
// language, or one track).
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"

#include <vector>

class CQuACReader {
public:
    // Not an album content file, or a part of it asked for that it lacks:
    // ^1 the file's name.
    static constexpr short kMessages = 24000, kBadFileItem = 6;
    static constexpr OSType kFileType = 'quac';
    static constexpr long kEncodingSize = 32;
    // INFO.CDP has room for this many languages.
    static constexpr unsigned short kMaxCountries = 200;

    explicit CQuACReader(const TFSSpec& file);
    ~CQuACReader();
    CQuACReader(const CQuACReader&) = delete;
    CQuACReader& operator=(const CQuACReader&) = delete;

    TFSSpec GetQuACFileSpec() { return fFile.GetFSSpec(); }

    unsigned short GetNumCountries();
    // Two letters or digits; US as en, JP as ja, NL as nl.
    void GetCountryCode(unsigned short n, char code[2]);
    void SetCountry(unsigned short n);
    unsigned short GetCountry() const { return fCountry; }

    UInt16 GetNumDiscs();
    UInt16 GetDiscNum();
    // New handles the caller owns; null when the item is absent.
    Handle GetAlbumUPC();
    Handle GetAlbumISBN();
    Handle GetAlbumTitle();
    Handle GetAlbumCopyright();
    Handle GetAlbumNotes();
    Handle GetAlbumPrimaryArtist();
    Handle GetAlbumSecondaryArtist();
    Handle GetAlbumComposer();
    Handle GetAlbumOriginalComposer();
    Handle GetAlbumPublisher();
    Handle GetAlbumCreationDate();
    Handle GetAlbumPublishedDate();
    Handle GetAlbumFrontJacketPicture();
    bool HasAlbumFrontJacketPicture();
    unsigned char GetNumAlbumGenres();
    UInt16 GetAlbumGenre(unsigned char i);
    bool GetAlbumEncoding(unsigned char* out);
    bool GetTrackLyricsEncoding(unsigned short track, unsigned char* out);

    short GetNumTracks();
    Handle GetTrackTitle(unsigned short track);
    Handle GetTrackCopyright(unsigned short track);
    Handle GetTrackNotes(unsigned short track);
    Handle GetTrackPrimaryArtist(unsigned short track);
    Handle GetTrackSecondaryArtist(unsigned short track);
    Handle GetTrackComposer(unsigned short track);
    Handle GetTrackOriginalComposer(unsigned short track);
    Handle GetTrackISRC(unsigned short track);
    Handle GetTrackCreationDate(unsigned short track);
    Handle GetTrackPublishedDate(unsigned short track);
    Handle GetTrackPublisher(unsigned short track);
    Handle GetTrackMIDIData(unsigned short track);
    bool HasTrackMIDIData(unsigned short track);
    unsigned char GetNumTrackGenres(unsigned short track);
    UInt16 GetTrackGenre(unsigned short track, unsigned char i);
    unsigned char GetTrackTempo(unsigned short track);
    unsigned char GetTrackKey(unsigned short track);

    // The track's next lyric and its time in milliseconds; null after the
    // last. Another track, or StartLyricsOver, starts from the first.
    Handle GetLyrics(unsigned short track, unsigned long* time);
    void StartLyricsOver() { fLyricsTrack = -1; }

    // ---- the walk (offsets into the file image)
    void FocusAll();
    void FocusAlbumInfo();
    void FocusTrackInfo(short track);
    bool GetNextAtom();
    bool FindAtom(OSType type);
    long CurrentAtom() const { return fCurrent; }

private:
    [[noreturn]] void Fail();
    UInt32 SizeAt(long at) const;
    OSType TypeAt(long at) const;
    static bool IsContainer(OSType type);
    long GetAtomSearchSize(long at) const;
    // Every atom of the container [start, end) and below; depth bounds the
    // recursion of a hostile file.
    void CheckAtoms(long start, long end, int depth);
    void CheckLeaf(long at, int depth);
    void FocusAlbum();
    Handle FindAtomDataHandle(OSType type);
    Handle GetAtomDataHandle(long at);
    Handle AlbumItem(OSType type);
    Handle TrackItem(unsigned short track, OSType type);
    Handle WholeFileItem(OSType type);
    bool ReadEncoding(long blue, unsigned char* out);
    Handle CopyRange(UInt32 offset, UInt32 length);

    CBigFile fFile;
    std::vector<UInt8> fImage;
    long fCurrent = 0;
    long fFocusStart = 0, fFocusSize = 0;
    short fLyricsTrack = -1;
    long fLyricCursor = 0;
    std::vector<UInt8> fLyrics;
    short fTrackCount = -1;
    short fFocusedTrack = -1;
    long fTrackStart = 0, fTrackSize = 0;
    unsigned short fCountry = 1;
    bool fAlbumValid = false;
    long fAlbumStart = 0, fAlbumSize = 0;
    long fBlockStart = 0, fBlockSize = 0;
};
