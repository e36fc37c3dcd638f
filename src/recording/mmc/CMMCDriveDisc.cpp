// The disc in the MMC recorder: disc and track information, free space and
// addresses, the table of contents and the sessions from the full TOC.
#include "src/recording/mmc/CMMCDrive.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/tSessionList.h"
#include "src/recording/tTrackList.h"

#include "base/Endian.h"
#include "src/audio/CTOC.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr OSErr kCheckCondition = 2;
constexpr OSErr kMemFullErr = -108;
// The additional sense code by which a drive refuses a table of contents it does not have.
constexpr short kInvalidFieldInCDB = 0x24;
constexpr long kLongTimeout = 32000;

constexpr UInt8 kFormattedTOC = 0;
constexpr UInt8 kSessionInfo = 1;
constexpr UInt8 kFullTOC = 2;
constexpr UInt8 kPMA = 3;
constexpr UInt8 kInvisibleTrack = 0xFF;
constexpr UInt8 kNextProgramArea = 0xB0;
// The highest POINT value ReadSessions takes for a track; larger values describe the session or
// the disc.
constexpr UInt8 kLastTrackPoint = 0x9F;

constexpr long kTOCHeader = 4;
constexpr long kTOCDescriptor = 8;
constexpr long kFullTOCDescriptor = 11;
// A CD holds at most 99 tracks and the lead-out.
constexpr short kMaxTrackDescriptors = 100;
constexpr long kMaxAllocation = 0xFFFF;
// Blocks between a session's next program area and its open session's
// start, and the double-density CD's offset of addresses.
constexpr SInt32 kOpenSessionPregap = 150;
// Subtracted from the session addresses of a double-density CD only; other discs use 0.
constexpr SInt32 kDoubleDensityOffset = 53866;
// Minutes from here on mean that the descriptor holds no address.
constexpr UInt8 kNoAddressMinute = 100;

char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

// Counts 75 frames a second and puts block 0 at two seconds: 0:03:10:00 is 190 * 75 - 150 = 14100,
// while 0:00:00:00 is -150.
SInt32 HMSF2Long(UInt8 hours, UInt8 minutes, UInt8 seconds, UInt8 frames) {
    return ((SInt32(hours) * 60 + minutes) * 60 + seconds) * 75 + frames - 150;
}

} // namespace

short CMMCDrive::ReadDiscInformation(tDiscInformationBlock& block) {
    return HandleSCSIError(UMMC::ReadDiscInformation(fDevice, block), true);
}

short CMMCDrive::ReadTrackInformation(UInt8 track, tTrackInformationBlock& block) {
    return HandleSCSIError(UMMC::ReadTrackInformation(fDevice, block, track), false);
}

short CMMCDrive::MMCReadTOC(UInt8 format, UInt8 trackOrSession, UInt16 length, char* buffer, long* received) {
    // Every table read through here first sends the default write page. HasPMA and
    // GetStartOfLastSession call UMMC directly and leave the page alone.
    SetDefaultWritePage();
    return HandleSCSIError(UMMC::ReadTOC(fDevice, format, trackOrSession, length, buffer, received), false);
}

Boolean CMMCDrive::HasPMA() {
    UInt8 header[kTOCHeader] = {};
    short result = UMMC::ReadTOC(fDevice, kPMA, 0, sizeof header, Bytes(header));
    if (result == kCheckCondition)
        GetSenseData();
    // Only the header is asked for; a nonzero length word shows that there is something behind it.
    // An error counts as no PMA.
    return result == 0 && ReadBE16(header) > 0;
}

short CMMCDrive::GetDiscStatus(bool& writable, bool& blank, bool& erasable) {
    // Cleared first, so that a drive that is not ready or a failed read leaves all three false.
    writable = blank = erasable = false;
    if (TestUnitReady() != kUnitReady)
        return -1;
    UInt8 background = 0;
    return ReadDiscStatusFlags(writable, blank, erasable, &background);
}

short CMMCDrive::ReadDiscStatusFlags(bool& writable, bool& blank, bool& erasable, UInt8* background) {
    tDiscInformationBlock information;
    short result = ReadDiscInformation(information);
    if (result != 0)
        return result;
    UInt8 status = information.DiscStatus();
    *background = information.BackgroundFormatStatus();
    // Changing the status here, before the flags are derived, makes such a disc both writable and
    // blank.
    if (information.DiscType() == 0xFF && (*background == 1 || *background == 2))
        status = tDiscInformationBlock::kDiscEmpty;
    // An empty disc is writable and blank, an incomplete one writable only, and any other status
    // neither.
    writable = status == tDiscInformationBlock::kDiscEmpty || status == tDiscInformationBlock::kDiscIncomplete;
    blank = status == tDiscInformationBlock::kDiscEmpty;
    erasable = information.IsErasable();
    return 0;
}

Boolean CMMCDrive::DiscIsRewritable() {
    tDiscInformationBlock information;
    // A failed read answers false without being reported.
    return UMMC::ReadDiscInformation(fDevice, information) == 0 && information.IsErasable();
}

short CMMCDrive::GetFreeSpace(long* freeSectors) {
    // Comes before the track is read, so that the free space is the one left after a recovery.
    CheckForDamagedTrack();
    SetDefaultWritePage();
    *freeSectors = 0;
    bool dvd = IsDVDMedia();
    tTrackInformationBlock track;
    // A DVD is asked about track 1, a CD about the invisible track, the one still to be written.
    short result = ReadTrackInformation(dvd ? 1 : kInvisibleTrack, track);
    // A track that is not blank gives 0 free sectors with a successful result. A CD gets two
    // blocks more than the drive reports: 300000 becomes 300002.
    if (result == 0 && track.IsBlank())
        *freeSectors = track.FreeBlocks() + (dvd ? 0 : 2);
    return result;
}

// Reporting does not turn a read that gave nothing into a success.
static short ReportedFailure(short reported, short status) { return reported != 0 ? reported : status; }

short CMMCDrive::GetNextWritableAddress(long* address, short) {
    *address = 0;
    if (IsDVDMedia())
        return 0;
    SetDefaultWritePage();
    tTrackInformationBlock track;
    short result = UMMC::ReadTrackInformation(fDevice, track, kInvisibleTrack);
    if (result == kCheckCondition) {
        GetSenseData();
        // ReportSenseData may return 0. The check condition is then returned instead, so the
        // caller does not take the zero address for a real one.
        return ReportedFailure(ReportSenseData(), result);
    }
    // For a track that is not blank the address stays 0 although the result is success.
    if (result == 0 && track.IsBlank())
        *address = track.NextWritableAddress();
    return result;
}

short CMMCDrive::GetStartOfLastSession(long* address) {
    *address = 0;
    if (IsDVDMedia())
        return 0;
    // The four-byte header and one eight-byte descriptor, whose last four bytes are the start
    // address of the last session's first track.
    UInt8 reply[12] = {};
    long received = 0;
    short result = UMMC::ReadTOC(fDevice, kSessionInfo, 0, sizeof reply, Bytes(reply), &received);
    // A reply cut short would leave zeros in the buffer and pass for a session starting at block
    // 0.
    if (result == 0 && !UMMC::ReplyIsWhole(reply, sizeof reply, received, sizeof reply))
        result = UDevices::kBadReplyErr;
    if (result != 0)
        return ReportedFailure(HandleSCSIError(result, true), result);
    *address = SInt32(ReadBE32(reply + 8));
    return 0;
}

bool CMMCDrive::ReportsBlankDisc() {
    if (!(fDescription.FeatureFlags() & 0x40))
        return false;
    tDiscInformationBlock information;
    // When the read fails the disc does not count as blank, and the caller goes on to ask for the
    // table.
    return UMMC::ReadDiscInformation(fDevice, information) == 0 &&
           information.DiscStatus() == tDiscInformationBlock::kDiscEmpty;
}

// The reply's own length, never more than maxLength, in a buffer of its own.
short CMMCDrive::ReadWholeTOC(UInt8 format, UInt8 trackOrSession, bool roundUpForUSB, std::vector<UInt8>& reply,
                              long maxLength) {
    reply.clear();
    UInt8 header[kTOCHeader] = {};
    long received = 0;
    short result = MMCReadTOC(format, trackOrSession, sizeof header, Bytes(header), &received);
    // Without both bytes of the length word there is no telling how much to ask for.
    if (result == 0 && received < 2)
        result = UDevices::kBadReplyErr;
    if (result == 0) {
        // The length word does not count its own two bytes. Three tracks and the lead-out give 34,
        // so 36 bytes are read.
        long length = std::min(long(ReadBE16(header)) + 2, maxLength);
        // Rounds up to a multiple of four, 59 to 60 for example, and the limit down, 65535 to
        // 65532, so that the capped length is a multiple too.
        if (roundUpForUSB)
            length = std::min((length + 3) & ~3L, maxLength & ~3L);
        try {
            reply.assign(std::size_t(length), 0);
        } catch (const std::bad_alloc&) {
            return kMemFullErr;
        }
        result = MMCReadTOC(format, trackOrSession, UInt16(length), Bytes(reply.data()), &received);
        // The second answer is the same table, whole as far as it was asked for.
        if (result == 0 && (!UMMC::ReplyIsWhole(reply.data(), length, received, kTOCHeader) ||
                            ReadBE16(reply.data()) != ReadBE16(header)))
            result = UDevices::kBadReplyErr;
    }
    // Holds for a refusal of either command. Callers have to test the reply's size after a
    // success, since it may be empty.
    if (result == kCheckCondition && fSenseASC == kInvalidFieldInCDB) {
        // A blank or empty disc has no table of contents.
        reply.clear();
        return 0;
    }
    if (result == kCheckCondition)
        return ReportedFailure(ReportSenseData(), result);
    if (result != 0)
        reply.clear();
    return result;
}

short CMMCDrive::ReadTOC(tTrackList* tracks) {
    tracks->Clear();
    if (ReportsBlankDisc())
        return 0;
    std::vector<UInt8> reply;
    // The limit is the size of the list, which keeps the copy below within its bytes.
    short result = ReadWholeTOC(kFormattedTOC, 0, false, reply, tTrackList::kSize);
    if (result != 0 || reply.size() < std::size_t(kTOCHeader))
        return result;
    std::memcpy(tracks->bytes, reply.data(), reply.size());
    // The length word becomes the count of descriptors, as many as were read
    // and a CD can have.
    long length = ReadBE16(reply.data());
    // The length word includes two of the four header bytes, so the difference falls two short and
    // is rounded up. For four descriptors it is 34: (34 - 4 + 7) / 8 = 4.
    long described = length > kTOCHeader ? (length - kTOCHeader + kTOCDescriptor - 1) / kTOCDescriptor : 0;
    long read = (long(reply.size()) - kTOCHeader) / kTOCDescriptor;
    // The smallest of what the drive claims, what arrived and what a CD can have, so no entry
    // beyond the reply is counted.
    tracks->SetCount(SInt16(std::min({described, read, long(kMaxTrackDescriptors)})));
    tracks->bytes[2] = tracks->bytes[3] = 0;
    return 0;
}

// Each session starts at its first track's POINT; the next program area of
// point 0xB0, when it lies beyond the last session, is the open session.
short CMMCDrive::ReadSessions(tSessionList* sessions) {
    sessions->Clear();
    if (ReportsBlankDisc())
        return 0;
    std::vector<UInt8> reply;
    short result = ReadWholeTOC(kFullTOC, 1, OnUSBBus(), reply, kMaxAllocation);
    if (result != 0 || reply.size() < std::size_t(kTOCHeader))
        return result;
    bool doubleDensity = GetMediaType() == kMediaDoubleDensityCD;
    SInt32 offset = doubleDensity ? kDoubleDensityOffset : 0;
    // A length word below 2 gives no descriptors instead of a negative count. For five descriptors
    // it is 57: (57 + 2 - 4) / 11 = 5. The division also drops bytes added by rounding for USB.
    long described = std::max(long(ReadBE16(reply.data())) + 2 - kTOCHeader, 0L) / kFullTOCDescriptor;
    long read = (long(reply.size()) - kTOCHeader) / kFullTOCDescriptor;
    long descriptors = std::min(described, read);

    short count = 0;
    int previousSession = -1;
    bool haveNext = false;
    SInt32 nextProgramArea = 0;
    for (long i = 0; i < descriptors; ++i) {
        const UInt8* d = reply.data() + kTOCHeader + i * kFullTOCDescriptor;
        // One byte holds two hours: the low half belongs to the track's start, the high half to
        // the next program area. Other discs use 0.
        UInt8 hours = doubleDensity ? d[7] : 0;
        UInt8 point = d[3];
        // Takes the first track descriptor of each run with the same session number and skips the
        // rest. This counts on the drive listing sessions together and tracks in ascending order.
        if (point >= 1 && point <= kLastTrackPoint && d[0] != previousSession) {
            previousSession = d[0];
            if (count == tSessionList::kCapacity)
                break;
            sessions->SetEntry(count++, d[0], point, HMSF2Long(hours & 0x0F, d[8], d[9], d[10]) - offset);
        } else if (point == kNextProgramArea && d[4] < kNoAddressMinute) {
            // A later descriptor overwrites an earlier one, so the area named last is used.
            haveNext = true;
            nextProgramArea = HMSF2Long(UInt8(hours >> 4), d[4], d[5], d[6]) - offset;
        }
    }
    if (count > 0) {
        UInt8 last = sessions->SessionNumber(short(count - 1));
        // With the last session starting at 0 and a next area at 100000, an open session is added
        // at 100150. It has track 0, as nothing is recorded in it yet.
        if (haveNext && nextProgramArea > sessions->Start(short(count - 1)) && count < tSessionList::kCapacity) {
            ++last;
            sessions->SetEntry(count++, last, 0, nextProgramArea + kOpenSessionPregap);
            // The count has already gone up, so this is the open session's position counted from
            // 1.
            sessions->SetOpenSession(UInt8(count));
        }
        sessions->SetLastSession(last);
    }
    sessions->SetCount(count);
    return 0;
}

short CMMCDrive::GetTOC(CTOC& toc) {
    std::vector<UInt8> reply;
    short result = ReadWholeTOC(kFullTOC, 1, false, reply, kMaxAllocation);
    if (result != 0)
        return result;
    // HasPMA sends a command of its own after the table has been read. An empty reply is passed on
    // too, with length 0.
    toc.InitializeFromDeviceTOC(reinterpret_cast<const char*>(reply.data()), long(reply.size()), true,
                                HasPMA() ? 1 : 0);
    return 0;
}

short CMMCDrive::ReadBarcode() {
    // Emptied first, so no barcode of an earlier disc remains, even when the drive has no reader.
    fBarcode[0] = 0;
    if (!HasBarcodeReader())
        return 0;
    tDiscInformationBlock information;
    return ReadDiscInformation(information);
}

Boolean CMMCDrive::CheckForDamagedTrack() {
    if (TestUnitReady() != kUnitReady || GetDamagedTrackNumber() == 0)
        return false;
    // The result of the recovery is not looked at: true means that a damaged track was found, not
    // that it was repaired.
    Recover();
    return true;
}

// 0 stands for no damage as well as for a DVD or a failed read, so callers do nothing in each of
// these cases.
UInt8 CMMCDrive::GetDamagedTrackNumber() {
    if (IsDVDMedia())
        return 0;
    tDiscInformationBlock information;
    if (UMMC::ReadDiscInformation(fDevice, information) != 0)
        return 0;
    UInt8 last = information.LastTrackInLastSession();
    // An empty last session holds no track that could be damaged. Otherwise only the last track is
    // examined.
    if (last == 0 || information.LastSessionState() == 0)
        return 0;
    tTrackInformationBlock track;
    if (UMMC::ReadTrackInformation(fDevice, track, last) != 0 || !track.IsDamaged())
        return 0;
    return last;
}

short CMMCDrive::SendRecoverCommand() {
    // Looks for the track again itself, so it can be called without knowing the number, and
    // succeeds without a command when nothing is damaged.
    UInt8 track = GetDamagedTrackNumber();
    if (track == 0)
        return 0;
    // REPAIR TRACK, with the track number big-endian in bytes 4 and 5: track 5 goes as 00 05.
    unsigned char cdb[10] = {0x58};
    WriteBE16(cdb + 4, track);
    return HandleSCSIError(UDevices::SendCmd(fDevice, cdb, sizeof cdb, kLongTimeout, fSyncMode), true);
}
