// What one vendor's MMC-3 CD recorder adds: high-quality audio (write type
// 8, which only that recorder takes) and printing an image into the dye of
// a written disc, sent piece by piece through the drive's write buffer.
#include "src/recording/mmc/CMMC3Drive.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/foundation/text/MSF.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr OSErr kCheckCondition = 2;
constexpr short kTattooPage = 0x31;
constexpr short kTattooPageLength = 16;
constexpr UInt8 kTattooLengthByte = 14;
// A multiple of both image units (10 of 2 KiB, 5 of 4 KiB), so only the last piece can need
// padding.
constexpr long kTattooPiece = 20480;
constexpr long kTattooBuffer = 24576;
// The device layer's answer for a piece the drive took while reporting it.
constexpr short kTattooAccepted = short(0xE112);
constexpr UInt8 kHighQualityAudioType = 8;
constexpr UInt16 kAudioPause = 150;

char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

} // namespace

Boolean CMMC3Drive::HasHighQualityAudio(long* lastLeadOut, long long* speedMap) {
    // Finds out by trying: the write type is set on the drive, and its acceptance counts only with
    // an empty CD loaded.
    if (!InquiryTextIs("YAMAHA", 6) || IsDVDMedia()) return false;
    tWriteParametersPage page;
    if (UMMC::GetWriteParametersPage(fDevice, page) != 0) return false;
    page.bytes[0] &= 0x3F;
    page.SetWriteType(kHighQualityAudioType);
    page.SetTestWrite(false);
    page.SetBufferUnderrunFree(false);
    page.SetFixedPacket(false);
    page.SetTrackMode(0);
    page.SetDataBlockType(0);
    page.SetAudioPauseLength(kAudioPause);
    short result = UDevices::SetModePage(fDevice, Bytes(page.bytes), 0);
    Boolean accepted = false;
    if (result == kCheckCondition) {
        GetSenseData();
    } else if (result == 0) {
        tDiscInformationBlock info;
        if (UMMC::ReadDiscInformation(fDevice, info) == 0 &&
            info.DiscStatus() == tDiscInformationBlock::kDiscEmpty) {
            accepted = true;
            if (lastLeadOut) *lastLeadOut = info.IsErasable() ? 0 : MSF2Long(info.LastPossibleLeadOutStart());
            unsigned char medium = 0;
            // Must be read before the default page is restored below, as the speeds wanted are
            // those under this write type.
            if (fHasOWSC && speedMap) *speedMap = GetMediaSpeedMap(medium);
        }
    }
    // Runs whether or not the drive took the trial page, so that later writes do not start from
    // it.
    SetDefaultWritePage();
    return accepted;
}

short CMMC3Drive::GetDiscTattooInfo(long& first, long& second) {
    if (!fHasDiscTattoo) return paramErr;
    UInt8 page[kTattooPageLength] = {};
    short result = UDevices::GetModePage(fDevice, Bytes(page), kTattooPage, kTattooPageLength, 0, 0);
    if (result == kCheckCondition) GetSenseData();
    // The page's length byte leaves out its two header bytes, 16 - 2 = 14. With any other length
    // both outputs stay untouched, even though the result may be 0.
    if (result == 0 && page[1] == kTattooLengthByte) {
        first = long(ReadBE16(page + 5));
        second = long(ReadBE32(page + 8));
    }
    return result;
}

short CMMC3Drive::TattooDisc(long start, long end, char* image, long length) {
    fCancelled = false;
    SetSpeed(4, kMediaCD, true);
    // ATAPI-style drives take the image in 2 KiB units, the others in 4 KiB.
    const long unit = fATAPIStyle ? 2048 : 4096;
    std::vector<char> buffer(kTattooBuffer);
    short result = 0;
    for (long sent = 0; sent < length && result == 0;) {
        long piece = std::min(kTattooPiece, length - sent);
        // Clears what the previous piece left, so the padding of a short last piece is zero.
        std::fill(buffer.begin(), buffer.end(), 0);
        std::memcpy(buffer.data(), image + sent, std::size_t(piece));
        // With 2 KiB units a last piece of 5000 bytes is sent as 6144, with 4 KiB units as 8192.
        long rounded = (piece + unit - 1) / unit * unit;
        // Only the first piece carries the start position; the later ones pass 0.
        result = UMMC::WriteBuffer(fDevice, 1, 0, UInt32(sent == 0 ? start : 0), buffer.data(), rounded, 2048);
        if (result == kCheckCondition) {
            GetSenseData();
            // A check condition without an additional sense code is no error here, and the image
            // goes on.
            result = fSenseASC != 0 ? ReportSenseData() : short(0);
        }
        if (result == kTattooAccepted) result = 0;
        sent += piece;
    }
    if (result != 0) return result;
    // An empty write with the end position follows the last piece; the drive is then polled until
    // it has finished.
    result = UMMC::WriteBuffer(fDevice, 1, 0, UInt32(end), nullptr, 0, 2048);
    result = PollForCompletion(result, 432000, true, true);
    if (result == kCheckCondition) {
        GetSenseData();
        result = ReportSenseData();
    }
    return result;
}
