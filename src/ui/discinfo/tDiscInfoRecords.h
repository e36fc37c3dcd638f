// The records of the disc information window: one per track of the disc in
// the recorder, one per session asked about, and the formats the track list
// shows starts and sizes in.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/mmc/MMCRecords.h"

namespace UDiscInfoRecords {

// Starts and sizes: 1 by the track's kind, 2 and 3 locations and times with
// and without frames, 4 sectors and bytes, 5 sectors and sector counts.
using eDisplayFormat = long;
// What is on a disc (the texts of 'STR#' 8111 by value).
enum eDataType : long {
    kUnknownData = 0, kBlankDisc = 1, kAudioDisc = 2, kDataDisc = 3, kEmptyDisc = 4, kCDIDisc = 8,
    kVideoCD = 9, kSuperVideoCD = 10, kMixedModeCD = 11, kEnhancedCD = 12,
};
// File systems a data track may hold.
enum : short { kHFS = 1, kHFSPlus = 2, kUFS = 4, kMSDOS = 8, kISO9660 = 0x10, kUDF = 0x20 };
// Kinds of track.
enum : UInt8 { kDataTrack = 0, kAudioTrack = 1, kMPEGTrack = 2, kSpecialEntry = 15 };

struct tTrackInfo {
    UInt8 session = 0;
    UInt8 track = 0;
    UInt8 kind = kDataTrack;
    SInt32 start = 0;
    SInt32 length = 0;
    // READ TRACK INFORMATION's answer; its first word 0 while unread.
    tTrackInformationBlock trackInformation{};
    TCFString kindText;
    TCFString name;
    TCFString isrc;
    short fileSystems = 0;
    TCFString hfsName, hfsPlusName, ufsName, msdosName, isoName, udfName;
    TCFString cdTextTitle, cdTextArtist;
    TCFString note;

    bool TrackInformationRead() const { return trackInformation.bytes[0] != 0 || trackInformation.bytes[1] != 0; }
    bool IsBlank() const { return TrackInformationRead() && (trackInformation.bytes[6] & 0x40) != 0; }
};

struct tSessionInfo {
    UInt8 number = 0;
    UInt8 open = 0;
    short kind = 0;
    SInt32 start = 0;
    SInt32 length = 0;
    long dataType = 0;
    SInt32 count = 0;
};

} // namespace UDiscInfoRecords
