// The preferences object's record side: the settings record, the file that
// keeps it, and the values the record answers.
#include "src/app/CKavorPrefs.h"

#include "base/MacMemory.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/windows/Screens.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFPreferences.h"
#include "files/aliases/Aliases.h"
#include "resources/Resources.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/TCFType.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/StCurrentResFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UResource.h"
#include "src/foundation/system/USound.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the disk cache goes, by the record's location field.
enum : short {
    kCacheOnSystemVolume = 0,
    kCacheOnApplicationVolume = 1,
    kCacheOnAliasedVolume = 3,
};

constexpr unsigned short kDefaultVolume = 256;
constexpr unsigned short kMaxVolume = 512;

// Copies up to length bytes of a resource of the current file into buffer.
void ReadResourceInto(ResType type, short id, void* buffer, long length) {
    Handle h = Get1Resource(type, id);
    if (h == nullptr)
        return;
    std::memcpy(buffer, *h, size_t(std::min<long>(length, GetHandleSize(h))));
    ReleaseResource(h);
}

// Replaces a resource of the current file by a copy of the bytes.
void WriteResourceFrom(ResType type, short id, const void* bytes, long length) {
    Handle h = nullptr;
    FailOSErr(PtrToHand(bytes, &h, length));
    OSErr err = UResource::SaveResource(h, type, id);
    if (err != noErr) {
        if (HomeResFile(h) == -1)
            DisposeHandle(h);
        LException::Throw(err);
    }
}

// The resource of the current file, detached, in place of what held was.
void TakeResource(ResType type, short id, Handle& held) {
    Handle h = Get1Resource(type, id);
    if (h == nullptr)
        return;
    DetachResource(h);
    if (held)
        DisposeHandle(held);
    held = h;
}

void WriteHandle(ResType type, short id, Handle h) {
    if (h)
        WriteResourceFrom(type, id, *h, GetHandleSize(h));
}

short VolumeOfURL(CFURLRef url) {
    if (url == nullptr)
        return 0;
    TCFObject hold = TCFObject::MakeAdopter(url);
    return TFSSpec(url).GetVolume();
}

} // namespace

CKavorPrefs::CKavorPrefs(bool initialise) {
    if (initialise) {
        SetDefaults();
        ReadFromDisk();
    }
}

CKavorPrefs* CKavorPrefs::Current() { return dynamic_cast<CKavorPrefs*>(gPrefs); }

CKavorPrefs::~CKavorPrefs() {
    delete fFile;
    for (Handle h : {fVCDExporterSettings, fBrowserAlias, fLabelFolderAlias}) {
        if (h)
            DisposeHandle(h);
    }
}

// --- The record's values

bool CKavorPrefs::UseTextMarkers() {
    return (fRecord.S16(tPrefsRecord::kMarkerSetting) & 2) != 0;
}

bool CKavorPrefs::UseNumericMarkers() {
    return (fRecord.S16(tPrefsRecord::kMarkerSetting) & 1) != 0;
}

bool CKavorPrefs::GetNewIndicesWriteToDisc() {
    return false;
}

void CKavorPrefs::SetNewIndicesWriteToDisc(bool write) {
    short setting = fRecord.S16(tPrefsRecord::kMarkerSetting);
    fRecord.SetS16(tPrefsRecord::kMarkerSetting, short(write ? setting & ~4 : setting | 4));
}

void CKavorPrefs::SetUseTextMarkers(bool use) {
    short setting = fRecord.S16(tPrefsRecord::kMarkerSetting);
    fRecord.SetS16(tPrefsRecord::kMarkerSetting, short(use ? setting | 2 : setting & ~2));
}

void CKavorPrefs::SetUseNumericMarkers(bool use) {
    short setting = fRecord.S16(tPrefsRecord::kMarkerSetting);
    fRecord.SetS16(tPrefsRecord::kMarkerSetting, short(use ? setting | 1 : setting & ~1));
}

short CKavorPrefs::GetMarkerSetting() {
    return fRecord.S16(tPrefsRecord::kMarkerSetting);
}

void CKavorPrefs::SetMarkerSetting(short setting) {
    fRecord.SetS16(tPrefsRecord::kMarkerSetting, setting);
}

long CKavorPrefs::GetDefaultPause() {
    return fRecord.S32(tPrefsRecord::kDefaultPause);
}

short CKavorPrefs::GetPreviewEndSeconds() {
    short seconds = fRecord.S16(tPrefsRecord::kPreviewEndSeconds);
    return seconds >= 1 && seconds <= 10 ? seconds : 4;
}

short CKavorPrefs::GetPreviewStartSeconds() {
    short seconds = fRecord.S16(tPrefsRecord::kPreviewStartSeconds);
    return seconds >= 1 && seconds <= 10 ? seconds : 4;
}

OSType CKavorPrefs::GetSoundOutComponentSubType() {
    return fRecord.U32(tPrefsRecord::kSoundOutSubType);
}

ComponentRecord* CKavorPrefs::GetSoundOutComponent() {
    return USound::FindSoundOutputComponent(GetSoundOutComponentSubType());
}

Boolean CKavorPrefs::GetPreferDAO() {
    return fRecord.Flag(tPrefsRecord::kPreferDAO);
}

void CKavorPrefs::SetPreferDAO(bool prefer) {
    fRecord.SetFlag(tPrefsRecord::kPreferDAO, prefer);
}

Boolean CKavorPrefs::GetEnableBurnProof() {
    return fRecord.Flag(tPrefsRecord::kEnableBurnProof);
}

void CKavorPrefs::SetEnableBurnProof(bool enable) {
    fRecord.SetFlag(tPrefsRecord::kEnableBurnProof, enable);
}

bool CKavorPrefs::GetDitherAudio() {
    return fRecord.Flag(tPrefsRecord::kDitherAudio);
}

void CKavorPrefs::SetDitherAudio(bool dither) {
    fRecord.SetFlag(tPrefsRecord::kDitherAudio, dither);
}

Boolean CKavorPrefs::GetWriteCDText() {
    return fRecord.Flag(tPrefsRecord::kWriteCDText);
}

void CKavorPrefs::SetWriteCDText(bool write) {
    fRecord.SetFlag(tPrefsRecord::kWriteCDText, write);
}

bool CKavorPrefs::GetShowTattoMenuItem() {
    return fRecord.Flag(tPrefsRecord::kShowTattooMenuItem);
}

void CKavorPrefs::SetShowTattoMenuItem(bool show) {
    fRecord.SetFlag(tPrefsRecord::kShowTattooMenuItem, show);
}

short CKavorPrefs::GetFadeSetting() {
    return fRecord.S16(tPrefsRecord::kFadeSetting);
}

void CKavorPrefs::SetFadeSetting(short setting) {
    fRecord.SetS16(tPrefsRecord::kFadeSetting, setting);
}

short CKavorPrefs::GetStartupAction() {
    return fRecord.S16(tPrefsRecord::kStartupAction);
}

long CKavorPrefs::GetFramesPerSecond() {
    return fRecord.S32(tPrefsRecord::kFramesPerSecond);
}

void CKavorPrefs::SetFramesPerSecond(short frames) {
    fRecord.SetS32(tPrefsRecord::kFramesPerSecond, frames);
}

// Device references change between launches and when a drive is plugged
// in again; the drive's identification does not, so it finds the drive
// first and the stored reference is the fallback.
DeviceRef CKavorPrefs::GetDefaultWriter() {
    const DeviceRef stored = fRecord.U32(tPrefsRecord::kDefaultWriter);
    // The stored reference may name another drive by now: the
    // identification alone decides.
    UCDDriverPool::InitPool(false);
    TDriver none;
    const short found = UCDDriverPool::FindDriver(none, fDefaultWriterID);
    DeviceRef device = 0;
    if (CCDDriver* driver = UCDDriverPool::NthDriver(found); driver && driver->GetDriver().IsDeviceDriver(&device))
        return device;
    return stored;
}

void CKavorPrefs::SetDefaultWriter(DeviceRef device) {
    fRecord.SetU32(tPrefsRecord::kDefaultWriter, device);
    TDriver drive;
    drive.GetDeviceDriver(device);
    if (!drive.IsEmpty()) UCDDriverPool::GetDriverInfo(drive, fDefaultWriterID);
}

void CKavorPrefs::SetISODefaults(tISOBuilderConfiguration& configuration) {
    std::memcpy(fISODefaults, configuration.bytes, kISODefaultsSize);
}

void CKavorPrefs::GetISODefaults(tISOBuilderConfiguration& configuration) {
    std::memcpy(configuration.bytes, fISODefaults, kISODefaultsSize);
}

short CKavorPrefs::GetDefaultFileSystemType() {
    return fRecord.U8(tPrefsRecord::kDefaultFileSystemType);
}

void CKavorPrefs::SetDefaultFileSystemType(unsigned char type) {
    fRecord.SetU8(tPrefsRecord::kDefaultFileSystemType, type);
}

// The crossfade window is worth putting back only where its title bar can
// still be grabbed: one of four 25-pixel squares along it must lie wholly
// where windows may go.
bool CKavorPrefs::GetXfadeRect(Rect& rect) {
    long at = tPrefsRecord::kXfadeRect;
    rect = Rect{fRecord.S16(at), fRecord.S16(at + 2), fRecord.S16(at + 4), fRecord.S16(at + 6)};
    if (EmptyRect(&rect))
        return false;
    Rect screen{};
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    const Point corners[] = {{short(rect.top - 19), rect.left},
                             {short(rect.top - 25), rect.left},
                             {short(rect.top - 19), short(rect.right - 25)},
                             {short(rect.top - 25), short(rect.right - 25)}};
    for (const Point& corner : corners) {
        if (corner.v >= screen.top && corner.h >= screen.left && corner.v + 25 <= screen.bottom &&
            corner.h + 25 <= screen.right)
            return true;
    }
    return false;
}

void CKavorPrefs::SetXfadeRect(Rect& rect) {
    long at = tPrefsRecord::kXfadeRect;
    fRecord.SetS16(at, rect.top);
    fRecord.SetS16(at + 2, rect.left);
    fRecord.SetS16(at + 4, rect.bottom);
    fRecord.SetS16(at + 6, rect.right);
}

long CKavorPrefs::GetQuickFadeTime() {
    return fRecord.S32(tPrefsRecord::kQuickFadeTime);
}

void CKavorPrefs::SetQuickFadeTime(long time) {
    fRecord.SetS32(tPrefsRecord::kQuickFadeTime, SInt32(time));
}

long CKavorPrefs::GetRamCacheSize() {
    return kRamCacheSize;
}

short CKavorPrefs::GetDiskCacheVolume() {
    return fRecord.S16(tPrefsRecord::kDiskCacheVolume);
}

unsigned short CKavorPrefs::ClampVolume(long offset) {
    unsigned short volume = fRecord.U16(offset);
    if (volume == 0)
        volume = kDefaultVolume;
    else if (volume > kMaxVolume)
        volume = kMaxVolume;
    fRecord.SetU16(offset, volume);
    return volume;
}

void CKavorPrefs::SetLeftVolume(unsigned short volume) {
    fRecord.SetU16(tPrefsRecord::kLeftVolume, volume);
    ClampVolume(tPrefsRecord::kLeftVolume);
}

void CKavorPrefs::SetRightVolume(unsigned short volume) {
    fRecord.SetU16(tPrefsRecord::kRightVolume, volume);
    ClampVolume(tPrefsRecord::kRightVolume);
}

unsigned short CKavorPrefs::GetLeftVolume() {
    return ClampVolume(tPrefsRecord::kLeftVolume);
}

unsigned short CKavorPrefs::GetRightVolume() {
    return ClampVolume(tPrefsRecord::kRightVolume);
}

Handle CKavorPrefs::GetVCDExporterSettings() {
    Handle copy = fVCDExporterSettings;
    return copy && HandToHand(&copy) == noErr ? copy : nullptr;
}

void CKavorPrefs::SetVCDExporterSettings(Handle settings) {
    if (settings == nullptr)
        return;
    Size size = GetHandleSize(settings);
    if (fVCDExporterSettings == nullptr)
        fVCDExporterSettings = FailNIL(NewHandle(size));
    else
        SetHandleSize(fVCDExporterSettings, size);
    FailMemError();
    std::memcpy(*fVCDExporterSettings, *settings, size_t(size));
}

tCDDriverIdentification CKavorPrefs::GetPreferredDAEDriver() {
    return fPreferredDAEDriver;
}

void CKavorPrefs::SetPreferredDAEDriver(tCDDriverIdentification& driver) {
    fPreferredDAEDriver = driver;
}

OSErr CKavorPrefs::SetAlias(Handle& alias, FSSpec& spec) {
    AliasHandle made = nullptr;
    if (OSErr err = NewAlias(nullptr, &spec, &made))
        return err;
    if (alias)
        DisposeHandle(alias);
    alias = reinterpret_cast<Handle>(made);
    return noErr;
}

bool CKavorPrefs::ResolveStoredAlias(Handle alias, FSSpec* spec) {
    Boolean changed = false;
    return alias && ResolveAlias(nullptr, reinterpret_cast<AliasHandle>(alias), spec, &changed) == noErr;
}

OSErr CKavorPrefs::SetBrowserSpec(FSSpec& spec) {
    return SetAlias(fBrowserAlias, spec);
}

bool CKavorPrefs::GetBrowserSpec(FSSpec* spec) {
    return ResolveStoredAlias(fBrowserAlias, spec);
}

OSErr CKavorPrefs::SetLabelFolderSpec(FSSpec& spec) {
    return SetAlias(fLabelFolderAlias, spec);
}

bool CKavorPrefs::GetLabelFolderSpec(FSSpec* spec) {
    return ResolveStoredAlias(fLabelFolderAlias, spec);
}

// --- The file

bool CKavorPrefs::GetPrefsFolder(short* vRefNum, long* dirID) {
    CFURLRef url = CFPreferencesCopyFolderURL(true);
    if (url == nullptr)
        return false;
    TCFObject hold = TCFObject::MakeAdopter(url);
    TFSSpec folder(url);
    *vRefNum = folder.GetVolume();
    *dirID = long(folder.GetNodeID());
    return *dirID != 0;
}

void CKavorPrefs::SetDefaults() {
    fRecord = tPrefsRecord{};
    fRecord.SetS16(tPrefsRecord::kVersion, tPrefsRecord::kCurrentVersion);
    fRecord.SetS16(tPrefsRecord::kMarkerSetting, 8);
    fRecord.SetS32(tPrefsRecord::kDefaultPause, 150);
    fRecord.SetS16(tPrefsRecord::kStartupAction, 1);
    fRecord.SetS16(tPrefsRecord::kFadeSetting, 1);
    fRecord.SetS32(tPrefsRecord::kFramesPerSecond, 75);
    fRecord.SetS16(tPrefsRecord::kPreviewEndSeconds, 4);
    fRecord.SetS16(tPrefsRecord::kPreviewStartSeconds, 4);
    fRecord.SetS32(tPrefsRecord::kRamCacheChoice, -2);
    fRecord.SetS16(tPrefsRecord::kDiscTypeSeed, 13);
    fRecord.SetU16(tPrefsRecord::kLeftVolume, kDefaultVolume);
    fRecord.SetU16(tPrefsRecord::kRightVolume, kDefaultVolume);
    fRecord.SetFlag(tPrefsRecord::kPreferDAO, true);
    fRecord.SetFlag(tPrefsRecord::kDitherAudio, true);
    fRecord.SetS32(tPrefsRecord::kQuickFadeTime, 441000);
    std::memset(fISODefaults, 0, sizeof fISODefaults);
    fPreferredDAEDriver = tCDDriverIdentification{};
    fDefaultWriterID = tCDDriverIdentification{};
}

void CKavorPrefs::ReadFromDisk() {
    StCurrentResFile saved;
    TCFString name(kNamesListID, kPrefsFileNameIndex);
    short vRefNum = 0;
    long dirID = 0;
    if (!GetPrefsFolder(&vRefNum, &dirID))
        return;
    try {
        fFile = new CResFile;
        fFile->Specify(name, vRefNum, (unsigned long)dirID);
        if (fFile->ExistsOnDisk() && fFile->HasResFork()) {
            fFile->Open(fsRdPerm);
            ReadFromDiskSelf();
            fFile->DoClose(false);
        } else {
            UInt32 type = 0, creator = 0;
            CFBundleGetPackageInfo(CFBundleGetMainBundle(), &type, &creator);
            fFile->CreateNew(creator, kPrefsFileType);
        }
    } catch (const LException&) {
        delete fFile;
        fFile = nullptr;
    }
}

void CKavorPrefs::ReadFromDiskSelf() {
    tPrefsRecord stored;
    ReadResourceInto(kPrefsType, kMainRecordID, stored.bytes, tPrefsRecord::kSize);
    if (stored.S16(tPrefsRecord::kVersion) < tPrefsRecord::kCurrentVersion)
        return;
    fRecord = stored;
    std::memset(fISODefaults, 0, sizeof fISODefaults);
    ReadResourceInto(kPrefsType, kISODefaultsID, fISODefaults, kISODefaultsSize);
    UInt8 image[tCDDriverIdentification::kSize] = {};
    ReadResourceInto(kPrefsType, kPreferredDAEDriverID, image, sizeof image);
    fPreferredDAEDriver.Read(image);
    std::memset(image, 0, sizeof image);
    ReadResourceInto(kPrefsType, kDefaultWriterID, image, sizeof image);
    fDefaultWriterID.Read(image);
    ResolveDiskCacheAlias();
    TakeResources();
}

void CKavorPrefs::TakeResources() {
    TakeResource(kVCDExporterType, kVCDExporterID, fVCDExporterSettings);
    TakeResource('alis', kBrowserAliasID, fBrowserAlias);
    TakeResource('alis', kLabelFolderAliasID, fLabelFolderAlias);
}

void CKavorPrefs::ResolveDiskCacheAlias() {
    short volume = 0;
    switch (fRecord.S16(tPrefsRecord::kDiskCacheLocation)) {
    case kCacheOnSystemVolume:
        volume = TFSSpec("/").GetVolume();
        break;
    case kCacheOnApplicationVolume:
        volume = VolumeOfURL(CFBundleCopyExecutableURL(CFBundleGetMainBundle()));
        break;
    case kCacheOnAliasedVolume:
        volume = UResource::ResolveVolumeAlias(kDiskCacheAliasID);
        break;
    default:
        break;
    }
    fRecord.SetS16(tPrefsRecord::kDiskCacheVolume, volume);
}

void CKavorPrefs::SaveToDisk(bool rethrow) {
    StCurrentResFile saved;
    try {
        if (fFile == nullptr)
            LException::Throw(fnfErr);
        fFile->Open(fsRdWrPerm);
        fFile->MakeCurrent();
        SaveToDiskSelf();
        fFile->Update();
        fFile->DoClose(true);
    } catch (const LException&) {
        delete fFile;
        fFile = nullptr;
        if (rethrow)
            throw;
    }
}

void CKavorPrefs::SaveToDiskSelf() {
    short seed = fRecord.S16(tPrefsRecord::kDiscTypeSeed);
    if (seed < 1 || seed > 17)
        fRecord.SetS16(tPrefsRecord::kDiscTypeSeed, 1);
    WriteResourceFrom(kPrefsType, kMainRecordID, fRecord.bytes, tPrefsRecord::kSize);
    WriteResourceFrom(kPrefsType, kISODefaultsID, fISODefaults, kISODefaultsSize);
    UInt8 image[tCDDriverIdentification::kSize] = {};
    fPreferredDAEDriver.Write(image);
    WriteResourceFrom(kPrefsType, kPreferredDAEDriverID, image, sizeof image);
    fDefaultWriterID.Write(image);
    WriteResourceFrom(kPrefsType, kDefaultWriterID, image, sizeof image);
    if (fRecord.S16(tPrefsRecord::kDiskCacheLocation) == kCacheOnAliasedVolume)
        UResource::SaveVolumeAlias(GetDiskCacheVolume(), kDiskCacheAliasID);
    WriteResources();
}

// A handle that does not exist writes nothing, so an older resource of its
// id stays in the file.
void CKavorPrefs::WriteResources() {
    WriteHandle(kVCDExporterType, kVCDExporterID, fVCDExporterSettings);
    WriteHandle('alis', kBrowserAliasID, fBrowserAlias);
    WriteHandle('alis', kLabelFolderAliasID, fLabelFolderAlias);
}
