/*
 * Keeps an emulated disc in ordinary files: sectors in the medium file, one slot of Stride() bytes
 * per block address, and sessions, tracks and disc-wide text in a layout file beside it. Load has
 * to come first, since it sets the path, medium and capacity and drops the previous disc's
 * structure. WriteBlocks puts sectors down and then has Extend open or lengthen tracks in
 * fSessions, which the position and lookup methods read. The recording, closing and blanking
 * methods finish with SaveLayout, so that a later Load, through ParseLayout, finds the same
 * structure. Subchannel data and a tattoo go to files of their own.
 */
#include "iokit/mmcsim/MmcSimDisc.h"

#include "base/Endian.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct MediumName {
    const char* name;
    MmcSimMedium medium;
    UInt16 profile;
};

// Both MmcSimMediumFromName and Profile search this table, so a new medium needs a row here;
// without one its name is refused and its profile reads as 0.
constexpr MediumName kMedia[] = {
    {"none", MmcSimMedium::None, 0x0000},        {"cd-rom", MmcSimMedium::CDROM, 0x0008},
    {"cd-r", MmcSimMedium::CDR, 0x0009},         {"cd-rw", MmcSimMedium::CDRW, 0x000A},
    {"dvd-rom", MmcSimMedium::DVDROM, 0x0010},   {"dvd-r", MmcSimMedium::DVDR, 0x0011},
    {"dvd-ram", MmcSimMedium::DVDRAM, 0x0012},   {"dvd-rw", MmcSimMedium::DVDRW, 0x0014},
    {"dvd+rw", MmcSimMedium::DVDPlusRW, 0x001A}, {"dvd+r", MmcSimMedium::DVDPlusR, 0x001B},
};

std::string LayoutPath(const std::string& mediumPath) {
    return mediumPath + ".layout";
}

// The medium file, open for the length of one transfer.
class MediumFile {
public:
    // Opening for writing creates the file, opening for reading does not. A reader can therefore
    // tell a medium never written (ENOENT) from one that cannot be opened.
    MediumFile(const std::string& path, bool write)
        : fFD(::open(path.c_str(), write ? (O_RDWR | O_CREAT | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC), 0644)),
          fMissing(fFD < 0 && errno == ENOENT) {}
    ~MediumFile() {
        if (fFD >= 0) ::close(fFD);
    }
    int FD() const { return fFD; }
    // A medium file not made yet reads as zeros.
    bool Missing() const { return fMissing; }

private:
    // Must stay declared before fMissing: members are initialised in this order, and fMissing
    // looks at fFD and at the errno that open left.
    int fFD;
    bool fMissing;
};

// Moves exactly size bytes at offset, going round again after a short transfer. The file position
// is neither used nor moved, and false means a real I/O error, not the end of the file.
bool PositionedIO(int fd, bool write, UInt64 offset, UInt8* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write ? ::pwrite(fd, bytes + done, size - done, off_t(offset + done))
                          : ::pread(fd, bytes + done, size - done, off_t(offset + done));
        // A signal that arrived before any byte moved is no error; the same piece is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            // Past the end of the file a block reads as zeros.
            std::memset(bytes + done, 0, size - done);
            break;
        }
        done += std::size_t(n);
    }
    return true;
}

} // namespace

// The match is exact, including case. On an unknown name *medium is left as it was.
bool MmcSimMediumFromName(const std::string& name, MmcSimMedium* medium) {
    for (const MediumName& entry : kMedia)
        if (name == entry.name) {
            *medium = entry.medium;
            return true;
        }
    return false;
}

// Bytes the host transfers per block of this type. The raw types with subchannel are a 2352-byte
// sector plus 16 bytes (2368) or 96 bytes (2448); types not listed count as 2048 bytes of user
// data.
UInt32 MmcSimBlockSize(UInt8 blockType) {
    switch (blockType) {
    case kMmcSimRaw2352:
        return 2352;
    case kMmcSimRawPQ:
        return 2368;
    case kMmcSimRawPW:
    case kMmcSimRawPWInterleaved:
        return 2448;
    case kMmcSimMode2:
        return 2336;
    case kMmcSimMode2Form1Subheader:
        return 2056;
    case kMmcSimMode2Form2:
        return 2324;
    case kMmcSimMode2Mixed:
        return 2332;
    default:
        return 2048;
    }
}

// Writes minute, second and frame as plain binary, not BCD, at 75 frames a second. Block 0 lies
// 150 frames in and gives 0:02:00.
void MmcSimPutMsf(UInt8* out, SInt64 block) {
    SInt64 frames = block + 150;
    // Addresses before -150 wrap round at 100 minutes (100 * 60 * 75 = 450000 frames): block -151
    // becomes frame 449999, which is 99:59:74.
    if (frames < 0) frames += 450000;
    out[0] = UInt8(frames / (60 * 75));
    out[1] = UInt8(frames / 75 % 60);
    out[2] = UInt8(frames % 75);
}

UInt32 MmcSimDefaultCapacity(MmcSimMedium medium) {
    switch (medium) {
    case MmcSimMedium::None:
        return 0;
    case MmcSimMedium::CDROM:
    case MmcSimMedium::CDR:
    case MmcSimMedium::CDRW:
        return 359849; // 80 minutes less the lead-in
    default:
        return 2295104; // one layer of 4.7 GB
    }
}

bool MmcSimDisc::IsCD() const {
    return fMedium == MmcSimMedium::CDROM || fMedium == MmcSimMedium::CDR || fMedium == MmcSimMedium::CDRW;
}

bool MmcSimDisc::IsWritable() const {
    return fMedium != MmcSimMedium::None && fMedium != MmcSimMedium::CDROM && fMedium != MmcSimMedium::DVDROM;
}

// Decides how Extend keeps tracks: these media have one growing track in a session that is never
// marked open, the others go by open and closed tracks.
bool MmcSimDisc::IsRandomWritable() const {
    return fMedium == MmcSimMedium::DVDRAM || fMedium == MmcSimMedium::DVDPlusRW;
}

bool MmcSimDisc::IsErasable() const {
    return fMedium == MmcSimMedium::CDRW || fMedium == MmcSimMedium::DVDRW ||
           fMedium == MmcSimMedium::DVDPlusRW || fMedium == MmcSimMedium::DVDRAM;
}

// Only a final last session ends the disc. One that is merely closed still counts as appendable,
// because Extend then starts another session after it.
bool MmcSimDisc::IsAppendable() const {
    return IsWritable() && (fSessions.empty() || !fSessions.back().final);
}

// Searches backwards past sessions without tracks, as the last session may have none yet.
const MmcSimTrack* MmcSimDisc::LastTrack() const {
    for (auto session = fSessions.rbegin(); session != fSessions.rend(); ++session)
        if (!session->tracks.empty()) return &session->tracks.back();
    return nullptr;
}

// Only the last track of the last session can be the open one; an open flag on an earlier track is
// not looked at. The pointer goes into fSessions and does not outlive a change to those vectors.
MmcSimTrack* MmcSimDisc::OpenTrack() {
    if (fSessions.empty() || fSessions.back().tracks.empty() || !fSessions.back().tracks.back().open)
        return nullptr;
    return &fSessions.back().tracks.back();
}

UInt32 MmcSimDisc::LeadOutStart(const MmcSimSession& session) const {
    return session.tracks.empty() ? 0 : session.tracks.back().End();
}

// First program block of a session that would follow this one: behind its lead-out, the next
// lead-in and the pregap. Session 1 has a lead-out length of its own, so session.number has to be
// right.
UInt32 MmcSimDisc::NextSessionStart(const MmcSimSession& session) const {
    UInt32 leadOut = session.number == 1 ? kMmcSimFirstLeadOut : kMmcSimLaterLeadOut;
    return LeadOutStart(session) + leadOut + kMmcSimLeadIn + kMmcSimPregap;
}

// Where the next write goes. A blank CD gives 0 through RecordedEnd, as does any other blank
// medium; an open CD track continues directly behind its last block.
UInt32 MmcSimDisc::NextWritable(bool audio) const {
    const MmcSimTrack* last = LastTrack();
    if (!IsCD() || !last) return RecordedEnd();
    if (last->open) return last->start + last->length;
    const MmcSimSession& session = fSessions.back();
    if (session.closed) return NextSessionStart(session);
    // The last session is open but empty, so the address follows from the session before it. That
    // one exists: LastTrack found a track, and it cannot be in this session.
    if (session.tracks.empty()) return NextSessionStart(fSessions[fSessions.size() - 2]);
    // A new track in the same session leaves a pregap behind the closed one, and a further gap
    // when it changes between audio and data.
    return last->End() + kMmcSimPregap + (last->audio != audio ? kMmcSimKindChangeGap : 0);
}

UInt16 MmcSimDisc::Profile() const {
    for (const MediumName& entry : kMedia)
        if (entry.medium == fMedium) return entry.profile;
    return 0;
}

// Takes the maximum over all tracks, not the last one's end. Run-out blocks in a track's tail are
// not added here.
UInt32 MmcSimDisc::RecordedEnd() const {
    UInt32 end = 0;
    for (const MmcSimSession& session : fSessions)
        for (const MmcSimTrack& track : session.tracks)
            end = std::max(end, track.start + track.length);
    return end;
}

// Subtracting after the first test keeps start + length from being computed, which could wrap in
// 32 bits. A track of length 0 holds no block.
const MmcSimTrack* MmcSimDisc::TrackAt(UInt32 block) const {
    for (const MmcSimSession& session : fSessions)
        for (const MmcSimTrack& track : session.tracks)
            if (block >= track.start && block - track.start < track.length) return &track;
    return nullptr;
}

// Like TrackAt, but a block in a pregap also counts as part of the track it leads into. With start
// 1000 and pregap 150, blocks 850 to 999 belong to that track, unless they are recorded in
// another, which is tried first.
const MmcSimTrack* MmcSimDisc::TrackReadAt(UInt32 block) const {
    if (const MmcSimTrack* track = TrackAt(block)) return track;
    for (const MmcSimSession& session : fSessions)
        for (const MmcSimTrack& track : session.tracks)
            if (block < track.start && track.start - block <= track.pregap) return &track;
    return nullptr;
}

// A layout file decides the structure whenever it can be opened, and the medium file's size is
// then not consulted. Without one the size decides, and a medium file that does not exist gives a
// blank disc. *error is set only when false is returned.
bool MmcSimDisc::Load(const std::string& mediumPath, MmcSimMedium medium, UInt32 capacity,
                      std::string* error) {
    fPath = mediumPath;
    fMedium = medium;
    fCapacity = capacity ? capacity : MmcSimDefaultCapacity(medium);
    fSessions.clear();
    fCDText.clear();
    fCatalog.clear();
    fSubBlockSize = 0;
    fSubFirst = 0;
    if (medium == MmcSimMedium::None) return true;
    std::ifstream layout(LayoutPath(mediumPath));
    if (layout) {
        std::stringstream text;
        text << layout.rdbuf();
        if (!ParseLayout(text.str())) {
            *error = "unreadable layout file " + LayoutPath(mediumPath);
            return false;
        }
        return true;
    }
    struct stat info;
    if (::stat(mediumPath.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            *error = "cannot read medium file " + mediumPath;
            return false;
        }
        info.st_size = 0;
    }
    // A partial slot at the end is dropped by the division. An image larger than the capacity
    // raises the capacity instead of being cut.
    UInt64 blocks = UInt64(info.st_size) / Stride();
    if (blocks > fCapacity) fCapacity = UInt32(std::min<UInt64>(blocks, 0xFFFFFFFFu));
    // A medium file without a layout holds one closed data session.
    if (blocks > 0) {
        MmcSimSession session;
        session.closed = true;
        session.final = true;
        MmcSimTrack track;
        track.length = UInt32(blocks);
        session.tracks.push_back(track);
        fSessions.push_back(session);
    }
    return true;
}

namespace {

// One CD-Text pack is 18 bytes, so exactly 36 hex digits. Bytes are appended to *out, which lets
// successive cdtext lines build up the whole text.
bool ParseHexPack(const std::string& hex, std::vector<UInt8>* out) {
    constexpr std::size_t kPackSize = 18;
    if (hex.size() != 2 * kPackSize) return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        std::string digits = hex.substr(i, 2);
        unsigned long value = std::strtoul(digits.c_str(), &end, 16);
        // strtoul alone would take a leading blank or sign, as in "+a", so the first character is
        // checked too; the end pointer catches a bad second one.
        if (*end || !std::isxdigit(UInt8(digits[0]))) return false;
        out->push_back(UInt8(value));
    }
    return true;
}

} // namespace

// Reads the format SaveLayout writes, one record a line, and refuses unknown kinds; blank lines
// are skipped. Sessions and tracks are appended, so Load clears the old ones beforehand. A track
// joins the session line above it and fails without one.
bool MmcSimDisc::ParseLayout(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "session") {
            MmcSimSession session;
            std::string state;
            if (!(words >> session.number >> state)) return false;
            if (state != "open" && state != "closed" && state != "final") return false;
            session.closed = state != "open";
            session.final = state == "final";
            int format = 0;
            if (words >> format) session.format = UInt8(format);
            fSessions.push_back(session);
        } else if (kind == "track") {
            MmcSimTrack track;
            int blockType = 0, audio = 0;
            if (fSessions.empty() ||
                !(words >> track.number >> track.start >> track.length >> blockType >> audio))
                return false;
            track.session = fSessions.back().number;
            track.blockType = UInt8(blockType);
            track.audio = audio != 0;
            // Default for a line that stops before the control field: the data bit is set for data
            // and clear for audio. The fields after audio may be absent, and pregap then keeps its
            // default.
            track.control = track.audio ? 0x00 : 0x04;
            int control = 0, open = 0;
            if (words >> track.tail >> control >> open) {
                track.control = UInt8(control & 0x0F);
                track.open = open != 0;
                words >> track.pregap;
            }
            fSessions.back().tracks.push_back(track);
        } else if (kind == "isrc") {
            int number = 0;
            std::string code;
            if (!(words >> number >> code) || code.size() != 12) return false;
            // Applies only to tracks already read, so isrc lines have to follow the track lines.
            for (MmcSimSession& session : fSessions)
                for (MmcSimTrack& track : session.tracks)
                    if (track.number == number) track.isrc = code;
        } else if (kind == "catalog") {
            if (!(words >> fCatalog) || fCatalog.size() != 13) return false;
        } else if (kind == "subchannel") {
            if (!(words >> fSubBlockSize >> fSubFirst) || (fSubBlockSize != 16 && fSubBlockSize != 96)) return false;
        } else if (kind == "cdtext") {
            std::string hex;
            if (!(words >> hex) || !ParseHexPack(hex, &fCDText)) return false;
        } else if (!kind.empty()) {
            return false;
        }
    }
    return true;
}

// Rewrites the whole file from memory. The lengths tested here (12, 13, packs of 18) are those
// ParseLayout insists on; a field of another length is left out so that the file stays loadable.
bool MmcSimDisc::SaveLayout() const {
    std::ofstream out(LayoutPath(fPath), std::ios::trunc);
    for (const MmcSimSession& session : fSessions) {
        const char* state = session.final ? " final " : session.closed ? " closed " : " open ";
        out << "session " << session.number << state << int(session.format) << '\n';
        for (const MmcSimTrack& track : session.tracks)
            out << "track " << track.number << ' ' << track.start << ' ' << track.length << ' '
                << int(track.blockType) << ' ' << (track.audio ? 1 : 0) << ' ' << track.tail << ' '
                << int(track.control) << ' ' << (track.open ? 1 : 0) << ' ' << track.pregap << '\n';
    }
    for (const MmcSimSession& session : fSessions)
        for (const MmcSimTrack& track : session.tracks)
            if (track.isrc.size() == 12) out << "isrc " << track.number << ' ' << track.isrc << '\n';
    if (fCatalog.size() == 13) out << "catalog " << fCatalog << '\n';
    if (fSubBlockSize) out << "subchannel " << fSubBlockSize << ' ' << fSubFirst << '\n';
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t at = 0; at + 18 <= fCDText.size(); at += 18) {
        out << "cdtext ";
        for (std::size_t i = at; i < at + 18; ++i)
            out << kHex[fCDText[i] >> 4] << kHex[fCDText[i] & 0x0F];
        out << '\n';
    }
    // The flush brings out errors the buffered writes have not shown yet, such as a full disk.
    return bool(out.flush());
}

// Brings the structure up to date after a write of count blocks at first. It changes memory only;
// WriteBlocks saves the layout afterwards.
void MmcSimDisc::Extend(UInt32 first, UInt32 count, UInt8 blockType, UInt8 control) {
    if (fSessions.empty() || fSessions.back().closed) {
        MmcSimSession session;
        session.number = int(fSessions.size()) + 1;
        fSessions.push_back(session);
    }
    MmcSimSession& session = fSessions.back();
    // A random-writable medium keeps one track that grows; on the others a
    // write past a closed track starts the next one.
    bool grows = IsRandomWritable() ? !session.tracks.empty() : OpenTrack() != nullptr;
    if (!grows) {
        MmcSimTrack track;
        // Numbers run on across sessions: with 3 tracks in session 1, the first track of session 2
        // becomes number 4.
        track.number = 1;
        for (const MmcSimSession& earlier : fSessions)
            track.number += int(earlier.tracks.size());
        track.session = session.number;
        track.start = first;
        track.blockType = blockType;
        track.control = control;
        track.audio = IsCD() && !(control & 0x04);
        track.open = !IsRandomWritable();
        session.tracks.push_back(track);
    }
    MmcSimTrack& track = session.tracks.back();
    UInt32 end = first + count;
    // A track only gets longer. One that starts at 0 with 16 blocks has length 48 after a write of
    // 16 blocks at 32, and the same length after a rewrite at 0. Block type and control stay those
    // of its first write.
    if (end > track.start + track.length) track.length = end - track.start;
}

// With no open track there is nothing to do, and that counts as success. Otherwise the next
// sequential write starts a new track; run-out blocks are kept for CDs only.
bool MmcSimDisc::CloseTrack(UInt32 runOut) {
    MmcSimTrack* track = OpenTrack();
    if (!track) return true;
    track->open = false;
    track->tail = IsCD() ? runOut : 0;
    return SaveLayout();
}

// Fails on a disc without sessions, on a session already closed and on one without tracks. An open
// track is closed here directly instead of through CloseTrack, so that one save covers both
// changes.
bool MmcSimDisc::CloseSession(bool final, UInt8 format, UInt32 runOut) {
    if (fSessions.empty() || fSessions.back().closed || fSessions.back().tracks.empty()) return false;
    if (MmcSimTrack* track = OpenTrack()) {
        track->open = false;
        track->tail = IsCD() ? runOut : 0;
    }
    MmcSimSession& session = fSessions.back();
    session.closed = true;
    session.final = final;
    session.format = format;
    return SaveLayout();
}

// A quick blank leaves the sectors in the medium file. The empty layout it saves is what makes the
// disc blank: without that file, Load would take the old bytes for a closed data session.
bool MmcSimDisc::Blank(bool full) {
    fSessions.clear();
    fCDText.clear();
    fCatalog.clear();
    fSubBlockSize = 0;
    if (full && ::truncate(fPath.c_str(), 0) != 0 && errno != ENOENT) return false;
    return SaveLayout();
}

// The tracks stay as they are, so on sequential media the next write adds a new track to this
// session rather than lengthening a closed one.
bool MmcSimDisc::UncloseLastSession() {
    if (fSessions.empty() || !fSessions.back().closed) return false;
    fSessions.back().closed = false;
    fSessions.back().final = false;
    return SaveLayout();
}

bool MmcSimDisc::BlankLastSession() {
    if (fSessions.empty()) return false;
    fSessions.pop_back();
    // CD-Text is kept for the disc as a whole, so it goes only when no session remains.
    if (fSessions.empty()) fCDText.clear();
    return SaveLayout();
}

// Takes the first size bytes of each slot, so out needs count * size bytes. Blocks past the end of
// the medium file come back as zeros, like those of a file not made yet.
bool MmcSimDisc::ReadBlocks(UInt32 first, UInt32 count, UInt32 size, UInt8* out) const {
    MediumFile file(fPath, false);
    if (file.Missing()) {
        std::memset(out, 0, std::size_t(count) * size);
        return true;
    }
    if (file.FD() < 0) return false;
    for (UInt32 i = 0; i < count; ++i)
        if (!PositionedIO(file.FD(), false, UInt64(first + i) * Stride(), out + UInt64(i) * size, size))
            return false;
    return true;
}

bool MmcSimDisc::WriteBlocks(UInt32 first, UInt32 count, UInt32 size, const UInt8* data, UInt8 blockType,
                             UInt8 control) {
    if (size > Stride()) return false;
    MediumFile file(fPath, true);
    if (file.FD() < 0) return false;
    // Reused for each block. All blocks have the same size, so whatever lies behind it in the slot
    // stays zero.
    std::vector<UInt8> slot(Stride(), 0);
    for (UInt32 i = 0; i < count; ++i) {
        std::memcpy(slot.data(), data + UInt64(i) * size, size);
        if (!PositionedIO(file.FD(), true, UInt64(first + i) * Stride(), slot.data(), slot.size()))
            return false;
    }
    // Runs after the sectors are written, so a failed transfer adds no track. A rewrite within
    // recorded blocks leaves the tracks alone.
    if (first + count > RecordedEnd() || !TrackAt(first)) Extend(first, count, blockType, control);
    return SaveLayout();
}

// Writes one full 2352-byte sector without touching sessions, tracks or the layout, so the block
// is not yet part of any track. The cast is there because PositionedIO shares one pointer type for
// reading and writing.
bool MmcSimDisc::StoreBlock(UInt32 block, const UInt8* data) {
    if (Stride() != 2352 || block >= fCapacity) return false;
    MediumFile file(fPath, true);
    return file.FD() >= 0 && PositionedIO(file.FD(), true, UInt64(block) * Stride(), const_cast<UInt8*>(data), 2352);
}

// Adds a session the caller has already laid out and writes no sectors itself. With subchannel
// data, subBlockSize must be 16 or 96, or ParseLayout will refuse the saved layout.
bool MmcSimDisc::RecordDiscAtOnce(const MmcSimSession& session, const std::vector<UInt8>& cdText,
                                  const std::string& catalog, const std::vector<UInt8>& subchannel,
                                  UInt32 subBlockSize, SInt32 firstAddress) {
    fSessions.push_back(session);
    fCDText = cdText;
    fCatalog = catalog.size() == 13 ? catalog : std::string();
    fSubBlockSize = subchannel.empty() ? 0 : subBlockSize;
    fSubFirst = firstAddress;
    if (fSubBlockSize) {
        // Written before the layout, so that no layout is saved that refers to subchannel data
        // which failed to reach its file.
        std::ofstream sub(SubchannelPath(), std::ios::binary | std::ios::trunc);
        sub.write(reinterpret_cast<const char*>(subchannel.data()), std::streamsize(subchannel.size()));
        if (!sub.flush()) return false;
    }
    return SaveLayout();
}

// The file is the two radii as big-endian 32-bit numbers, then the rings from inner to outer. The
// size of rings is not checked here; ReadTattoo needs 3744 bytes for each ring.
bool MmcSimDisc::StoreTattoo(UInt32 inner, UInt32 outer, const std::vector<UInt8>& rings) {
    if (fPath.empty()) return false;
    UInt8 header[8];
    WriteBE32(header, inner);
    WriteBE32(header + 4, outer);
    std::ofstream out(TattooPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(rings.data()), std::streamsize(rings.size()));
    return bool(out.flush());
}

bool MmcSimDisc::ReadTattoo(UInt32* inner, UInt32* outer, std::vector<UInt8>* rings) const {
    std::ifstream in(TattooPath(), std::ios::binary);
    UInt8 header[8];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    *inner = ReadBE32(header);
    *outer = ReadBE32(header + 4);
    // Bounds the allocation below to 1024 rings before the header's numbers are used. Radii 100
    // and 110 mean 10 rings, or 37440 bytes.
    if (*outer <= *inner || *outer - *inner > 1024) return false;
    rings->assign(std::size_t(*outer - *inner) * 3744, 0);
    in.read(reinterpret_cast<char*>(rings->data()), std::streamsize(rings->size()));
    // A file shorter than its header announces is a failure, although *inner, *outer and *rings
    // have been changed by then.
    return std::size_t(in.gcount()) == rings->size();
}
