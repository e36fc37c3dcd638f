/*
 * Reads a VOB either as a plain file or, while fFollowing is set, one VOBU at a time through a
 * buffer. In the second mode ReadSome drains the buffer and calls CheckVOBU when it is empty;
 * CheckVOBU reads the navigation sector at fNextVOBU, works out where the following unit lies and
 * loads the rest. Open must run first, since it allocates the buffer and resets the walk.
 */
#include "src/media/readers/CMediaReaderVOBFile.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/media/streams/BitIO.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UInt32 kInterleaved = 0x4000, kEndOfUnit = 0x1000;

struct NavFields {
    UInt32 startTime = 0, endTime = 0, lastSector = 0, vob = 0, cell = 0, category = 0, nextUnit = 0;
};

// Expects a whole 2048-byte navigation sector. Consecutive reads continue where the last ended;
// SetBytePosition jumps over what is not needed, such as the one byte between the 16-bit vob at
// 1055 and cell at 1058.
NavFields ReadNavFields(unsigned char* sector) {
    BitIO io(sector, CMediaReaderVOBFile::kSectorSize);
    NavFields fields;
    io.SetBytePosition(57);
    fields.startTime = io.GetUInt32();
    fields.endTime = io.GetUInt32();
    io.SetBytePosition(1039);
    fields.lastSector = io.GetUInt32();
    io.SetBytePosition(1055);
    fields.vob = io.GetUInt16();
    io.SetBytePosition(1058);
    fields.cell = io.GetByte();
    io.SetBytePosition(1063);
    fields.category = io.GetUInt16();
    io.SetBytePosition(1069);
    fields.nextUnit = io.GetUInt32();
    return fields;
}

} // namespace

CMediaReaderVOBFile::CMediaReaderVOBFile(const TFSSpec& spec) : CMediaReaderRegularFile(spec) {}

bool CMediaReaderVOBFile::SectorIsNV_PCK(const unsigned char* sector) {
    // A pack header start code at byte 0 and private stream 2 packets at 38 and 1024 together mark
    // a navigation pack.
    return ReadBE32(sector) == 0x000001BA && ReadBE32(sector + 38) == 0x000001BF &&
           ReadBE32(sector + 1024) == 0x000001BF;
}

bool CMediaReaderVOBFile::IsVOBFile(const TFSSpec& spec) {
    try {
        // The reader is local, so each return and exception closes the file through its
        // destructor. An LException on the way simply means "not a VOB".
        CMediaReaderRegularFile reader(spec);
        reader.Open();
        const SInt64 length = reader.GetLength().Value();
        if (length < kSectorSize || length % kSectorSize != 0) return false;
        unsigned char sector[kSectorSize];
        reader.Read(sector, kSectorSize, Int64(0));
        // A program stream whose navigation packs were never filled in (no
        // DVD authoring has seen it yet) has no units to follow: it is read
        // as the plain stream it is.
        return SectorIsNV_PCK(sector) && ReadNavFields(sector).lastSector > 0;
    } catch (const LException&) {
        return false;
    }
}

void CMediaReaderVOBFile::Open() {
    try {
        fBuffer.assign(kBufferSize, 0);
    } catch (const std::bad_alloc&) {
        LException::Throw('nilP');
    }
    fValidBytes = fReadOffset = 0;
    fCurrentVOBU = fNextVOBU = 0;
    fTime = 0;
    CMediaReaderRegularFile::Open();
    fFollowing = fSequentialOnly;
    fSkipping = false;
    fLastVOB = fLastCell = 0;
    // Following the file adds scene times as it goes, so those of an earlier pass must be dropped
    // or they would appear twice.
    if (fMovieAsset) fMovieAsset->DeleteAllSceneIndexes();
}

void CMediaReaderVOBFile::Close() {
    CMediaReaderRegularFile::Close();
    fBuffer.clear();
    fBuffer.shrink_to_fit();
}

void CMediaReaderVOBFile::SetMark(Int64 mark) {
    if (mark != GetMark() && mark != Int64(0)) fFollowing = false;
    CMediaReaderRegularFile::SetMark(mark);
}

Int64 CMediaReaderVOBFile::GetMark() {
    // While following, the file's own mark already lies behind the buffered VOBU; the caller's
    // position is the VOBU's start plus what was taken from the buffer.
    if (fFollowing) return Int64(fCurrentVOBU + fReadOffset);
    return CMediaReaderRegularFile::GetMark();
}

long CMediaReaderVOBFile::ReadSome(void* buffer, long count) {
    if (!fFollowing) return CMediaReaderRegularFile::ReadSome(buffer, count);
    auto* out = static_cast<unsigned char*>(buffer);
    long copied = 0;
    while (copied < count) {
        // After true there is at least one unread byte, so each pass makes progress. At the end of
        // the stream the loop stops and the shorter count is returned.
        if (!CheckVOBU()) break;
        const long part = std::min<long>(long(fValidBytes - fReadOffset), count - copied);
        std::memcpy(out + copied, fBuffer.data() + fReadOffset, size_t(part));
        fReadOffset += UInt32(part);
        copied += part;
    }
    return copied;
}

// A VOBU larger than the buffer is refused as unreadable navigation data
// rather than read past the buffer.
bool CMediaReaderVOBFile::CheckVOBU() {
    // A VOBU may be handed out over several ReadSome calls; the next one is fetched only when this
    // one is used up.
    if (fReadOffset < fValidBytes) return true;
    const SInt64 length = GetLength().Value();
    for (bool accepted = false; !accepted;) {
        fCurrentVOBU = fNextVOBU;
        if (fCurrentVOBU >= length) return false;
        CMediaReaderRegularFile::SetMark(Int64(fCurrentVOBU));
        fFile->ReadSome(fBuffer.data(), kSectorSize);
        if (!SectorIsNV_PCK(fBuffer.data())) LException::Throw(-36);
        const NavFields nav = ReadNavFields(fBuffer.data());
        // The buffer holds 1024000 / 2048 = 500 sectors, so lastSector may be at most 499.
        if (SInt64(nav.lastSector) + 1 > kBufferSize / kSectorSize) LException::Throw(-36);
        // lastSector counts from the VOBU's own first sector: 9 means ten sectors, and the next
        // VOBU starts 20480 bytes further on.
        fNextVOBU = fCurrentVOBU + SInt64(UInt32((nav.lastSector + 1) * kSectorSize));
        if (!(nav.category & kInterleaved)) {
            fSkipping = false;
            accepted = true;
        } else if (!fSkipping) {
            accepted = true;
            // At the end of an interleaved unit nextUnit leads, relative to this VOBU, to the next
            // unit of the same angle. With 0 or 0xFFFFFFFF there is none, so later interleaved
            // VOBUs are passed over until one without the flag appears.
            if ((nav.category & kEndOfUnit)) {
                if (nav.nextUnit != 0 && nav.nextUnit != 0xFFFFFFFF)
                    fNextVOBU = fCurrentVOBU + SInt64(UInt32(nav.nextUnit * kSectorSize));
                else
                    fSkipping = true;
            }
        }
        fReadOffset = 0;
        fValidBytes = (nav.lastSector + 1) * kSectorSize;
        // The navigation sector is already in the buffer, so only the sectors after it are read.
        // If the file ends inside the VOBU, rest shrinks and fValidBytes is cut to match.
        const SInt64 rest = std::min<SInt64>(SInt64(nav.lastSector) * kSectorSize, length - fCurrentVOBU - kSectorSize);
        if (rest > 0) fFile->ReadSome(fBuffer.data() + kSectorSize, long(rest));
        if (rest < SInt64(nav.lastSector) * kSectorSize) fValidBytes = UInt32(kSectorSize + std::max<SInt64>(rest, 0));
        if (accepted) {
            if (nav.vob != fLastVOB || nav.cell != fLastCell) {
                // Runs before this VOBU's duration is added, so fTime is the start of the new
                // cell. The first cell adds no index because fLastVOB and fLastCell are still 0.
                if (fLastVOB > 0 && fLastCell > 0 && fMovieAsset) fMovieAsset->AddSceneIndexTime(fTime);
                fLastVOB = nav.vob;
                fLastCell = nav.cell;
            }
            // Durations are summed instead of using startTime directly, so the time keeps running
            // when the stream's own clock starts over in another cell.
            fTime += SInt64(nav.endTime) - SInt64(nav.startTime);
        }
    }
    return true;
}
