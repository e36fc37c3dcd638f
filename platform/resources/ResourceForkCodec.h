// The classic resource-fork layout, read from and written to a byte buffer.
// The same codec serves resource files on disk and the resource forks that
// image files embed in memory, so it knows nothing about files.
//
// Layout (big-endian): a 16-byte header (data offset, map offset, data length,
// map length) in a 256-byte block; the data area, each resource a 32-bit length
// and its bytes; the map: a copy of the header, 4 + 2 bytes of run-time fields,
// the file attributes, the type list offset and the name list offset (both from
// the map's start), then the type list (count - 1; per type its code,
// resource count - 1 and the offset of its reference list from the type list's
// start), the 12-byte reference entries (id, name offset or -1, attributes,
// 24-bit data offset, 4 reserved bytes) and the name list of length-prefixed
// names.
#pragma once

#include "resources/ResourceForkModel.h"

#include <cstddef>
#include <vector>

class ResourceForkCodec {
public:
    // Size of a fork with no resources.
    static constexpr std::size_t kEmptyForkSize = 286;

    // Reads a fork. Every offset, count and length is checked against the
    // buffer; a fork that does not hold together (or names one type and id
    // twice) gives mapReadErr and leaves the model empty. dataOffsets, when
    // given, receives per item the offset of its length word in the buffer,
    // for callers that work on the fork in place.
    static OSErr Parse(const UInt8* bytes, std::size_t length, ResourceForkModel& model,
                       std::vector<std::size_t>* dataOffsets = nullptr);

    // Writes the model. addResFailed when it does not fit the layout's 16- and
    // 24-bit offsets, paramErr for a name longer than 255 bytes.
    static OSErr Serialize(const ResourceForkModel& model, std::vector<UInt8>& bytes);
};
