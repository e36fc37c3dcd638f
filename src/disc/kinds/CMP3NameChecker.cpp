/*
 * Checks one node at a time as a visitor of the directory tree. Only files whose Finder type says
 * MP3 are tested for the suffix, and misses go into the caller's vector.
 */
#include "src/disc/kinds/CMP3NameChecker.h"

#include "src/audio/mp3/UMP3.h"
#include "src/builders/iso/tISONode.h"
#include "src/foundation/text/TCFString.h"

CMP3NameChecker::~CMP3NameChecker() = default;

void CMP3NameChecker::Visit(CISODir& dir, long index, tISONode& node) {
    if (node.subdirectory) return;
    const UInt8* type = node.finderInfo;
    // The type's first byte becomes the highest, whatever the machine's byte order: 4D 50 33 20
    // gives 0x4D503320.
    const unsigned long fileType = (UInt32(type[0]) << 24) | (UInt32(type[1]) << 16) | (UInt32(type[2]) << 8) | type[3];
    if (!UMP3::IsMP3FileType(fileType)) return;
    if (UMP3::HasMP3Suffix(TCFString(node.macName))) return;
    // The entry refers to the node by directory and index, so it holds only while that directory
    // keeps its order.
    fMisnamed.emplace_back(&dir, index);
}
