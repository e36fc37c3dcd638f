/*
 * Lists the mounted volumes and works out whether each may be copied or rebuilt as HFS. UpdateList
 * walks the volumes and packs each into a record with its number, size and a set of reason bits;
 * drawing and selection read the records back through GetRow instead of judging the volume anew.
 * No bits means usable, otherwise the lowest set bit picks both the status text and the refusal
 * message. The bits depend on fOptimize, so a change of mode takes effect only with the next
 * UpdateList.
 */
#include "src/contents/hfs/CVolList.h"

#include "base/Endian.h"
#include "carbon/icons/IconServices.h"
#include "files/Files.h"
#include "src/builders/hfs/UHFS.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UApplicationInfo.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/views/CFDrawContext.h"
#include "src/recording/devices/TDrive.h"

#include <cstring>

namespace {

constexpr UInt16 kHFSPlusSignature = 0x482B, kMFSSignature = 0xD2D7;
// This is 2^31 - 1, one byte short of 2 GB.
constexpr UInt64 kMaxHFSBytes = 2147483647;
constexpr UInt32 kMaxHFSFiles = 65520;
// The status item of each reason bit n is item n + 1 of string list 207.
constexpr int kReasonBits = 12;
// Where the parts of a row are drawn.
// Text justifications.
constexpr short kFlushRight = -1, kFlushLeft = -2;
constexpr short kIconLeft = 3, kIconTop = 2, kIconSize = 16;
constexpr short kNameLeft = 23, kBaseline = 14, kNameWidth = 149, kSizeRight = 225, kStatusLeft = 243;

// The items of string list 208 by reason bit.
constexpr short kRefusalItems[kReasonBits] = {4, 5, 6, 8, 11, 12, 13, 14, 7, 7, 7, 18};

// The record holds the volume number at byte 0, the size at 4 and the reasons at 12, all
// big-endian. Bytes 2 and 3 are unused and stay zero from the clearing. GetRow reads the same
// offsets, so the two must change together, and a record needs at least 16 bytes.
void WriteRow(UInt8* record, const CVolList::Row& row) {
    std::memset(record, 0, CVolList::kRecordSize);
    WriteBE16(record, UInt16(row.vRefNum));
    WriteBE64(record + 4, UInt64(row.size));
    WriteBE32(record + 12, row.reasons);
}

} // namespace

// The icon is that of the volume's root folder. The caller owns the reference and must release it,
// as DrawCell does; null means there is none to draw or release.
OpaqueIconRef* GetVolumeIcon(short vRefNum) {
    FSSpec root{};
    IconRef icon = nullptr;
    if (FSMakeFSSpec(vRefNum, fsRtDirID, nullptr, &root) != noErr) return nullptr;
    return GetIconRefFromFile(&root, &icon, nullptr) == noErr ? icon : nullptr;
}

// Only an HFS Plus volume can be too large, since a plain HFS volume already fits its own format.
// Both limits are inclusive: 65520 files pass, 65521 do not.
bool CVolList::TooLargeForHFS(UInt16 signature, UInt64 usedBytes, UInt32 files) {
    return signature == kHFSPlusSignature && (usedBytes > kMaxHFSBytes || files > kMaxHFSFiles);
}

bool CVolList::TooLargeForHFS(short vRefNum) {
    if (!UHFS::SystemSupportsHFSPlusAPI()) return false;
    FSVolumeInfo info{};
    if (FSGetVolumeInfo(vRefNum, 0, nullptr, kFSVolInfoGettableInfo, &info, nullptr, nullptr) != noErr) return false;
    // The space in use counts, not the capacity, because a rebuilt volume is compact: 60 GB with
    // 59 GB free is judged as 1 GB. The comparison keeps the unsigned subtraction from wrapping
    // round.
    const UInt64 used = info.totalBytes > info.freeBytes ? info.totalBytes - info.freeBytes : 0;
    return TooLargeForHFS(info.signature, used, info.fileCount);
}

bool CVolList::IsSystemVolume(short vRefNum) {
    FSVolumeInfo info{};
    return FSGetVolumeInfo(vRefNum, 0, nullptr, kFSVolInfoFlags, &info, nullptr, nullptr) == noErr &&
           (info.flags & kFSVolFlagDefaultVolumeMask);
}

bool CVolList::IsApplicationVolume(short vRefNum) {
    FSSpec application{};
    return GetAppFSSpec(&application) == noErr && application.vRefNum == vRefNum;
}

UInt32 CVolList::GetReasons(short vRefNum, bool optimize) {
    HParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = vRefNum;
    // A volume that cannot be queried gets a reason, so it is never offered as usable.
    if (PBHGetVInfoSync(&pb) != noErr) return kOtherFSID;
    UInt16 fsid = UInt16(pb.volumeParam.ioVFSID);
    const UInt16 signature = pb.volumeParam.ioVSigWord;
    // Some volumes report file system ID 0 and show their kind only in the signature. Using the
    // signature as the ID sends them to the right case below: ID 0 with signature 0x4A48 becomes
    // kFSIDAudio instead of passing as a Mac volume.
    if (fsid == 0 && (signature == 0x4147 || signature == 0x4A48)) fsid = signature;
    UInt32 reasons = 0;
    // These two reasons count only for a copy, for which the volume is unmounted; the volumes of
    // the system and of the running program have to stay mounted.
    if (!optimize && IsSystemVolume(vRefNum)) reasons |= kSystemVolume;
    if (!optimize && IsApplicationVolume(vRefNum)) reasons |= kApplicationVolume;
    if (UFSSpec::IsRemote(vRefNum)) reasons |= kRemote;
    if (UFSSpec::IsShared(vRefNum)) reasons |= kShared;
    switch (fsid) {
    case 0:
        break;
    case 0x4242:
        reasons |= kFSID4242;
        break;
    case 0x4147:
        reasons |= kFSIDISO;
        break;
    case 0x4A48:
        reasons |= kFSIDAudio;
        break;
    case 0x55DF:
        reasons |= kFSID55DF;
        break;
    case 0x6375:
        reasons |= kFSID6375;
        break;
    default:
        reasons |= kOtherFSID;
    }
    if (signature == kMFSSignature) reasons |= kMFS;
    // Size matters only for a rebuild, which makes an HFS volume; a copy takes the blocks as they
    // lie.
    if (optimize && TooLargeForHFS(vRefNum)) reasons |= kTooLarge;
    return reasons;
}

short CVolList::RefusalItem(UInt32 reasons) {
    // The lowest bit wins, in the same order as in DrawCell, so the message agrees with the status
    // in the row. For reasons 0x6, bits 1 and 2 are set; bit 1 is met first and gives item 5.
    for (int bit = 0; bit < kReasonBits; ++bit)
        if (reasons & (UInt32(1) << bit)) return kRefusalItems[bit];
    return 0;
}

void CVolList::IVolList(CView* enclosure, CBureaucrat* supervisor, short width, short height, short left, short top,
                        SizingOption hSizing, SizingOption vSizing) {
    IArrayPane(enclosure, supervisor, width, height, left, top, hSizing, vSizing);
    SetDefaults(0, kRowHeight);
}

CVolList::Row CVolList::GetRow(long row) const {
    // Rows count from 1. A row out of range comes back all zero; CheckVolume finds no reasons in
    // it and returns its volume number 0, which callers read as no volume.
    Row out{0, 0, 0};
    CArray* array = GetArray();
    if (!array || row < 1 || row > array->GetNumItems()) return out;
    UInt8 record[kRecordSize];
    array->GetArrayItem(record, row);
    out.vRefNum = SInt16(ReadBE16(record));
    out.size = SInt64(ReadBE64(record + 4));
    out.reasons = ReadBE32(record + 12);
    return out;
}

long CVolList::GetNumRows() const {
    return GetArray() ? GetArray()->GetNumItems() : 0;
}

// The size shown is the drive's; a Mac volume's own size (and the size of a
// volume on no drive the program knows) where that says more.
SInt64 CVolList::VolumeSize(short vRefNum, const HParamBlockRec& pb) {
    TDrive drive;
    drive.GetDriveFromVolume(vRefNum);
    SInt64 size = drive.GetSize();
    if (size == 0 || (pb.volumeParam.ioVFSID == 0 && pb.volumeParam.ioVSigWord != kMFSSignature)) {
        // If the volume cannot be measured, the drive's size stands, even when it is 0.
        try {
            size = UHFS::GetVolumeSize(vRefNum).Value();
        } catch (...) {
        }
    }
    return size;
}

void CVolList::UpdateList() {
    StSpinCursor busy;
    auto* array = new CArray(kRecordSize, 8);
    // Volume indexes start at 1, and the first error ends the walk. The new array is filled
    // completely before it replaces the old one, so the pane never shows a half-built list.
    for (short index = 1;; ++index) {
        HParamBlockRec pb{};
        pb.volumeParam.ioVolIndex = index;
        if (PBHGetVInfoSync(&pb) != noErr) break;
        Row row{pb.volumeParam.ioVRefNum, 0, 0};
        row.size = VolumeSize(row.vRefNum, pb);
        row.reasons = GetReasons(row.vRefNum, fOptimize);
        UInt8 record[kRecordSize];
        WriteRow(record, row);
        array->Add(record);
    }
    SetArray(array, true);
    ScrollToSelection();
}

void CVolList::Draw(Rect* area) {
    // The first draw fills the list if nobody has done so yet.
    if (!GetArray()) UpdateList();
    CArrayPane::Draw(area);
}

void CVolList::DrawCell(Point cell, Rect* rect) {
    // Cells count from 0 and rows from 1, hence the + 1 here and in the selection methods.
    const Row row = GetRow(cell.v + 1);
    if (IconRef icon = GetVolumeIcon(row.vRefNum)) {
        const Rect place{short(rect->top + kIconTop), short(rect->left + kIconLeft),
                         short(rect->top + kIconTop + kIconSize), short(rect->left + kIconLeft + kIconSize)};
        PlotIconRef(&place, 0, 0, kIconServicesNormalUsageFlag, icon);
        ReleaseIconRef(icon);
    }
    const long baseline = rect->top + kBaseline;
    CFDrawContext plain(kThemeSmallSystemFont);
    CFDraw::DrawString(UHFS::GetVolName(row.vRefNum), CFDrawContext(plain).SetJustification(kFlushLeft),
                       rect->left + kNameLeft, baseline, kNameWidth, truncEnd);
    CFDraw::DrawString(BytesToSmartMBString(Int64(row.size), true), CFDrawContext(plain).SetJustification(kFlushRight),
                       rect->left + kSizeRight, baseline, 0, truncEnd);
    short status = kUsableStatusItem;
    for (int bit = 0; bit < kReasonBits; ++bit)
        if (row.reasons & (UInt32(1) << bit)) {
            status = short(bit + 1);
            break;
        }
    CFDraw::DrawString(TCFString(kStatusStrings, status), CFDrawContext(plain).SetJustification(kFlushLeft),
                       rect->left + kStatusLeft, baseline, 0, truncEnd);
}

// Returns the volume number of a usable row and 0 for a refused one. Callers that only set button
// states pass false for report, so no message appears.
short CVolList::CheckVolume(long row, unsigned char report) {
    const Row r = GetRow(row);
    if (r.reasons == 0) return r.vRefNum;
    if (report) {
        UMessenger::ParamText(TCFString(), UHFS::GetVolName(r.vRefNum), TCFString(), TCFString());
        UMessenger::PostMessage(kRefusals, RefusalItem(r.reasons));
    }
    return 0;
}

short CVolList::GetSelectedVolume(unsigned char report) {
    Point cell{0, 0};
    if (!GetSelect(true, &cell)) return 0;
    return CheckVolume(cell.v + 1, report);
}

short CVolList::GetSelectedHFSVolume() {
    Point cell{0, 0};
    if (!GetSelect(true, &cell)) return 0;
    const Row r = GetRow(cell.v + 1);
    // The system's, the program's and shared volumes are let through, because their files can
    // still be browsed. Any other reason, such as a remote volume, gives 0.
    return (r.reasons & ~UInt32(kSystemVolume | kApplicationVolume | kShared)) ? 0 : r.vRefNum;
}

void CVolList::SetInitialSelection(short vRefNum) {
    DeselectAll(false);
    for (long i = 1; i <= GetNumRows(); ++i) {
        const Row r = GetRow(i);
        // With 0 the first usable row is selected; with a number, only that volume will do. If it
        // is gone or now refused, nothing is selected and no other volume takes its place.
        if (r.reasons != 0 || (vRefNum != 0 && r.vRefNum != vRefNum)) continue;
        SelectCell(Point{short(i - 1), 0}, false, true);
        ScrollToSelection();
        return;
    }
}
