// What the base recorder knows of the disc in the drive: free space and
// track information from the older vendor command set, the barcode, the
// cached table of contents, and the medium as a whole.
#include "src/recording/CRecorder.h"

#include "base/MacErrors.h"
#include "src/recording/CRecorderTOC.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/tSessionList.h"
#include "src/recording/tTrackList.h"

#include <algorithm>
#include <cstring>

namespace {
// Passed by no call here: the commands below go through UDevices::GetData with 0 as their last
// argument.
constexpr long kCommandTimeout = 3600;
constexpr short kCheckCondition = 2;

// The vendor READ TRACK INFO of older drives.
void MakeReadTrackInfo(unsigned char* cdb, UInt8 track, UInt8 length) {
    // Clearing all ten bytes leaves the unset fields zero. The length travels in the single byte
    // 8, so one request can ask for at most 255 bytes.
    std::memset(cdb, 0, 10);
    cdb[0] = 0xE5;
    cdb[5] = track;
    cdb[8] = length;
}

// Each nibble is one decimal digit: 0x45 gives 4 * 10 + 5 = 45. A nibble above 9 is not rejected,
// so 0xA0 gives 100.
UInt8 FromBCD(UInt8 value) {
    return UInt8((value >> 4) * 10 + (value & 0x0F));
}
} // namespace

// Answers without asking the drive: a blank, writable disc that cannot be erased. With this
// version IsNewDisc is true whatever is loaded.
short CRecorder::GetDiscStatus(bool& writable, bool& blank, bool& erasable) {
    writable = true;
    blank = true;
    erasable = false;
    return 0;
}

Boolean CRecorder::IsNewDisc() {
    bool writable, blank, erasable;
    GetDiscStatus(writable, blank, erasable);
    return blank;
}

// Takes two reads: byte 1 of the reply for track 1, plus one, names the track to ask about next,
// and that second reply holds the free block count. If either read fails the result stays 0.
short CRecorder::GetFreeSpace(long* freeSectors) {
    *freeSectors = 0;
    unsigned char cdb[10];
    unsigned char first[12] = {};
    MakeReadTrackInfo(cdb, 1, sizeof first);
    short status = UDevices::GetData(fDevice, sizeof first, reinterpret_cast<char*>(first), cdb, sizeof cdb,
                                     fSyncMode, 0);
    if (status == 0) {
        unsigned char second[16] = {};
        MakeReadTrackInfo(cdb, UInt8(first[1] + 1), sizeof second);
        status = UDevices::GetData(fDevice, sizeof second, reinterpret_cast<char*>(second), cdb, sizeof cdb,
                                   fSyncMode, 0);
        if (status == 0) {
            // The four bytes are big-endian and signed. A positive count is reduced by 150, so
            // 1000 becomes 850; zero and negative counts pass through unchanged.
            long free = long(SInt32(ReadBE32(second + 12)));
            *freeSectors = free > 0 ? free - 150 : free;
        }
    }
    if (status == kCheckCondition) GetSenseData();
    return status;
}

// Reads two bytes first to learn how long the drive's answer is, then asks again for as much of it
// as fits in length.
short CRecorder::ReadTrackInfo(tReadTrackInfoData* data, short track, short length) {
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    if (length <= 0) return paramErr;
    // Whatever a short or failed transfer does not fill reads as zero.
    std::memset(bytes, 0, size_t(length));
    unsigned char cdb[10];
    MakeReadTrackInfo(cdb, UInt8(track), 2);
    short status = UDevices::GetData(fDevice, std::min<short>(length, 2), reinterpret_cast<char*>(bytes), cdb,
                                     sizeof cdb, fSyncMode, 0);
    if (status == 0 && length > 2) {
        // The drive's own length byte, never more than the caller holds.
        short wanted = std::min<short>(length, short(bytes[0] + 1));
        // The request is capped at 255 to fit its one-byte field. With length 40 and a first byte
        // of 27, wanted is 28; a first byte of 255 would make 256 and is cut to 255.
        MakeReadTrackInfo(cdb, UInt8(track), UInt8(std::min<short>(wanted, 255)));
        status = UDevices::GetData(fDevice, std::min<short>(wanted, 255), reinterpret_cast<char*>(bytes), cdb,
                                   sizeof cdb, fSyncMode, 0);
    }
    if (status == kCheckCondition) {
        GetSenseData();
        ReportSenseData();
    }
    // Runs after a failure too, where an untouched byte stays 0. A one-byte buffer has no second
    // byte to convert.
    if (length > 1) bytes[1] = FromBCD(bytes[1]);
    return status;
}

// Success with an empty list, from which CRecorderTOC builds an empty table.
short CRecorder::ReadTOC(tTrackList* tracks) {
    tracks->Clear();
    return 0;
}

short CRecorder::ReadSessions(tSessionList* sessions) {
    sessions->Clear();
    return 0;
}

short CRecorder::GetNextWritableAddress(long* address, short) {
    *address = 0;
    return 0;
}

short CRecorder::GetStartOfLastSession(long* address) {
    *address = 0;
    return 0;
}

// fBarcode is a length byte followed by digits. The length is zeroed first and set last, so a
// failed read leaves no barcode behind.
short CRecorder::ReadBarcode() {
    fBarcode[0] = 0;
    if (!HasBarcodeReader()) return 0;
    unsigned char cdb[10] = {0x42, 0x00, 0x00, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00};
    unsigned char reply[12] = {};
    short status = UDevices::GetData(fDevice, sizeof reply, reinterpret_cast<char*>(reply), cdb, sizeof cdb,
                                     fSyncMode, 0);
    if (status == kCheckCondition) {
        GetSenseData();
        return status;
    }
    if (status != 0) return status;
    for (int i = 0; i < 6; ++i) {
        UInt8 value = FromBCD(reply[6 + i]);
        // Bytes 6 to 11 of the reply give two digits each: 0x45 is 45 and becomes '4' and '5'. The
        // % 10 keeps a value of 100 or more within the digits.
        fBarcode[1 + 2 * i] = UInt8('0' + (value / 10) % 10);
        fBarcode[2 + 2 * i] = UInt8('0' + value % 10);
    }
    fBarcode[0] = 12;
    return 0;
}

// The caller's buffer must hold 13 bytes, the length and twelve digits. Without a complete barcode
// just a zero length is stored.
void CRecorder::GetBarcode(unsigned char* barcode) {
    if (fBarcode[0] == 12)
        std::memcpy(barcode, fBarcode, 13);
    else
        barcode[0] = 0;
}

// The table object is made once and reused, but its contents are read again on every call, so
// entries seen earlier may change. toc is set even when the returned status is an error.
short CRecorder::GetTOC(CRecorderTOC*& toc) {
    if (!fTOC) fTOC = new CRecorderTOC(this);
    toc = fTOC;
    return fTOC->GetTOC();
}

tMediaInfo CRecorder::GetMediaInfo() {
    tMediaInfo info;
    info.unitStatus = TestUnitReady();
    // A drive that is not ready is asked nothing more; 255 stands in for the media type.
    if (info.unitStatus != kUnitReady) {
        info.mediaType = 255;
        return info;
    }
    bool writable = false, blank = false, erasable = false;
    long free = 0;
    if (GetDiscStatus(writable, blank, erasable) == 0 && writable) {
        // Free space is asked for only on a writable disc, and a failed read counts as none.
        if (GetFreeSpace(&free) != 0) free = 0;
    }
    info.mediaType = UInt8(GetMediaType());
    info.blank = blank;
    info.writable = writable;
    info.erasable = erasable;
    info.freeBlocks = UInt32(free);
    return info;
}
