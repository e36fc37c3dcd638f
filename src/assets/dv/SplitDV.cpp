/*
 * Turns a raw DV file into a QuickTime movie by adding a 'moov' resource to its resource fork; the
 * frames in the data fork stay as they are. SplitDV reads the television standard from the first
 * frame, then has the segments checked and the whole atom tree built in memory before the fork is
 * touched, so a bad segment list throws with the file unchanged. A segment gives one video and one
 * sound track, both pointing at the same bytes.
 */
#include "src/assets/dv/SplitDV.h"

#include "resources/Resources.h"
#include "src/assets/dv/DVFrameParsing.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "base/MacMemory.h"
#include "files/Files.h"

#include <cstring>
#include <string>

namespace {

constexpr unsigned long kCreator = 'TVOD';
constexpr unsigned long kRawDVType = 'dvc!';
constexpr ResType kMovieResource = 'moov';
// A frame lasts 100 units of 2997 a second, or 1 of 25.
struct Timing {
    UInt32 scale, frameDuration;
};

// A QuickTime atom under construction: a size word filled in at the end.
class Atom {
public:
    explicit Atom(const char* type) { Word(0), Type(type); }
    Atom& Word(UInt32 v) {
        // Most significant byte first, the order QuickTime atoms use whatever the host's own
        // order.
        for (int s = 24; s >= 0; s -= 8) fBytes.push_back(char(v >> s));
        return *this;
    }
    Atom& Half(UInt16 v) {
        fBytes.push_back(char(v >> 8));
        fBytes.push_back(char(v));
        return *this;
    }
    Atom& Type(const char* type) {
        fBytes.append(type, 4);
        return *this;
    }
    Atom& Zeros(std::size_t n) {
        fBytes.append(n, '\0');
        return *this;
    }
    // The child is copied with its size filled in, so it must be complete by now: what is added to
    // it later does not reach the parent.
    Atom& Add(const Atom& child) {
        fBytes += child.Bytes();
        return *this;
    }
    // The size goes into a copy, leaving the atom open to further additions. An 'alis' holding one
    // word comes out as 12: four bytes of size, four of type, four of content.
    std::string Bytes() const {
        std::string out = fBytes;
        UInt32 size = UInt32(out.size());
        for (int i = 0; i < 4; ++i) out[size_t(i)] = char(size >> (24 - 8 * i));
        return out;
    }

private:
    std::string fBytes;
};

// The identity matrix. Its last column is 2.30 fixed point and the others 16.16, so 0x40000000 and
// 0x00010000 both mean 1.0.
Atom Matrix(Atom atom) {
    return atom.Word(0x00010000).Word(0).Word(0).Word(0).Word(0x00010000).Word(0).Word(0).Word(0).Word(0x40000000);
}

struct TrackKind {
    bool sound;
    UInt32 width, height;
};

// One track of a segment: its samples are the segment's frames, one chunk,
// starting at the segment's offset in the data fork.
Atom SegmentTrack(const TrackKind& kind, UInt32 id, const Timing& timing, bool pal, Int64 offset, UInt32 frames,
                  UInt32 frameSize, UInt32 start, const SVideoSegment& segment) {
    const UInt32 duration = frames * timing.frameDuration;
    Atom tkhd("tkhd");
    // The track's duration includes the wait before its segment, while the media duration in
    // 'mdhd' covers the frames alone.
    tkhd.Word(0x0000000F).Word(0).Word(0).Word(id).Word(0).Word(start + duration).Zeros(8).Half(0).Half(0);
    tkhd.Half(kind.sound ? 0x0100 : 0).Half(0);
    tkhd = Matrix(tkhd);
    tkhd.Word(kind.width << 16).Word(kind.height << 16);
    Atom elst("elst");
    elst.Word(0).Word(start ? 2 : 1);
    // An empty edit, marked by media time -1, holds the track back until the earlier segments have
    // played. After 300 frames of 525-line video, start is 30000. Edit and media durations can
    // share numbers because movie and media use the same time scale.
    if (start) elst.Word(start).Word(0xFFFFFFFF).Word(0x00010000);
    elst.Word(duration).Word(0).Word(0x00010000);
    Atom mdhd("mdhd");
    mdhd.Word(0).Word(0).Word(0).Word(timing.scale).Word(duration).Half(0).Half(0);
    Atom hdlr("hdlr");
    hdlr.Word(0).Type("mhlr").Type(kind.sound ? "soun" : "vide").Zeros(12).Zeros(1);
    Atom stsd("stsd");
    stsd.Word(0).Word(1);
    if (kind.sound) {
        Atom entry("dvca");
        entry.Zeros(6).Half(1).Half(0).Half(0).Word(0).Half(2).Half(UInt16(segment.quantisation)).Half(0).Half(0);
        // The rate is 16.16 fixed point: 48000 becomes 0xBB800000, which still fits the unsigned
        // word.
        entry.Word(UInt32(segment.samplingRate) << 16);
        stsd.Add(entry);
    } else {
        Atom entry(pal ? "dvcp" : "dvc ");
        entry.Zeros(6).Half(1).Half(0).Half(0).Zeros(4).Word(0).Word(0).Half(UInt16(kind.width)).Half(UInt16(kind.height));
        entry.Word(0x00480000).Word(0x00480000).Word(0).Half(1).Zeros(32).Half(24).Half(0xFFFF);
        stsd.Add(entry);
    }
    Atom stts("stts"), stsc("stsc"), stsz("stsz"), co64("co64");
    stts.Word(0).Word(1).Word(frames).Word(timing.frameDuration);
    stsc.Word(0).Word(1).Word(1).Word(frames).Word(1);
    // A nonzero common size replaces a table of sizes per sample. The sound track uses it too,
    // since its sample is the whole DV frame that carries the sound.
    stsz.Word(0).Word(frameSize).Word(frames);
    // 64-bit offsets, as a long tape can pass 4 GB.
    co64.Word(0).Word(1).Word(UInt32(offset.Value() >> 32)).Word(offset.Lo32());
    Atom stbl("stbl");
    stbl.Add(stsd).Add(stts).Add(stsc).Add(stsz).Add(co64);
    // The data are in the file that holds the movie.
    Atom dref("dref"), alis("alis");
    alis.Word(1);
    dref.Word(0).Word(1).Add(alis);
    Atom dinf("dinf");
    dinf.Add(dref);
    Atom header(kind.sound ? "smhd" : "vmhd");
    if (kind.sound) header.Word(0).Half(0).Half(0);
    else header.Word(1).Half(0x40).Zeros(6);
    Atom minf("minf");
    minf.Add(header).Add(dinf).Add(stbl);
    Atom mdia("mdia"), edts("edts"), trak("trak");
    mdia.Add(mdhd).Add(hdlr).Add(minf);
    edts.Add(elst);
    return trak.Add(tkhd).Add(edts).Add(mdia);
}

void CheckSegments(std::vector<SVideoSegment>& segments, UInt32 frameSize) {
    for (SVideoSegment& segment : segments) {
        // Only whole frames are accepted; a remainder would put the offsets of the following
        // segments in the middle of a frame.
        if (segment.bytes <= Int64(0) || segment.bytes % Int64(frameSize) != Int64(0)) LException::Throw(-50);
        // The caller's segment is completed here. A rate already given is kept, such as 32000 with
        // 16-bit sound.
        if (segment.samplingRate == 0) {
            if (segment.quantisation == 12) segment.samplingRate = 32000;
            else if (segment.quantisation == 16) segment.samplingRate = 48000;
            else LException::Throw(-50);
        }
        // Keeps frames times 100 within 32 bits, which allows 42949672 frames in a segment.
        if (segment.bytes / Int64(frameSize) * Int64(100) > Int64(0xFFFFFFFFu)) LException::Throw(-50);
    }
}

std::string MovieAtom(std::vector<SVideoSegment>& segments, bool pal) {
    const UInt32 frameSize = pal ? kDVFrameSize625 : kDVFrameSize525;
    const Timing timing = pal ? Timing{25, 1} : Timing{2997, 100};
    CheckSegments(segments, frameSize);
    const TrackKind kinds[] = {{false, 720, pal ? 576u : 480u}, {true, 0, 0}};
    std::vector<Atom> tracks;
    UInt32 id = 0, total = 0;
    // Offset and start begin again for each kind, so a segment's sound lines up with its picture.
    // Two segments get video tracks 1 and 2, then sound tracks 3 and 4.
    for (const TrackKind& kind : kinds) {
        Int64 offset = 0;
        UInt32 start = 0;
        for (const SVideoSegment& segment : segments) {
            const UInt32 frames = UInt32((segment.bytes / Int64(frameSize)).Value());
            tracks.push_back(SegmentTrack(kind, ++id, timing, pal, offset, frames, frameSize, start, segment));
            start += frames * timing.frameDuration;
            offset += segment.bytes;
        }
        total = start;
    }
    Atom mvhd("mvhd");
    mvhd.Word(0).Word(0).Word(0).Word(timing.scale).Word(total).Word(0x00010000).Half(0x0100).Zeros(10);
    mvhd = Matrix(mvhd);
    // The next free track id, which must lie above those in use.
    mvhd.Zeros(24).Word(id + 1);
    Atom moov("moov");
    moov.Add(mvhd);
    for (const Atom& track : tracks) moov.Add(track);
    return moov.Bytes();
}

bool FileIsPAL(const TFSSpec& file) {
    CBigFile data(file, false);
    data.Open(fsRdPerm);
    std::string frame(kDVFrameSize625, '\0');
    Int64 length = data.GetLength();
    // A 625-line frame is the larger of the two, so one buffer serves both standards; a shorter
    // file passes on just the bytes it has.
    long count = long(std::min<SInt64>(length.Value(), kDVFrameSize625));
    data.Read(frame.data(), count, 0);
    data.Close();
    int pal = DVF_IsThisPAL(frame.data(), int(count));
    if (pal < 0) LException::Throw(pal == -1 ? -50 : pal);
    return pal == 1;
}

} // namespace

int SplitDV(TFSSpec& file, std::vector<SVideoSegment>& segments) {
    const std::string movie = MovieAtom(segments, FileIsPAL(file));
    CResFile fork;
    fork.Specify(file);
    if (!fork.HasResFork()) fork.CreateNew(kCreator, kRawDVType);
    fork.Open(fsRdWrPerm);
    try {
        // AddResource and Unique1ID work on the current resource file, so this must come before
        // them.
        fork.MakeCurrent();
        Handle data = NewHandle(long(movie.size()));
        if (!data) LException::Throw(-108);
        std::memcpy(*data, movie.data(), movie.size());
        const unsigned char noName[1] = {0};
        AddResource(data, kMovieResource, Unique1ID(kMovieResource), noName);
        // AddResource returns nothing; its failure shows only here. Once it succeeds the Resource
        // Manager owns the handle, which is why it is not disposed of.
        if (OSErr err = ResError()) LException::Throw(err);
        fork.Update();
    } catch (...) {
        fork.DoClose(false);
        throw;
    }
    fork.DoClose(true);
    return 0;
}
