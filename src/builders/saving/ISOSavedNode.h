// Tree entries as a saved tree stores them. The current form (format 2,
// revision 3) is the 200-byte node record followed by the directory fields,
// the node's UTC dates and name encoding, and the whole Mac name in UTF-16;
// the short name at 12 is an 8-bit form of at most 31 characters that older
// readers show. Older forms are read, never written.
//
// Saved nodes are outside input: every length is checked before use, and a
// node read back holds no pointer, handle or contents object, whatever the
// stored words and flags said.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/iso/tISONode.h"

class CISODir;

// The saved node of revision 3: 296 bytes, 2 for the name's length in
// UTF-16 units and the units, padded to a multiple of 4. The work area of a
// record is 2048 bytes, 16 of them its header.
struct tSavedNodeV2Rev3 {
    static constexpr long kFixedSize = 296;
    static constexpr long kMaxSize = 2048 - 16;
    UInt8 bytes[kMaxSize];
};

// What a saved node gives back: the node (no pointers), whether it is a
// directory, and the directory's own fields.
struct tSavedNodeInfo {
    tISONode node;
    bool isDirectory;
    UInt32 sourceDirID;
    UInt32 catalogID;
    UInt32 entryCount;
};

inline constexpr UInt32 kSavedNodeFormat = 2;
inline constexpr UInt32 kSavedNodeRevision = 3;
inline constexpr long kSavedNodeV1Size = 256;

// The saved node of an entry whose directory (null for a file) is sub; gives
// its length.
long ISONodeToSavedNodeV2Rev3(const tISONode& node, CISODir* sub, tSavedNodeV2Rev3& saved);

// A saved node of format 2 of length bytes into info: -50 for a length
// outside 236 .. 2032 (298 .. 2032 for revision 3 and above) or a name
// that does not fit in it. info.node's name is retained and becomes the
// caller's.
OSErr ConvertV2NodeToCurrentNode(const UInt8* record, long length, UInt32 revision, tSavedNodeInfo& info);
// A 256-byte node of the first format.
void ConvertV1NodeToCurrentNode(const UInt8* record, tSavedNodeInfo& info);

class CISOSaver;

// One node record of the stream: the 16-byte header ('KNDE', format 2,
// revision 3, length) and the saved node, made in the 2048-byte buffer and
// written.
void SaveNodeRecord(CISOSaver& saver, char* buffer, const tISONode& node, CISODir* sub);
// Reads one node record into info; -50 raised for a header without 'KNDE',
// a format of 3 or more or a saved node that does not check out.
void OpenNodeRecordV2(CISOSaver& saver, char* buffer, tSavedNodeInfo& info);
// Reads one 256-byte node of the first format.
void OpenNodeRecordV1(CISOSaver& saver, char* buffer, tSavedNodeInfo& info);
