// Reading a cue sheet with its image: the keyword dispatch and the finishing
// of each track, which settles its gaps and its byte range in the image.
#include "src/contents/bincue/CCueInfo.h"
#include "src/contents/bincue/CueText.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The gap of a CD between a track and one of another kind, and between two
// data tracks.
constexpr SInt32 kStandardGap = 150;

enum class Keyword { File, Track, Index, Pregap, Postgap, Flags, Title, Performer, Songwriter, Catalog, ISRC, Rem, CDTextFile, Unknown };

struct tKeywordWord {
    const char* word;
    Keyword keyword;
};

constexpr tKeywordWord kKeywords[] = {
    {"FILE", Keyword::File},           {"TRACK", Keyword::Track},     {"INDEX", Keyword::Index},
    {"PREGAP", Keyword::Pregap},       {"POSTGAP", Keyword::Postgap}, {"FLAGS", Keyword::Flags},
    {"TITLE", Keyword::Title},         {"PERFORMER", Keyword::Performer}, {"SONGWRITER", Keyword::Songwriter},
    {"CATALOG", Keyword::Catalog},     {"ISRC", Keyword::ISRC},       {"REM", Keyword::Rem},
    {"CDTEXTFILE", Keyword::CDTextFile},
};

// A keyword counts together with the blank that follows it.
Keyword KeywordOf(const char* line) {
    for (const tKeywordWord& entry : kKeywords) {
        // The blank keeps REMARK from passing as REM. NextLine trims line ends, so a keyword with
        // nothing after it has no blank and comes out as Unknown.
        if (cue_text::HasWordPrefix(line, entry.word) && cue_text::IsBlank(line[std::strlen(entry.word)]))
            return entry.keyword;
    }
    return Keyword::Unknown;
}

// Mode 1 and Mode 2 count as one kind when FinishTrack compares neighbouring tracks.
bool IsDataMode(UInt8 mode) { return mode != kBinModeAudio; }

} // namespace

// What ParseLine gathers between lines. FinishTrack copies record into fTracks when the next TRACK
// line or the sheet's end closes it.
struct CCueInfo::ParseState {
    BinTrackInfo record;
    // The number on the current TRACK line; 0 before the first.
    short current = 0;
    UInt8 fileType = kBinFileBinary;
    bool haveFile = false;
    SInt64 imageLength = 0;

    void Begin() {
        std::memset(&record, 0, sizeof record);
        record.mode = kBinModeNone;
        record.flags = kBinFlagCopyPermitted | kBinFlagData;
        record.fileType = fileType;
        record.sectorSize = -1;
        // Position 0 is valid, so -1 stands for an index that no line has given; FinishTrack tests
        // for it.
        record.index0 = record.index1 = -1;
    }
};

// Checks both lengths, parses the sheet against the image's length, then reads the CD-Text file if
// the sheet names one. A failure part way leaves the tracks finished so far in the object.
SInt32 CCueInfo::InitWithCueAndBinFile(const TFSSpec& cue, const TFSSpec& image) {
    try {
        Reset();
        fDescription = cue.GetName() + TCFString("/") + image.GetName();
        fTextEncoding = kTextEncodingWindowsLatin1;
        SInt64 imageLength = 0, cueLength = 0;
        if (SInt32 err = DataForkLength(image, imageLength)) return err;
        if (imageLength <= sBinExtensions.minImageLength || imageLength > sBinExtensions.maxImageLength)
            return paramErr;
        if (SInt32 err = DataForkLength(cue, cueLength)) return err;
        if (cueLength < sBinExtensions.minCueLength || cueLength > sBinExtensions.maxCueLength) return paramErr;
        // The buffer has no terminator; ParseSheet works by its length.
        std::unique_ptr<char[]> text(new (std::nothrow) char[cueLength]);
        if (!text) return kNilObjectErr;
        if (SInt32 err = ReadDataFork(cue, text.get(), long(cueLength))) return err;
        if (SInt32 err = ParseSheet(text.get(), long(cueLength), imageLength)) return err;
        if (fCDTextFileName[0] == '\0') return noErr;
        if (SInt32 err = ReadCDTextFile(cue)) return err;
        // The packs' texts take the place of the sheet's; whatever they
        // hold, the sheet stays good.
        if (fCDTextData) SetCDTextInfo();
        return noErr;
    } catch (const LException& e) {
        return e.GetErrorCode();
    } catch (const std::bad_alloc&) {
        return kNilObjectErr;
    }
}

SInt32 CCueInfo::ParseSheet(const char* text, long length, SInt64 imageLength) {
    ParseState state;
    state.imageLength = imageLength;
    state.Begin();
    const char* cursor = text;
    const char* end = text + length;
    Line line;
    for (;;) {
        if (SInt32 err = NextLine(cursor, end, line)) return err;
        if (line[0] == '\0') break;
        if (SInt32 err = ParseLine(line, state)) return err;
    }
    // No TRACK line follows the last track to close it, so it is finished here, before FinishSheet
    // measures it.
    if (state.current != 0)
        if (SInt32 err = FinishTrack(state)) return err;
    return FinishSheet(state);
}

SInt32 CCueInfo::ParseLine(const char* line, ParseState& state) {
    BinTrackInfo& record = state.record;
    switch (KeywordOf(line)) {
    case Keyword::File:
        // A sheet describes one image: a FILE line after a TRACK line is refused, since current is
        // nonzero from the first track on.
        if (state.current != 0) return paramErr;
        state.haveFile = true;
        return FileInfoFromLine(line, fImageName, state.fileType);
    case Keyword::Track:
        return BeginTrack(line, state);
    case Keyword::Index: {
        short number = 0;
        SInt32 position = 0;
        if (IndexInfoFromLine(line, number, position) != noErr) return paramErr;
        // Higher index numbers must be well formed, but their positions are dropped.
        if (number == 0) record.index0 = position;
        if (number == 1) record.index1 = position;
        return noErr;
    }
    case Keyword::Pregap:
        return MSFInfoFromLine(line, record.pregap);
    case Keyword::Postgap:
        return MSFInfoFromLine(line, record.postgap);
    case Keyword::Flags:
        return FlagsInfoFromLine(line, record.flags);
    case Keyword::Title:
        return TextInfoFromLine(line, record.title, sizeof record.title);
    case Keyword::Performer:
        return TextInfoFromLine(line, record.performer, sizeof record.performer);
    case Keyword::Songwriter:
        return TextInfoFromLine(line, record.songwriter, sizeof record.songwriter);
    case Keyword::Catalog:
        return TextInfoFromLine(line, fMCN, kMCNLength + 1);
    case Keyword::ISRC:
        return TextInfoFromLine(line, record.isrc, kISRCLength + 1);
    case Keyword::Rem:
        return noErr;
    case Keyword::CDTextFile:
        return CDTextFileInfoFromLine(line, fCDTextFileName);
    case Keyword::Unknown:
        break;
    }
    return paramErr;
}

// The table holds 99 tracks: a 100th TRACK line makes the sheet invalid.
SInt32 CCueInfo::BeginTrack(const char* line, ParseState& state) {
    // Closes the open track first, because FinishTrack raises fNumTracks, which the next test
    // reads.
    if (state.current != 0)
        if (SInt32 err = FinishTrack(state)) return err;
    if (fNumTracks >= kMaxTracks) return paramErr;
    short number = 0;
    UInt8 mode = kBinModeNone;
    SInt32 sectorSize = 0;
    if (TrackInfoFromLine(line, number, mode, sectorSize) != noErr) return paramErr;
    // Clears the record, so it must come after FinishTrack has copied it and before the new values
    // go in.
    state.Begin();
    state.current = number;
    state.record.mode = mode;
    state.record.sectorSize = sectorSize;
    if (!IsDataMode(mode)) state.record.flags &= UInt8(~kBinFlagData);
    return noErr;
}

// Settles the gaps from the record and the track before it, then adds it to fTracks. The gap rules
// may move index0, so they must run before the offset is worked out from it.
SInt32 CCueInfo::FinishTrack(ParseState& state) {
    BinTrackInfo& track = state.record;
    BinTrackInfo* previous = fNumTracks > 0 ? &fTracks[fNumTracks - 1] : nullptr;
    if (track.index1 < 0) return paramErr;
    if (track.index0 < 0) track.index0 = track.index1;
    if (track.index1 < track.index0) return paramErr;
    // Tracks must not run backwards; this also keeps numSectors in FinishSheet from going
    // negative.
    if (previous && track.index0 < previous->index1) return paramErr;
    if (track.index0 < track.index1) {
        // A gap between the two indexes replaces one from a PREGAP line: INDEX 00 at sector 1000
        // and INDEX 01 at 1150 give 150 sectors held in the image.
        track.pregap = track.index1 - track.index0;
        track.pregapInImage = 1;
    }
    // The first track gets the standard gap whatever the sheet says, marked as not in the image.
    if (!previous) {
        track.pregap = kStandardGap;
        track.index0 = track.index1;
        track.pregapInImage = 0;
    } else if (IsDataMode(previous->mode) == IsDataMode(track.mode)) {
        // Between data tracks the gap is fixed at the 150 sectors before index1. Two audio tracks
        // keep what the sheet gave.
        if (IsDataMode(track.mode)) {
            track.pregap = kStandardGap;
            track.index0 = track.index1 - kStandardGap;
            track.pregapInImage = 0;
        }
    } else {
        if (IsDataMode(previous->mode)) previous->postgap = std::max(previous->postgap, kStandardGap);
        // Between audio and data, a gap of exactly 150 sectors stays as it is. Another length is
        // dropped: indexes 1000 and 1200 give pregap 150, index0 1200 and pregapInImage 0, and the
        // 200 sectors count as the previous track's.
        if (track.pregap != kStandardGap) {
            track.pregap = kStandardGap;
            track.index0 = track.index1;
            track.pregapInImage = 0;
        }
    }
    // The mode decides, so a DATA word on a FLAGS line has no effect on an audio track.
    if (IsDataMode(track.mode)) {
        track.flags |= kBinFlagData;
        ++fNumDataTracks;
    } else {
        track.flags &= UInt8(~kBinFlagData);
        ++fNumAudioTracks;
    }
    fEndPosition = track.index1;
    SInt64 offset = SInt64(track.index1) * track.sectorSize;
    // Later tracks add up from the previous one because sector sizes can differ. After a 2048-byte
    // track at offset 0 and position 0, an audio track with indexes 1000 and 1150 starts at 1000 *
    // 2048 + 150 * 2352 = 2400800.
    if (previous)
        offset = SInt64(previous->offset) + SInt64(track.index0 - previous->index1) * previous->sectorSize +
                 SInt64(track.index1 - track.index0) * track.sectorSize;
    // A window outside the image would be read outside the file.
    if (offset < 0 || offset > state.imageLength) return paramErr;
    track.offset = SInt32(offset);
    fTracks[fNumTracks++] = track;
    state.current = 0;
    return noErr;
}

SInt32 CCueInfo::FinishSheet(const ParseState& state) {
    if (!state.haveFile || fNumTracks == 0) return paramErr;
    const BinTrackInfo& last = fTracks[fNumTracks - 1];
    // The difference is not negative, as FinishTrack refused offsets past the image. A partial
    // sector at the end is left out: 235300 bytes at 2352 a sector give 100.
    UInt64 rest = UInt64(state.imageLength - last.offset) / UInt64(last.sectorSize);
    fEndPosition = SInt32(last.index1 + SInt64(rest));
    for (short i = 0; i < fNumTracks; ++i) {
        BinTrackInfo& track = fTracks[i];
        // A track runs to the next one's index1, so its count includes that track's pregap;
        // CDataBinCue::GetNumSectors takes it off again.
        SInt32 next = i + 1 < fNumTracks ? fTracks[i + 1].index1 : fEndPosition;
        track.numSectors = next - track.index1;
        track.byteLength = SInt32(SInt64(track.numSectors) * track.sectorSize);
    }
    return noErr;
}

SInt32 CCueInfo::InitWithBinFile(const TFSSpec& image) {
    try {
        Reset();
        TFSSpec cue;
        if (!image.Exists()) return paramErr;
        // The error from the search is passed on just for a valid image name; another name gives
        // paramErr.
        if (OSErr err = BinSpecToCueSpec(image, cue, true)) return IsValidBinName(image.GetName()) ? err : paramErr;
        return InitWithCueAndBinFile(cue, image);
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
}

// Takes either half of the pair and finds the other. On success file becomes the image, even when
// the sheet was given; on failure it keeps its value.
SInt32 CCueInfo::InitWithBinOrCueFile(TFSSpec& file) {
    try {
        Reset();
        TFSSpec cue = file, image = file;
        TCFString name = file.GetName();
        if (IsValidCueName(name) && file.Exists()) {
            if (OSErr err = CueSpecToBinSpec(file, image, true)) return err;
        } else if (IsValidBinName(name) && file.Exists()) {
            if (OSErr err = BinSpecToCueSpec(file, cue, true)) return err;
        } else {
            return paramErr;
        }
        SInt32 err = InitWithCueAndBinFile(cue, image);
        if (err == noErr) file = image;
        return err;
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
}
