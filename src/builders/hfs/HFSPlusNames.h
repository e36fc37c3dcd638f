// HFS Plus names from Mac names, their order, and the fork records of HFS
// Plus volumes.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"

#include <string>

class TCFString;

// Sets up the conversion of Mac names to HFS Plus names once per run; false
// when it cannot be set up.
bool InitHFSPlusNameTransformer();

// A length-prefixed Mac name as an HFS Plus name (canonically decomposed, as
// HFS Plus stores names), with the text encoding it was read in. Throws when
// the conversion tables cannot be built.
void UniStrCopy(const unsigned char* name, HFSUniStr255& uniName, unsigned long& encoding);

// The form a Mac name of the tree is stored in on HFS Plus, before it is cut
// to the format's 255 units: ':' becomes '/' (Mac readers show it back as
// ':'), a unit that is no character (a lone surrogate, as names that were
// not UTF-8 carry their bytes) becomes U+FFFD, and the whole is canonically
// decomposed.
std::u16string HFSPlusStoredName(const TCFString& macName);
// The form it is stored in on HFS, before it is cut to the format's 31
// bytes: Mac Roman, decomposed letters composed where Mac Roman has the
// composed one, '_' for each character it has no byte for, ':' as '/'.
std::string HFSStoredName(const TCFString& macName);

// HFS Plus catalog order of two names (-1, 0, 1).
SInt32 UniStrCmp(const HFSUniStr255& a, const HFSUniStr255& b);

// An HFS Plus fork record (80 bytes) of one extent of count blocks from start:
// logical size count × blockSize, clump size blockSize, total blocks count.
void HFSPlusMakeExtent(UInt32 start, UInt32 count, UInt32 blockSize, UInt8* fork);

// Fork record fields.
inline constexpr int kHFSPlusForkLogicalSize = 0, kHFSPlusForkClumpSize = 8, kHFSPlusForkTotalBlocks = 12,
                     kHFSPlusForkExtents = 16, kHFSPlusForkSize = 80;
