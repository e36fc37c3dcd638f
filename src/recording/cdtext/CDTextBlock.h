// One language block of CD-Text: a title and a performer for the disc
// (track 0) and each track, in one character code, and the size information
// that describes the block. Turns itself into 18-byte packs and back.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

#include <string>

struct CDTextTrackInfo {
    TCFString title;
    TCFString performer;
};

class CDTextBlock {
public:
    enum : UInt8 { kTitlePack = 0x80, kPerformerPack = 0x81, kSizePack = 0x8F };
    enum : UInt8 { kISOLatin1 = 0x00, kMSJIS = 0x80 };
    enum : UInt8 { kEnglish = 0x09, kJapanese = 0x69 };
    static constexpr int kTrackEntries = 100;
    static constexpr int kPackSize = 18;
    static constexpr int kMaxTextPacks = 253;
    static constexpr int kBlockBytes = 256 * kPackSize;
    static constexpr int kSizeInfoBytes = 36;

    // Parses packs; malformed input leaves the block empty.
    CDTextBlock(const void* buffer, long length);
    // Empty, for tracks 1 to tracks.
    CDTextBlock(short tracks, UInt8 characterCode);
    virtual ~CDTextBlock() = default;

    virtual Boolean IsDoubleByte() const { return (fSizeInfo[0] & 0x80) != 0; }
    virtual UInt8 FirstTrackNumber() const { return fSizeInfo[1]; }
    virtual UInt8 LastTrackNumber() const { return fSizeInfo[2]; }
    virtual short GetNumTracks() const;
    virtual void SetNumTracks(short tracks);
    virtual void SetCharacterCode(UInt8 code) { fSizeInfo[0] = code; }
    virtual UInt8 GetLanguageCode() const { return IsDoubleByte() ? kJapanese : kEnglish; }
    virtual TCFString GetTitle(short track) const { return GetPackString(track, kTitlePack); }
    virtual void SetTitle(short track, const TCFString& text) { SetPackString(track, kTitlePack, text); }
    virtual TCFString GetArtist(short track) const { return GetPackString(track, kPerformerPack); }
    virtual void SetArtist(short track, const TCFString& text) { SetPackString(track, kPerformerPack, text); }
    // Empty for a track or type the block does not keep.
    virtual TCFString GetPackString(short track, UInt8 type) const;
    virtual void SetPackString(short track, UInt8 type, const TCFString& text);
    virtual Boolean HasAnyInfo(short track) const;
    virtual Boolean HasInfo(short track, UInt8 type) const;
    // Writes the packs (at most kBlockBytes) and returns their byte count.
    virtual long BuildCDTextBlock(void* buffer, UInt8 blockNumber);
    // False, with the block left empty, for input that is not a block.
    virtual Boolean ParseCDTextBlock(const void* buffer, long length);
    virtual void ResetBlock();

    const UInt8* SizeInfo() const { return fSizeInfo; }
    UInt8 LastSequenceNumber(int block) const { return fSizeInfo[20 + block]; }

    // The bytes a string goes into packs as, null character not included:
    // " " for an empty one, the tab marker for a repeat of the previous
    // track's, else ISO Latin 1 or all double-byte Shift-JIS.
    std::string GetPackBytes(short track, UInt8 type) const;
    // Every single-byte character of Shift-JIS text made double-byte.
    static std::string Convert2TwoByte(const std::string& shiftJIS);

private:
    const TCFString* Entry(short track, UInt8 type) const;
    void StoreParsed(short track, UInt8 type, const std::string& bytes, bool doubleByte);

    CDTextTrackInfo fTracks[kTrackEntries];
    UInt8 fSizeInfo[kSizeInfoBytes] = {};
};
