// A cue sheet read together with the bin image it describes: the table of its
// tracks (modes, sector sizes, flags, index positions, gaps, byte ranges and
// texts), the disc's catalogue number and texts, and an optional CD-Text file.
// Every reader of cue sheets in the program asks one of these.
//
// The sheet is outside input: every line, name, number and position is checked
// before use; the parser returns a code and never throws. A failed parse may
// leave part of a description, so callers treat any nonzero result as empty.
#pragma once

#include "base/MacTypes.h"
#include "src/contents/bincue/BinTrackInfo.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

#include <memory>

// The image suffixes, tried in this order, and the size limits of the image
// (more than minImageLength, at most maxImageLength) and of the sheet.
struct tBinExtensions {
    const char* suffixes[3];
    SInt32 maxImageLength;
    SInt32 minImageLength;
    SInt32 maxCueLength;
    SInt32 minCueLength;
};

class CCueInfo {
public:
    static const tBinExtensions sBinExtensions;

    static constexpr short kMaxTracks = 99;
    // Longer lines make the sheet invalid.
    static constexpr long kMaxLineLength = 1023;
    static constexpr long kTextSize = 256;
    static constexpr long kISRCLength = 12;
    static constexpr long kMCNLength = 13;
    // A CD-Text file is kept when it is at least kMinCDTextLength and less
    // than kCDTextLengthLimit bytes long, made of whole packs (after an
    // optional header) and no more packs than the write path has room for.
    static constexpr long kMinCDTextLength = 72;
    static constexpr long kCDTextLengthLimit = 1048576;
    static constexpr long kCDTextPackSize = 18;
    static constexpr long kCDTextHeaderSize = 4;
    static constexpr long kMaxCDTextPacks = 512;

    // Throws 'nilP' when the track table cannot be had.
    CCueInfo();
    CCueInfo(const CCueInfo& other);
    CCueInfo& operator=(const CCueInfo& other);
    ~CCueInfo();

    void Reset();

    // Each returns 0 or the first failure's code: -50 for a bad sheet or
    // image, -43 for a missing partner file, platform file errors unchanged,
    // 'nilP' for memory.
    SInt32 InitWithBinFile(const TFSSpec& image);
    // A ".cue" finds its image, an image its sheet; on success the
    // specification names the image.
    SInt32 InitWithBinOrCueFile(TFSSpec& file);
    SInt32 InitWithCueAndBinFile(const TFSSpec& cue, const TFSSpec& image);

    UInt16 GetNumTracks() const { return fNumTracks; }
    SInt16 GetNumDataTracks() const { return fNumDataTracks; }
    SInt16 GetNumAudioTracks() const { return fNumAudioTracks; }
    // After a parse, the number of sectors the image holds.
    SInt32 GetEndPosition() const { return fEndPosition; }

    // Track queries take 1-based track numbers.
    SInt32 GetTrackInfo(short track, BinTrackInfo& info) const;
    UInt8 GetTrackMode(short track) const;
    bool GetCopyProhibited(short track) const;
    bool GetPreEmphasis(short track) const;
    UInt8 GetTrackEncoding(short track) const;
    SInt32 GetNumSectors(short track) const;
    SInt32 GetSectorSize(short track) const;
    bool HasPregapData(short track) const;
    SInt32 GetPregapSize(short track) const;
    SInt32 GetPostgapSize(short track) const;
    // Length-prefixed; out has room for 13 bytes.
    void GetISRC(short track, unsigned char* out) const;
    // Length-prefixed; out has room for 14 bytes.
    void GetMCN(unsigned char* out) const;
    // out has room for kTextSize bytes.
    bool GetCDTextFileName(char* out) const;
    // Track 0 is the disc.
    void GetTrackName(short track, TCFString& name) const;
    void GetArtist(short track, TCFString& artist) const;
    TCFString GetDescription() const { return fDescription; }
    // The CD-Text file as read; null when none was kept.
    const UInt8* GetCDTextData(long& length) const;

    // An audio track seen as a Sound Designer II region's resources: a new
    // handle that the caller disposes of, or null.
    Handle GetResource(unsigned long type, short id) const;
    Handle GetRegionList() const;
    Handle GetMarkerList() const;

    static bool IsValidBinName(const TCFString& name);
    static bool IsValidCueName(const TCFString& name);
    static bool IsValidBinSpec(const TFSSpec& image, bool needCue);
    static bool IsValidCueSpec(const TFSSpec& cue, bool needImage);
    // 0, or -43 when the partner is missing: the partner of the same name
    // first, else (when it must exist) the image a sheet's FILE line names
    // beside it, or the sheet beside an image that names it.
    static OSErr BinSpecToCueSpec(const TFSSpec& image, TFSSpec& cue, bool mustExist);
    static OSErr CueSpecToBinSpec(const TFSSpec& cue, TFSSpec& image, bool mustExist);

    // The line parsers; each returns 0 or -50. A line holds at most
    // kMaxLineLength characters and its terminating zero.
    using Line = char[kMaxLineLength + 1];
    // The next line with content, blanks dropped at both ends; an empty line
    // at the end of the text.
    static SInt32 NextLine(const char*& cursor, const char* end, Line& line);
    // TRACK: the number (1 to 99), the mode and the sector size.
    static SInt32 TrackInfoFromLine(const char* line, short& number, UInt8& mode, SInt32& sectorSize);
    // INDEX: the number (0 to 99) and the position.
    static SInt32 IndexInfoFromLine(const char* line, short& number, SInt32& position);
    // PREGAP, POSTGAP: the position around the line's first colon.
    static SInt32 MSFInfoFromLine(const char* line, SInt32& position);
    // "mm:ss:ff" ended by a blank or the end of the text.
    static SInt32 MSFStringToLBA(const char* text, SInt32& position);
    // FILE: the name (after its last backslash) and the file type.
    static SInt32 FileInfoFromLine(const char* line, char* name, UInt8& fileType);
    // CDTEXTFILE: the base name of a file in the sheet's folder.
    static SInt32 CDTextFileInfoFromLine(const char* line, char* name);
    // The value after the keyword, cut to size - 1 characters.
    static SInt32 TextInfoFromLine(const char* line, char* text, long size);
    static SInt32 FlagsInfoFromLine(const char* line, UInt8& flags);

    // Reads the named CD-Text file from the sheet's folder and keeps it when
    // its size is one the write path can take; 0 also when it is not kept.
    SInt32 ReadCDTextFile(const TFSSpec& cue);
    // Fills the texts from the kept CD-Text packs.
    SInt32 SetCDTextInfo();

private:
    struct ParseState;

    const BinTrackInfo* Track(short track) const;
    SInt32 ParseSheet(const char* text, long length, SInt64 imageLength);
    SInt32 ParseLine(const char* line, ParseState& state);
    SInt32 BeginTrack(const char* line, ParseState& state);
    SInt32 FinishTrack(ParseState& state);
    SInt32 FinishSheet(const ParseState& state);
    void CopyFrom(const CCueInfo& other);
    static bool NamedImage(const TFSSpec& cue, TFSSpec& image);
    static bool FindSheetNaming(const TFSSpec& image, TFSSpec& cue);
    static SInt32 DataForkLength(const TFSSpec& file, SInt64& length);
    static SInt32 ReadDataFork(const TFSSpec& file, void* buffer, long length);

    UInt16 fNumTracks = 0;
    SInt16 fNumDataTracks = 0;
    SInt16 fNumAudioTracks = 0;
    SInt32 fEndPosition = 0;
    char fImageName[kTextSize] = {};
    char fCDTextFileName[kTextSize] = {};
    char fMCN[16] = {};
    char fDiscTitle[kTextSize] = {};
    char fDiscPerformer[kTextSize] = {};
    char fDiscSongwriter[kTextSize] = {};
    UInt32 fTextEncoding = 0;
    TCFString fDescription;
    std::unique_ptr<BinTrackInfo[]> fTracks;
    std::unique_ptr<UInt8[]> fCDTextData;
    SInt32 fCDTextLength = 0;
};
