// Chunk tables of images being read: checking a table found in a file,
// finding the run that holds an image offset, and the chunk list of older
// compressed images ('bcem'), turned into a chunk table.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/formats/UDIFBlocks.h"

namespace UDIFReadLimits {
// Largest decoded or stored size of one compressed chunk.
inline constexpr UInt64 kMaxChunk = 0x40000;
// Sector numbers from here on would overflow byte offsets.
inline constexpr UInt64 kMaxSectors = UInt64(1) << 54;
} // namespace UDIFReadLimits

// -50 unless the table holds together: a 'mish' signature, room for all its
// runs, known run types only, compressed chunks within 256 KB, and sectors
// within byte range.
OSErr VerifyBlkx(Handle table);
// The first run (comments and empty runs skipped) that covers the image
// byte offset; -50 when there is none.
OSErr GetChunkInfoForOffset(Handle table, UInt64 offset, UDIFRun& run);

// The detached 'bcem' resource 128 of the file's resource fork (null when
// there is none); always 0.
OSErr LoadNDIFResources(const TFSSpec& spec, Handle* bcem);
// A chunk table (identifier -2) made from a 'bcem' chunk list; null when the
// list is too short for its entries or memory is short.
Handle BcemToBlkx(Handle bcem);
