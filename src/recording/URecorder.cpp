/*
 * Matches a drive's identification text to a table of supported drives and builds the recorder
 * object that can run it. The table is read once from the resource file current at the first Init,
 * and sorted so that the first match is the most specific. An unlisted drive may still get the
 * generic entry. The chosen entry decides both the recorder class and the description resource it
 * is initialised from. FindDefaultRecorder and FindRecorder call Init themselves and replace the
 * global gRecorder; code that calls CreateRecorder directly needs Init to have run.
 */
#include "src/recording/URecorder.h"

#include "src/recording/dvd/CMtFujiRecorder.h"
#include "src/recording/dvd/CPioneerDVDRecorder.h"
#include "src/recording/mmc/CMMC3Drive.h"
#include "src/recording/mmc/CMMCDrive.h"
#include "src/recording/CRecorder.h"
#include "src/recording/CRecorderSearcher.h"
#include "src/recording/devices/KavorDriverCalls.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UDeviceList.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/mmc/tMMCDriveDescription.h"
#include "src/recording/tWriterDescription.h"

#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/StCurrentResFile.h"
#include "text/StringCompare.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ResType kDriveListType = 'KPl#';
constexpr short kDriveListID = 128;
constexpr ResType kWriterDescriptionType = 'KPLG';
constexpr ResType kMMCDriveDescriptionType = 'Kplg';
constexpr OSErr kResNotFound = -192;
constexpr UInt8 kMaxDeviceText = 24;

const unsigned char kGenericText[] = "\x08GENERIC*";

// Of two texts where one begins with the other, the longer one comes first.
bool InquiryIDGreater(const tDriveID& a, const tDriveID& b) {
    return RelString(a.identification, b.identification, false, true) > 0;
}

// The resource's bytes when it has at least size of them.
bool CopyResource(ResType type, SInt32 id, UInt8* out, long size) {
    // Get1Resource looks only in the current resource file, so the caller has to select the right
    // one first.
    Handle resource = Get1Resource(type, short(id));
    if (!resource)
        return false;
    // A resource that is too short is refused whole, so out is untouched whenever the answer is
    // false.
    bool whole = GetHandleSize(resource) >= size;
    if (whole)
        std::memcpy(out, *resource, std::size_t(size));
    ReleaseResource(resource);
    return whole;
}

// A drive that the system runs a block-storage driver for is the system's to
// spin up; the program starts only the others.
bool HasSourceDriver(DeviceRef device) {
    TDriver driver;
    driver.GetDeviceDriver(device);
    return !driver.IsEmpty();
}

// Works in place on a length-prefixed text: two blanks and "AB", length 4, become "AB" with length
// 2. A text of blanks alone ends with length 0.
void StripLeadingBlanks(unsigned char* text) {
    UInt8 blanks = 0;
    while (blanks < text[0] && text[1 + blanks] == ' ')
        ++blanks;
    std::memmove(text + 1, text + 1 + blanks, text[0] - blanks);
    text[0] = UInt8(text[0] - blanks);
}

} // namespace

// An empty table also means "not initialised": Init returns at once while it has entries, and
// Reset empties it to force a new reading.
std::vector<tDriveID> URecorder::cSupportedDrives;
short URecorder::cMainResFile = -1;
SInt32 URecorder::cDefaultSCSIMode = 1;

void URecorder::Init() {
    if (!cSupportedDrives.empty())
        return;
    // Description lookups come back to this file later, whatever file is current by then.
    cMainResFile = CurResFile();
    CollectWriterDescriptions();
    SetDefaultSCSIMode();
}

void URecorder::Reset() { cSupportedDrives.clear(); }

void URecorder::CollectWriterDescriptions() {
    CollectWriterDescriptionsFromCurrentResourceFile();
    // After this throw the table is still empty, so the next Init tries again.
    if (cSupportedDrives.empty())
        LException::Throw(kResNotFound);
    // GetDriveID takes the first entry that begins the drive's text, so for a drive "ABCD" the
    // entry "ABC" must stand before "AB". The stable sort keeps entries that compare equal in the
    // order they were read.
    std::stable_sort(cSupportedDrives.begin(), cSupportedDrives.end(), InquiryIDGreater);
}

void URecorder::CollectWriterDescriptionsFromCurrentResourceFile() {
    Handle list = Get1Resource(kDriveListType, kDriveListID);
    if (!list)
        return;
    long size = GetHandleSize(list);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*list);
    // The count is signed, and the clamp below lifts a negative one to 0. A resource too short to
    // hold a count is treated as empty.
    long count = size >= 4 ? long(SInt32(ReadBE32(bytes))) : 0;
    // A count beyond the resource's records is cut to those present.
    count = std::clamp(count, 0L, (size - 4) / tDriveID::kSize);
    for (long i = 0; i < count; ++i)
        AddDriveID(tDriveID::Read(bytes + 4 + i * tDriveID::kSize));
    ReleaseResource(list);
}

// Keeps one entry for each drive: a higher rank replaces the one present, while an equal or lower
// rank is dropped, so the first of equals stays.
void URecorder::AddDriveID(const tDriveID& id) {
    auto same = std::find(cSupportedDrives.begin(), cSupportedDrives.end(), id);
    if (same == cSupportedDrives.end())
        cSupportedDrives.push_back(id);
    else if (same->rank < id.rank)
        *same = id;
}

void URecorder::SetDefaultSCSIMode() { cDefaultSCSIMode = UDevices::BlindTransfersAreSafeOnAllBuses() ? 1 : 0; }

// A prefix test, not equality: the entry "AB" fits a device "ABCD", but a device text shorter than
// the entry never fits.
bool SameDeviceID(const unsigned char* entryText, const unsigned char* deviceText) {
    if (deviceText[0] < entryText[0])
        return false;
    return RelText(entryText + 1, entryText[0], deviceText + 1, entryText[0], false, false) == 0;
}

// A caller that already has the identification passes it and spares the drive a query; null makes
// this method ask. Listed entries are tried before the generic one, and id is left unchanged on
// false.
bool URecorder::GetDriveID(DeviceRef device, const unsigned char* identification, tDriveID& id) {
    unsigned char deviceText[256] = {};
    if (identification) {
        std::memcpy(deviceText, identification, std::size_t(identification[0]) + 1);
    } else if (UDevices::GetDeviceIdentString(device, deviceText) != 0) {
        return false;
    }
    for (const tDriveID& entry : cSupportedDrives)
        if (SameDeviceID(entry.identification, deviceText)) {
            id = entry;
            return true;
        }
    return FindGenericDriveID(device, deviceText, id);
}

// An unlisted drive that answers as an MMC CD recorder is driven through a
// generic entry, named after the drive itself.
bool URecorder::FindGenericDriveID(DeviceRef device, const unsigned char* deviceText, tDriveID& id) {
    for (const tDriveID& entry : cSupportedDrives) {
        // The generic entry comes from the same table, so without one there no unlisted drive is
        // accepted, and the drive is not queried either.
        if (!SameDeviceID(entry.identification, kGenericText))
            continue;
        Boolean isMMC3 = false;
        if (!UMMC::IsMMCCDRecorder(device, &isMMC3))
            continue;
        id = entry;
        id.rank = tDriveID::kGenericRank;
        unsigned char text[32] = {};
        // The cut to 24 characters keeps length byte and text within the 32-byte buffer.
        text[0] = std::min(deviceText[0], kMaxDeviceText);
        std::memcpy(text + 1, deviceText + 1, text[0]);
        tDriveID::SetText(id.identification, text);
        unsigned char name[256] = {};
        UDevices::DeviceNameFromDeviceID(text, name);
        StripLeadingBlanks(name);
        tDriveID::SetText(id.name, name);
        // The changed family makes CreateRecorder build a CMMC3Drive instead of the class the
        // generic entry names.
        if (isMMC3)
            id.family = kMMC3Family;
        return true;
    }
    return false;
}

CRecorder* URecorder::CreateRecorder(DeviceRef device, const unsigned char* identification) {
    tDriveID id;
    if (!GetDriveID(device, identification, id))
        return nullptr;
    return CreateRecorder(device, id);
}

// Returns null for an unknown family, a description that is absent or too short, or an LException
// during initialisation, which goes no further than here. Otherwise the caller owns the new
// object.
CRecorder* URecorder::CreateRecorder(DeviceRef device, tDriveID& id) {
    CMMCDrive* recorder = nullptr;
    try {
        switch (id.BaseFamily()) {
        case kMMCFamily: recorder = new CMMCDrive; break;
        case kMMC3Family: recorder = new CMMC3Drive; break;
        case kDVDFamily: recorder = new CDVDRecorder; break;
        case kPioneerDVDFamily: recorder = new CPioneerDVDRecorder; break;
        case kMtFujiFamily: recorder = new CMtFujiRecorder; break;
        default: return nullptr;
        }
        bool described = false;
        // The kind of description is chosen by the entry itself, separately from the family that
        // chose the class.
        if (id.IsMMCDescription()) {
            tMMCDriveDescription mmc;
            described = FindMMCDriveDescription(id, mmc);
            if (described)
                recorder->InitMMCDrive(device, id, mmc);
        } else {
            tWriterDescription description;
            described = FindWriterDescription(id, description);
            if (described)
                recorder->Init(device, description);
        }
        if (!described) {
            delete recorder;
            return nullptr;
        }
    } catch (const LException&) {
        delete recorder;
        return nullptr;
    }
    // Reached only with an initialised recorder, so a drive that was turned down is not set up.
    UDevices::SetupDevice(device, nullptr);
    return recorder;
}

bool FindWriterDescription(const tDriveID& id, tWriterDescription& description) {
    StCurrentResFile saved;
    UseResFile(URecorder::MainResFile());
    if (!CopyResource(kWriterDescriptionType, id.descriptionID, description.bytes, description.kSize))
        return false;
    // The table's name and identification overwrite those in the resource, so several drives can
    // share one description, and a generic drive appears under its own name.
    tDriveID::SetText(description.bytes + 12, id.name);
    tDriveID::SetText(description.bytes + 44, id.identification);
    return true;
}

bool FindMMCDriveDescription(const tDriveID& id, tMMCDriveDescription& description) {
    StCurrentResFile saved;
    UseResFile(URecorder::MainResFile());
    // Read into a local buffer first, so description keeps its old content when the resource
    // cannot be used.
    UInt8 bytes[tMMCDriveDescription::kSize];
    if (!CopyResource(kMMCDriveDescriptionType, id.descriptionID, bytes, sizeof bytes))
        return false;
    description = tMMCDriveDescription::Read(bytes);
    return true;
}

// Tries only the given drive and looks for no other. gRecorder ends up null if the drive does not
// answer or is not supported.
void URecorder::FindDefaultRecorder(DeviceRef defaultWriter) {
    Init();
    UDeviceList::Scan(nullptr, 0);
    delete gRecorder;
    // Cleared at once because the return below would otherwise leave a pointer to the deleted
    // recorder.
    gRecorder = nullptr;
    DeviceRef device = defaultWriter;
    UDevices::ValidateDeviceRef(device);
    unsigned char identification[256] = {};
    if (UDevices::GetDeviceIdentString(device, identification) != 0)
        return;
    gRecorder = CreateRecorder(device, identification);
}

void URecorder::FindRecorder() {
    Init();
    DeviceRef previous = UDevices::SafeInvalidDeviceRef();
    if (gRecorder) {
        // The device is noted before the recorder is deleted: it gives the search its starting
        // place and is compared with the result afterwards.
        previous = gRecorder->GetDeviceRef();
        delete gRecorder;
        gRecorder = nullptr;
    }
    CRecorderSearcher searcher(UDeviceList::FindDeviceRef(previous));
    UDeviceList::FindNextDevice(searcher, true);
    // The disc left in the drive given up is not held there by this program.
    if (previous != UDevices::SafeInvalidDeviceRef() && (!gRecorder || gRecorder->GetDeviceRef() != previous))
        KavorDriverEjectUnmountedDrives(previous);
    // The tests run in this order so that a drive with a system driver is sent no command here.
    // Any answer but "no medium" leads to a start, since a drive that is not ready may just need
    // to spin up.
    if (gRecorder && !HasSourceDriver(gRecorder->GetDeviceRef()) && gRecorder->TestUnitReady() != kUnitNoMedium)
        gRecorder->StartUnit();
}
