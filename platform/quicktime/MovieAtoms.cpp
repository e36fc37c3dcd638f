/*
 * Finds the 'moov' atom of a movie file, unpacks it when compressed, and reads time scales,
 * durations, handlers and track references from it. The functions form a chain: ReadMovieAtom
 * gives the raw bytes, UncompressMovieAtom turns them into a plain atom, and ParseMovieTimes walks
 * the result. Nested levels go through Children, which describes atoms as offsets into the byte
 * vector, so an Atom means something only together with the vector it was made from.
 */
#include "quicktime/MovieAtoms.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

namespace movieatoms {

namespace {

UInt32 BE32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
std::uint64_t BE64(const UInt8* p) { return std::uint64_t(BE32(p)) << 32 | BE32(p + 4); }

// One atom inside [begin, end): its type and its body.
struct Atom {
    OSType type;
    size_t body;
    size_t end;
};

// The atoms directly inside [begin, end) of data; a malformed size ends the
// list there.
std::vector<Atom> Children(const std::vector<UInt8>& data, size_t begin, size_t end) {
    // The size check below keeps at from passing end, so the unsigned end - at cannot wrap. Fewer
    // than eight trailing bytes are ignored.
    std::vector<Atom> atoms;
    size_t at = begin;
    while (end - at >= 8) {
        std::uint64_t size = BE32(&data[at]);
        size_t header = 8;
        // A size word of 1 puts a 64-bit size after the type; 0 means the atom runs to the end of
        // its container. With a 64-bit size of 24 at offset 100, the body spans 116 to 124.
        if (size == 1) {
            if (end - at < 16) break;
            size = BE64(&data[at + 8]);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        // A size below its own header would put the body past its end, and a 64-bit size of 0
        // would keep the loop in place forever.
        if (size < header || size > end - at) break;
        atoms.push_back({OSType(BE32(&data[at + 4])), at + header, at + size_t(size)});
        at += size_t(size);
    }
    return atoms;
}

// The first match wins. The pointer leads into atoms and is valid only while that vector lives
// unchanged.
const Atom* Child(const std::vector<Atom>& atoms, OSType type) {
    for (const Atom& atom : atoms)
        if (atom.type == type) return &atom;
    return nullptr;
}

// Version 0 headers hold 32-bit times, version 1 64-bit ones; skip is the
// bytes between the version word and the time scale (or the track id).
bool ReadHeaderTimes(const std::vector<UInt8>& data, const Atom& atom, SInt32& scale, SInt64& duration) {
    if (atom.end - atom.body < 4) return false;
    const bool wide = data[atom.body] == 1;
    // Two times precede the scale, 4 or 8 bytes each. In version 0 the scale is at body + 12 and
    // the duration at body + 16, so 20 bytes are needed; in version 1 they are at 20 and 24, and
    // 32 are needed.
    const size_t scaleAt = atom.body + 4 + (wide ? 16 : 8);
    const size_t need = scaleAt + 4 + (wide ? 8 : 4);
    if (need > atom.end) return false;
    scale = SInt32(BE32(&data[scaleAt]));
    // The 32-bit duration widens as unsigned, so 0xFFFFFFFF becomes 4294967295 and not -1.
    duration = wide ? SInt64(BE64(&data[scaleAt + 4])) : SInt64(BE32(&data[scaleAt + 4]));
    return true;
}

bool ReadTrackHeader(const std::vector<UInt8>& data, const Atom& atom, TrackTimes& track) {
    if (atom.end - atom.body < 4) return false;
    const bool wide = data[atom.body] == 1;
    const size_t idAt = atom.body + 4 + (wide ? 16 : 8);
    // Four bytes lie between the id's end and the duration: version 0 has them at body + 12 and
    // body + 20.
    const size_t durationAt = idAt + 8;
    if (durationAt + (wide ? 8 : 4) > atom.end) return false;
    track.id = BE32(&data[idAt]);
    track.duration = wide ? SInt64(BE64(&data[durationAt])) : SInt64(BE32(&data[durationAt]));
    return true;
}

void ReadReferences(const std::vector<UInt8>& data, const Atom& tref, TrackTimes& track) {
    // The type of each child names the kind of reference and its body is an array of 4-byte track
    // ids: a 12-byte body adds three entries, and a shorter remainder is dropped.
    for (const Atom& entry : Children(data, tref.body, tref.end))
        for (size_t at = entry.body; at + 4 <= entry.end; at += 4) track.references.push_back({entry.type, BE32(&data[at])});
}

// A missing or short atom is not an error here: the fields it would fill keep their defaults, and
// the track is still listed.
TrackTimes ReadTrack(const std::vector<UInt8>& data, const Atom& trak) {
    TrackTimes track;
    const std::vector<Atom> children = Children(data, trak.body, trak.end);
    if (const Atom* tkhd = Child(children, 'tkhd')) ReadTrackHeader(data, *tkhd, track);
    if (const Atom* tref = Child(children, 'tref')) ReadReferences(data, *tref, track);
    if (const Atom* mdia = Child(children, 'mdia')) {
        const std::vector<Atom> media = Children(data, mdia->body, mdia->end);
        if (const Atom* mdhd = Child(media, 'mdhd')) ReadHeaderTimes(data, *mdhd, track.mediaTimeScale, track.mediaDuration);
        // The handler's subtype follows version, flags and component type.
        if (const Atom* hdlr = Child(media, 'hdlr'); hdlr && hdlr->end - hdlr->body >= 12)
            track.handler = BE32(&data[hdlr->body + 8]);
    }
    return track;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::vector<UInt8> ReadMovieAtom(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return {};
    const long length = std::ftell(file.get());
    if (length < 8) return {};
    std::uint64_t at = 0;
    UInt8 header[16];
    while (std::uint64_t(length) - at >= 8) {
        if (fseeko(file.get(), off_t(at), SEEK_SET) != 0 || std::fread(header, 1, 8, file.get()) != 8) return {};
        std::uint64_t size = BE32(header);
        if (size == 1) {
            if (std::fread(header + 8, 1, 8, file.get()) != 8) return {};
            size = BE64(header + 8);
        } else if (size == 0) {
            size = std::uint64_t(length) - at;
        }
        // Bounding the size by what is left of the file keeps length - at from wrapping, and the
        // minimum of 8 makes each pass advance.
        if (size < 8 || size > std::uint64_t(length) - at) return {};
        if (BE32(header + 4) == 'moov') {
            // A movie atom with a 64-bit size is not one this reader takes.
            if (size > kMaxMovieAtom || BE32(header) == 1) return {};
            std::vector<UInt8> moov(static_cast<size_t>(size));
            // Seeks back so that the header is read again: callers expect the size word and type
            // first and start looking for children at offset 8.
            if (fseeko(file.get(), off_t(at), SEEK_SET) != 0 ||
                std::fread(moov.data(), 1, moov.size(), file.get()) != moov.size())
                return {};
            return moov;
        }
        at += size;
    }
    return {};
}

std::vector<UInt8> UncompressMovieAtom(const std::vector<UInt8>& moov) {
    if (moov.size() < 8) return moov;
    const std::vector<Atom> top = Children(moov, 8, moov.size());
    const Atom* cmov = Child(top, 'cmov');
    if (!cmov) return moov;
    const std::vector<Atom> parts = Children(moov, cmov->body, cmov->end);
    const Atom* dcom = Child(parts, 'dcom');
    const Atom* cmvd = Child(parts, 'cmvd');
    if (!dcom || !cmvd || dcom->end - dcom->body < 4 || BE32(&moov[dcom->body]) != 'zlib') return moov;
    if (cmvd->end - cmvd->body < 4) return {};
    // The body of 'cmvd' opens with the unpacked size, and the zlib data follows. The size is
    // checked before it is used to allocate, and the output must then match it exactly.
    const uLongf expected = BE32(&moov[cmvd->body]);
    if (expected < 8 || expected > kMaxMovieAtom) return {};
    std::vector<UInt8> plain(expected);
    uLongf produced = expected;
    const uLong compressed = uLong(cmvd->end - cmvd->body - 4);
    if (uncompress(plain.data(), &produced, &moov[cmvd->body + 4], compressed) != Z_OK || produced != expected)
        return {};
    return plain;
}

bool ParseMovieTimes(const std::vector<UInt8>& moov, MovieTimes& times) {
    if (moov.size() < 8) return false;
    const std::vector<Atom> children = Children(moov, 8, moov.size());
    const Atom* mvhd = Child(children, 'mvhd');
    if (!mvhd || !ReadHeaderTimes(moov, *mvhd, times.timeScale, times.duration)) return false;
    for (const Atom& atom : children)
        if (atom.type == 'trak') times.tracks.push_back(ReadTrack(moov, atom));
    return true;
}

} // namespace movieatoms
