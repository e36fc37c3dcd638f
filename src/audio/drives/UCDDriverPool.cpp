/*
 * Keeps one CCDDriver for each source drive found and answers questions about drives and discs
 * from that list. InitPool builds the list and brings it up to date, while lookups by disc ID go
 * through CheckAllDrives, which builds an empty pool and checks the drives before comparing IDs.
 * Lookups by drive go through IndexOf and need the pool to be built already. The preferred drive
 * is held as an index, so InitPool finds it again by identity after the list changes. The pool
 * owns its CCDDriver objects, and pointers it hands out end with them.
 */
#include "src/audio/drives/UCDDriverPool.h"

#include "src/audio/CTOC.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/extraction/CAudioExtractor.h"
#include "src/recording/devices/UDevices.h"

#include <algorithm>
#include <cstring>

std::vector<CCDDriver*> UCDDriverPool::cDrivers;
short UCDDriverPool::cPreferredDriver = 0;
CAudioExtractor* UCDDriverPool::cExtractor = nullptr;

namespace {
constexpr short kDescriptionList = 8101;
constexpr unsigned char kMaxText = 63;

void CopyText(const TCFString& text, Str63 out) { text.PString(out, kMaxText); }
} // namespace

void UCDDriverPool::InitPool(unsigned char force) {
    UDevices::Init(1, 1);
    // Without force a filled pool is left as it is, but an empty one is scanned for again at each
    // call.
    if (!force && !cDrivers.empty()) return;
    bool remembered = !cDrivers.empty();
    TDriver preferred;
    tCDDriverIdentification preferredInfo;
    // Removing and swapping drives shifts the indexes, so the preferred drive's identity is saved
    // here and looked up again at the end.
    if (remembered) GetPreferredDriverInfo(preferred, preferredInfo);

    std::vector<TDriver> found(kMaxDrivers);
    long count = std::clamp(TDriver::FindCDDrivers(found.data(), kMaxDrivers), 0L, kMaxDrivers);
    found.resize(size_t(count));
    // Going backward, an erase does not move the entries still to be visited. Drives still present
    // keep their object, and with it their TOC and quiesced state.
    for (size_t i = cDrivers.size(); i-- > 0;) {
        if (std::find(found.begin(), found.end(), cDrivers[i]->GetDriver()) != found.end()) continue;
        delete cDrivers[i];
        cDrivers.erase(cDrivers.begin() + long(i));
    }
    // Only drives not yet in the pool get a new object, so a second scan adds no duplicates.
    for (TDriver& drive : found)
        if (IndexOf(drive) < 0) cDrivers.push_back(new CCDDriver(drive));
    // The built-in drive comes first.
    for (size_t i = 0; i < cDrivers.size(); ++i)
        if (cDrivers[i]->GetDriver().GetDeviceBusType() == kBusATAPI) {
            std::swap(cDrivers[0], cDrivers[i]);
            break;
        }
    if (remembered) SetPreferredDriverInfo(preferredInfo, preferred);
}

short UCDDriverPool::NumDrivers() { return short(cDrivers.size()); }

CCDDriver* UCDDriverPool::NthDriver(short i) {
    return i >= 0 && i < NumDrivers() ? cDrivers[size_t(i)] : nullptr;
}

bool UCDDriverPool::CheckAllDrives() {
    InitPool(false);
    bool changed = false;
    for (CCDDriver* driver : cDrivers)
        changed = driver->CheckCD();
    return changed;
}

CAudioExtractor* UCDDriverPool::GetExtractor() {
    if (!cExtractor) cExtractor = new CAudioExtractor;
    return cExtractor;
}

short UCDDriverPool::IndexOf(TDriver& drive) {
    for (size_t i = 0; i < cDrivers.size(); ++i)
        if (cDrivers[i]->GetDriver() == drive) return short(i);
    return -1;
}

// An unknown drive gives index -1, which NthDriver turns into null.
CCDDriver* UCDDriverPool::DriverFromRefNum(TDriver& drive) { return NthDriver(IndexOf(drive)); }

// The drive is checked first, so the ID belongs to the disc now in it unless the drive is
// quiesced. A drive outside the pool gives 0.
unsigned long UCDDriverPool::DiscIDFromDriver(TDriver& drive) {
    CCDDriver* driver = DriverFromRefNum(drive);
    if (!driver) return 0;
    driver->CheckCD();
    return driver->GetDiscID();
}

CTOC* UCDDriverPool::TOCFromDriver(TDriver& drive) {
    CCDDriver* driver = DriverFromRefNum(drive);
    if (!driver) return nullptr;
    driver->CheckCD();
    return driver->GetTOC();
}

bool UCDDriverPool::Eject(TDriver& drive) {
    CCDDriver* driver = DriverFromRefNum(drive);
    return driver && driver->Eject();
}

bool UCDDriverPool::Eject(CCDDriver* driver) {
    // Null stands for the preferred drive.
    if (!driver) driver = NthDriver(cPreferredDriver);
    return driver && driver->Eject();
}

// Returns the state before the call, so a caller can restore it; a drive outside the pool also
// gives false.
bool UCDDriverPool::Quiescence(TDriver& drive, bool on) {
    CCDDriver* driver = DriverFromRefNum(drive);
    return driver && driver->Quiescence(on);
}

bool UCDDriverPool::IsQuiesced(TDriver& drive) {
    CCDDriver* driver = DriverFromRefNum(drive);
    return driver && driver->IsQuiesced();
}

// ID 0 means no disc and matches no drive. Each call with another ID checks the drives again, so
// it can cause disc reads. If two drives hold discs with the same ID, the first in pool order is
// returned.
CCDDriver* UCDDriverPool::CDDriverFromDiscID(unsigned long id) {
    if (id == 0) return nullptr;
    CheckAllDrives();
    for (CCDDriver* driver : cDrivers)
        if (driver->GetDiscID() == id) return driver;
    return nullptr;
}

TDriver UCDDriverPool::DriverFromDiscID(unsigned long id) {
    CCDDriver* driver = CDDriverFromDiscID(id);
    return driver ? driver->GetDriver() : TDriver();
}

bool UCDDriverPool::DiscIsOnline(unsigned long id) { return CDDriverFromDiscID(id) != nullptr; }

CTOC* UCDDriverPool::TOCFromDiscID(unsigned long id) {
    CCDDriver* driver = CDDriverFromDiscID(id);
    return driver ? driver->GetTOC() : nullptr;
}

short UCDDriverPool::FirstAudioTrackNum(unsigned long id) {
    CTOC* toc = TOCFromDiscID(id);
    // When the disc is not online, the first track is 1 and LastTrackNumInFirstSession gives 0, so
    // a loop from first to last does not run.
    return toc ? toc->FirstAudioTrackNumInSession(1) : 1;
}

short UCDDriverPool::LastTrackNumInFirstSession(unsigned long id) {
    CTOC* toc = TOCFromDiscID(id);
    return toc ? toc->LastTrackNumInSession(1) : 0;
}

// Data tracks and numbers outside the table are refused, and start and stop are then left
// untouched. A track at 1000 with 500 sectors gives 1000 and 1500.
bool UCDDriverPool::GetTrackStartStop(unsigned long id, short track, long& start, long& stop) {
    InitPool(false);
    CTOC* toc = TOCFromDiscID(id);
    if (!toc || track < 1 || track > toc->NumTracks() || !toc->IsAudioTrack(track)) return false;
    start = toc->TrackStart(track);
    stop = start + toc->TrackSize(track);
    return true;
}

bool UCDDriverPool::LockDisc(unsigned long id) {
    CCDDriver* driver = CDDriverFromDiscID(id);
    return driver && driver->LockDisc();
}

bool UCDDriverPool::UnlockDisc(unsigned long id) {
    CCDDriver* driver = CDDriverFromDiscID(id);
    // The drive answers with an error code, where 0 means success.
    return driver && driver->UnlockDisc() == 0;
}

unsigned long UCDDriverPool::DiscIDFromVRefNum(short volume) {
    InitPool(false);
    TDriver drive;
    drive.GetVolumeDriver(volume);
    return drive.IsEmpty() ? 0 : DiscIDFromDriver(drive);
}

void UCDDriverPool::SetPreferredDriver(short i) {
    // An index out of range, such as the -1 of a failed FindDriver, leaves the earlier choice in
    // place.
    if (i >= 0 && i < NumDrivers()) cPreferredDriver = i;
}

void UCDDriverPool::GetDriverInfo(TDriver& drive, tCDDriverIdentification& info) {
    info = tCDDriverIdentification();
    info.busType = SInt32(drive.GetDeviceBusType() & 0xFF);
    CopyText(drive.GetDeviceType(), info.deviceType);
    CopyText(drive.GetDeviceDescription(), info.deviceDescription);
}

void UCDDriverPool::GetPreferredDriverInfo(TDriver& drive, tCDDriverIdentification& info) {
    info = tCDDriverIdentification();
    CCDDriver* driver = NthDriver(cPreferredDriver);
    drive = driver ? driver->GetDriver() : TDriver();
    if (driver) GetDriverInfo(drive, info);
}

// An exact match of the drive wins at once. Otherwise drives are scored: device type 1, bus 2,
// description 4. A matching description alone (4) therefore beats matching type and bus together
// (3). On a tie the earlier drive stays, and a score of 0 is no match.
short UCDDriverPool::FindDriver(TDriver& drive, tCDDriverIdentification& info) {
    if (!drive.IsEmpty()) {
        short index = IndexOf(drive);
        if (index >= 0) return index;
    }
    short best = -1;
    int bestScore = 0;
    for (short i = 0; i < NumDrivers(); ++i) {
        tCDDriverIdentification theirs;
        GetDriverInfo(cDrivers[size_t(i)]->GetDriver(), theirs);
        int score = 0;
        // These are Pascal strings, so comparing length + 1 bytes covers the length byte and the
        // text. Empty strings are left out, or two unknown types would count as a match.
        if (info.deviceType[0] && std::memcmp(info.deviceType, theirs.deviceType, info.deviceType[0] + 1u) == 0)
            score += 1;
        if (info.busType != 0 && info.busType == theirs.busType) score += 2;
        if (info.deviceDescription[0] &&
            std::memcmp(info.deviceDescription, theirs.deviceDescription, info.deviceDescription[0] + 1u) == 0)
            score += 4;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

void UCDDriverPool::SetPreferredDriverInfo(tCDDriverIdentification& info, TDriver drive) {
    SetPreferredDriver(FindDriver(drive, info));
}

TCFString UCDDriverPool::GetBusDescription(short i) {
    CCDDriver* driver = NthDriver(i);
    if (!driver) return TCFString();
    switch (driver->GetDriver().GetDeviceBusType()) {
    case kBusSCSI: return TCFString(kDescriptionList, 55);
    case kBusATAPI: return TCFString(kDescriptionList, 24);
    case kBusUSB: return TCFString(kDescriptionList, 56);
    case kBusFireWire: return TCFString(kDescriptionList, 57);
    case 5: return TCFString(kDescriptionList, 58);
    case kBusImage: return TCFString(kDescriptionList, 40);
    default: return TCFString();
    }
}

TCFString UCDDriverPool::GetMechanismDescription(short i) {
    CCDDriver* driver = NthDriver(i);
    return driver ? driver->GetDriver().GetDeviceType() : TCFString();
}

TCFString UCDDriverPool::GetDriveDescription(short i) {
    TCFString bus = GetBusDescription(i);
    TCFString mechanism = GetMechanismDescription(i);
    // An unknown bus has no text, and the mechanism then stands alone without a leading space.
    if (bus.IsEmpty()) return mechanism;
    return bus + TCFString(" ") + mechanism;
}

// Clearing the list lets the next InitPool scan again even without force. CCDDriver pointers taken
// earlier are invalid afterwards.
void UCDDriverPool::DisposePool() {
    for (CCDDriver* driver : cDrivers)
        delete driver;
    cDrivers.clear();
    cPreferredDriver = 0;
}
