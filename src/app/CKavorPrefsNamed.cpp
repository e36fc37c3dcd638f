// The preferences object's named values: each getter presets its default,
// reads the store and applies its rule; each setter writes at once.
#include "src/app/CKavorPrefs.h"
#include "src/network/server/CSizzlevoireHub.h"

#include "base/MacMemory.h"
#include "corefoundation/CFData.h"
#include "corefoundation/CFPreferences.h"
#include "files/aliases/Aliases.h"
#include "src/assets/UKavorConvertedItems.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/TCFType.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/system/UTVFormatPreference.h"

namespace {

// The default goes into the variable before the restore call, so it stands when that call leaves
// the variable alone. Nothing is written back: a key that was never stored stays missing, and a
// changed default reaches every user who never stored a value. No range is checked here; getters
// that need one wrap the result in InRangeOr.
long NamedSInt32(const char* key, long defaultValue) {
    long value = defaultValue;
    CPreferences::RestoreNamedSInt32(value, TCFString(key));
    return value;
}

bool NamedBoolean(const char* key, bool defaultValue) {
    bool value = defaultValue;
    CPreferences::RestoreNamedBoolean(value, TCFString(key));
    return value;
}

// Both bounds count as inside. A value outside is replaced by the fallback, not moved to the
// nearest bound: with 1, 3 and fallback 1, a stored 4 gives 1, not 3.
long InRangeOr(long value, long low, long high, long otherwise) {
    return value >= low && value <= high ? value : otherwise;
}

} // namespace

// Unlike the getters built on NamedSInt32, this one stores the value it had to make up, so the
// record's seed counts only until a disc type is in the store. A stored value outside 1..19 reads
// as 1 but is left as it is in the store.
short CKavorPrefs::GetDiscType() {
    long type = 0;
    if (RestoreNamedSInt32(type, TCFString("disc type")))
        return short(InRangeOr(type, 1, 19, 1));
    short seed = fRecord.S16(tPrefsRecord::kDiscTypeSeed);
    // The seed has a narrower rule than a stored value: 9 is refused here but accepted from the
    // store. A seed of 12 is kept, while 0, 9 and 25 all become 18.
    if (seed < 1 || seed == 9 || seed > 19)
        seed = 18;
    SaveNamedSInt32(seed, TCFString("disc type"));
    return seed;
}

void CKavorPrefs::SetDiscType(short type) {
    SaveNamedSInt32(type, TCFString("disc type"));
}

unsigned long CKavorPrefs::GetLastSetupAssistantRunVersion() {
    unsigned long version = 0;
    RestoreNamedUInt32(version, TCFString("last setup assistant run version"));
    return version;
}

void CKavorPrefs::SetLastSetupAssistantRunVersion(unsigned long version) {
    SaveNamedUInt32(version, TCFString("last setup assistant run version"));
}

bool CKavorPrefs::GetSizzlevoireEnabled() {
    return NamedBoolean("sizzlevoire enabled", false);
}

// The network recording service hears of a change before it is stored: a
// service that could not start leaves the preference off.
void CKavorPrefs::SetSizzlevoireEnabled(bool enabled) {
    CSizzlevoireHub::Get().SetSizzlevoireEnabledPref(enabled);
    SaveNamedBoolean(enabled, TCFString("sizzlevoire enabled"));
}

bool CKavorPrefs::GetSizzlevoireRequiresPassword() {
    return NamedBoolean("sizzlevoire requires password", false);
}

// The value is stored before the hub is told, the reverse of the order in SetSizzlevoireEnabled,
// so a failure in the hub call comes after the preference has already been written.
void CKavorPrefs::SetSizzlevoireRequiresPassword(bool required) {
    SaveNamedBoolean(required, TCFString("sizzlevoire requires password"));
    CSizzlevoireHub::Get().SetPasswordRequiredPref(required);
}

// The range is applied on reading only. The setter stores whatever it is given, so a format of 7
// is written as 7 and reads back as 1.
short CKavorPrefs::GetAudioFormat() {
    return short(InRangeOr(NamedSInt32("audio format", 1), 1, 3, 1));
}

void CKavorPrefs::SetAudioFormat(short format) {
    SaveNamedSInt32(format, TCFString("audio format"));
}

short CKavorPrefs::GetVideoFormat() {
    return short(InRangeOr(NamedSInt32("video format", 1), 1, 3, 1));
}

void CKavorPrefs::SetVideoFormat(short format) {
    SaveNamedSInt32(format, TCFString("video format"));
}

// The video presets read the same preference with the same rule.
short CKavorPrefs::GetTVFormat() {
    return UTVFormatPreference::Get();
}

// The value is stored unchecked under the key "tv format"; any rule about valid formats is left to
// the reading side in UTVFormatPreference.
void CKavorPrefs::SetTVFormat(short format) {
    SaveNamedSInt32(format, TCFString("tv format"));
}

long CKavorPrefs::GetDVDVideoBitrate() {
    return NamedSInt32("DVD video bit rate", 0);
}

short CKavorPrefs::GetEncoderQuality() {
    return short(NamedSInt32("encoder quality", 1));
}

void CKavorPrefs::SetEncoderQuality(short quality) {
    SaveNamedSInt32(quality, TCFString("encoder quality"));
}

// The switch is kept as a number, not a boolean, and only exactly 1 means on: a stored 2 reads as
// off. A missing value reads as on, unlike the add-data and add-photos switches, which share this
// form but start off.
bool CKavorPrefs::GetMakeOnDiscMenu() {
    return NamedSInt32("on-disc menu", 1) == 1;
}

void CKavorPrefs::SetMakeOnDiscMenu(bool make) {
    SaveNamedSInt32(make ? 1 : 0, TCFString("on-disc menu"));
}

short CKavorPrefs::GetDVDMenuStyle() {
    return short(NamedSInt32("DVD menu style", 0));
}

void CKavorPrefs::SetDVDMenuStyle(short style) {
    SaveNamedSInt32(style, TCFString("DVD menu style"));
}

bool CKavorPrefs::GetAddDataContent() {
    return NamedSInt32("add data", 0) == 1;
}

void CKavorPrefs::SetAddDataContent(bool add) {
    SaveNamedSInt32(add ? 1 : 0, TCFString("add data"));
}

bool CKavorPrefs::GetAddPhotos() {
    return NamedSInt32("add photos", 0) == 1;
}

void CKavorPrefs::SetAddPhotos(bool add) {
    SaveNamedSInt32(add ? 1 : 0, TCFString("add photos"));
}

// Each filter is checked by itself and 0 is a valid setting. A stored y of 6 gives 4 while a
// stored uv of 0 stays 0.
void CKavorPrefs::GetVideoFilterNoiseBits(long& y, long& uv) {
    y = InRangeOr(NamedSInt32("Video Y noise filter", 4), 0, 5, 4);
    uv = InRangeOr(NamedSInt32("Video UV noise filter", 3), 0, 5, 3);
}

bool CKavorPrefs::GetFormatsDrawerOpen() {
    return NamedBoolean("formats drawer open", true);
}

void CKavorPrefs::SetFormatsDrawerOpen(bool open) {
    SaveNamedBoolean(open, TCFString("formats drawer open"));
}

short CKavorPrefs::GetFillIndicatorType() {
    return short(NamedSInt32("fill indicator type", 1));
}

void CKavorPrefs::SetFillIndicatorType(short type) {
    SaveNamedSInt32(type, TCFString("fill indicator type"));
}

long CKavorPrefs::GetSecondsBetweenSlides() {
    return NamedSInt32("seconds between slides", 5);
}

void CKavorPrefs::SetSecondsBetweenSlides(long seconds) {
    SaveNamedSInt32(seconds, TCFString("seconds between slides"));
}

short CKavorPrefs::GetAfterWriteOption() {
    return short(NamedSInt32("after writing", 3));
}

void CKavorPrefs::SetAfterWriteOption(short option) {
    SaveNamedSInt32(option, TCFString("after writing"));
}

bool CKavorPrefs::GetVerifyData() {
    return NamedBoolean("verify data", true);
}

void CKavorPrefs::SetVerifyData(bool verify) {
    SaveNamedBoolean(verify, TCFString("verify data"));
}

bool CKavorPrefs::GetDisplayRecorderSettings() {
    return NamedBoolean("display recorder settings", true);
}

void CKavorPrefs::SetDisplayRecorderSettings(bool display) {
    SaveNamedBoolean(display, TCFString("display recorder settings"));
}

// Until a count has been stored the answer is 360000, which at 75 sectors a second is 80 minutes.
long CKavorPrefs::GetFillIndicatorCDSectors() {
    return NamedSInt32("last CD medium sectors", 360000);
}

void CKavorPrefs::SetFillIndicatorCDSectors(long sectors) {
    SaveNamedSInt32(sectors, TCFString("last CD medium sectors"));
}

long CKavorPrefs::GetFillIndicatorDVDSectors() {
    return NamedSInt32("last DVD medium sectors", 2302010);
}

void CKavorPrefs::SetFillIndicatorDVDSectors(long sectors) {
    SaveNamedSInt32(sectors, TCFString("last DVD medium sectors"));
}

// The folder is kept as the bytes of an alias record. A missing one is the
// converted-items manager's default folder on that volume, kept from then on.
bool CKavorPrefs::GetConvertedItemsFolder(TFSSpec& folder, short vRefNum) {
    TCFString key("Converted Items Folder");
    TCFObject value = TCFObject::MakeAdopter(CFPreferencesCopyAppValue(key.StringRef(), sApplicationID.StringRef()));
    // The caller gets the default folder and true even if SetConvertedItemsFolder could not make
    // an alias of it; the key then stays missing and the next call comes through here again.
    if (!value) {
        folder = UKavorConvertedItems::GetDefaultConvertedItemsFolder(vRefNum);
        SetConvertedItemsFolder(folder);
        return true;
    }
    // A value of another type is neither used nor replaced by the default: the caller's folder
    // stays untouched and the call fails until a new folder is set.
    if (CFGetTypeID(value.Get()) != CFDataGetTypeID())
        return false;
    CFDataRef data = static_cast<CFDataRef>(value.Get());
    // The alias calls work on a Memory Manager handle and may rewrite the record in it, so the
    // bytes are copied out of the immutable data object first.
    Handle bytes = nullptr;
    if (PtrToHand(CFDataGetBytePtr(data), &bytes, CFDataGetLength(data)) != noErr)
        LException::Throw(kNilObjectErr);
    AliasHandle alias = reinterpret_cast<AliasHandle>(bytes);
    FSSpec target{};
    Boolean changed = false;
    OSErr err = ResolveAlias(nullptr, alias, &target, &changed);
    // With fnfErr the target still names the place where the folder would be, so a deleted folder
    // counts as found. The caller may therefore get a spec for something that does not exist.
    bool found = err == noErr || err == fnfErr;
    if (found) {
        folder = TFSSpec(target);
        // ResolveAlias has updated the record inside the handle. Storing it again keeps the alias
        // current, and the size is taken afresh because the update may have altered it.
        if (changed) {
            TCFObject updated = TCFObject::MakeAdopter(
                CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(*bytes), GetHandleSize(bytes)));
            CFPreferencesSetAppValue(key.StringRef(), updated.Get(), sApplicationID.StringRef());
        }
    }
    DisposeHandle(bytes);
    return found;
}

void CKavorPrefs::SetConvertedItemsFolder(TFSSpec& folder) {
    FSSpec spec = folder.GetFSSpec();
    AliasHandle alias = nullptr;
    // When no alias can be made, the call ends silently and the folder stored earlier stays in
    // force.
    if (NewAlias(nullptr, &spec, &alias) != noErr)
        return;
    Handle bytes = reinterpret_cast<Handle>(alias);
    // CFDataCreate copies the bytes, which is why the handle can be disposed of before the data is
    // stored.
    TCFObject data =
        TCFObject::MakeAdopter(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(*bytes), GetHandleSize(bytes)));
    DisposeHandle(bytes);
    CFPreferencesSetAppValue(CFSTR("Converted Items Folder"), data.Get(), sApplicationID.StringRef());
}

short CKavorPrefs::GetConvertedItemsCleanWhen() {
    return short(InRangeOr(NamedSInt32("Clean Converted Items", 2), 1, 5, 2));
}

// An invalid choice is handled differently on each side: setting 0 stores 5, whereas a 9 already
// in the store reads as 2, the same as a missing value.
void CKavorPrefs::SetConvertedItemsCleanWhen(short when) {
    SaveNamedSInt32(InRangeOr(when, 1, 5, 5), TCFString("Clean Converted Items"));
}

bool CKavorPrefs::GetAlwaysSaveAtQuit() {
    return NamedBoolean("save new document at quit", true);
}

void CKavorPrefs::SetAlwaysSaveAtQuit(bool save) {
    SaveNamedBoolean(save, TCFString("save new document at quit"));
}

bool CKavorPrefs::GetShowingAdvancedTab() {
    return NamedBoolean("showing advanced tab", false);
}

void CKavorPrefs::SetShowingAdvancedTab(bool showing) {
    SaveNamedBoolean(showing, TCFString("showing advanced tab"));
}

long CKavorPrefs::GetAcceptKavorAnywhereTimeout() {
    return NamedSInt32("KavorAnywhere acceptance timeout", 10);
}

short CKavorPrefs::GetCDWriteSpeed() {
    return short(NamedSInt32("CD write speed", 63));
}

void CKavorPrefs::SetCDWriteSpeed(short speed) {
    SaveNamedSInt32(speed, TCFString("CD write speed"));
}

short CKavorPrefs::GetDVDWriteSpeed() {
    return short(NamedSInt32("DVD write speed", 63));
}

void CKavorPrefs::SetDVDWriteSpeed(short speed) {
    SaveNamedSInt32(speed, TCFString("DVD write speed"));
}

Boolean CKavorPrefs::GetCloseDisc() {
    return NamedBoolean("close disc", true);
}

void CKavorPrefs::SetCloseDisc(bool close) {
    SaveNamedBoolean(close, TCFString("close disc"));
}

// The answer is fixed and no stored value can change it.
Boolean CKavorPrefs::GetUseHighQualityAudio() {
    return false;
}
