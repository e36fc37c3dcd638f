/*
 * Stores named values in the application's preferences through CFPreferences and reads them back
 * with a check of their type. Booleans, numbers and strings are the base; unsigned numbers travel
 * as 64-bit numbers, points as strings, and window positions and sizes as points. The Restore
 * methods that answer a bool leave the caller's value alone when they answer false, so a default
 * can be put there beforehand. Saving changes the preferences in memory, and Flush writes them to
 * disk. The specific settings at the top have no storage here.
 */
#include "src/foundation/system/CPreferences.h"

#include "corefoundation/CFData.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/CFPreferences.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/TCFType.h"
#include "src/foundation/graphics/LongRect.h"
#include "src/framework/windows/CWindow.h"

#include <cstdlib>
#include <string>

CPreferences* gPrefs = nullptr;

const TCFString CPreferences::sApplicationID(kCFPreferencesCurrentApplication);

CPreferences::~CPreferences() = default;

// From here to SetLastSetupAssistantRunVersion each call raises paramErr, except the two label
// folder calls, which answer a failure instead. Those with a result have no return statement and
// rely on Throw not coming back.
void CPreferences::SetISODefaults(tISOBuilderConfiguration&) { LException::Throw(paramErr); }

void CPreferences::SaveToDisk(bool) { LException::Throw(paramErr); }

void CPreferences::SetPreferDAO(bool) { LException::Throw(paramErr); }
void CPreferences::SetEnableBurnProof(bool) { LException::Throw(paramErr); }
void CPreferences::SetCDWriteSpeed(short) { LException::Throw(paramErr); }
void CPreferences::SetDVDWriteSpeed(short) { LException::Throw(paramErr); }
void CPreferences::SetCloseDisc(bool) { LException::Throw(paramErr); }
short CPreferences::GetAfterWriteOption() { LException::Throw(paramErr); }
void CPreferences::SetAfterWriteOption(short) { LException::Throw(paramErr); }
bool CPreferences::GetVerifyData() { LException::Throw(paramErr); }
void CPreferences::SetVerifyData(bool) { LException::Throw(paramErr); }
bool CPreferences::GetDisplayRecorderSettings() { LException::Throw(paramErr); }
void CPreferences::SetDisplayRecorderSettings(bool) { LException::Throw(paramErr); }
bool CPreferences::GetAlwaysSaveAtQuit() { LException::Throw(paramErr); }
void CPreferences::SetAlwaysSaveAtQuit(bool) { LException::Throw(paramErr); }
bool CPreferences::GetSizzlevoireEnabled() { LException::Throw(paramErr); }
void CPreferences::SetSizzlevoireEnabled(bool) { LException::Throw(paramErr); }
bool CPreferences::GetSizzlevoireRequiresPassword() { LException::Throw(paramErr); }
void CPreferences::SetSizzlevoireRequiresPassword(bool) { LException::Throw(paramErr); }
TCFString CPreferences::GetSizzlevoirePassword() { LException::Throw(paramErr); }
void CPreferences::SetSizzlevoirePassword(TCFString) { LException::Throw(paramErr); }
bool CPreferences::GetConvertedItemsFolder(TFSSpec&, short) { LException::Throw(paramErr); }
void CPreferences::SetConvertedItemsFolder(TFSSpec&) { LException::Throw(paramErr); }
short CPreferences::GetConvertedItemsCleanWhen() { LException::Throw(paramErr); }
void CPreferences::SetConvertedItemsCleanWhen(short) { LException::Throw(paramErr); }
OSErr CPreferences::SetLabelFolderSpec(FSSpec&) { return paramErr; }
bool CPreferences::GetLabelFolderSpec(FSSpec*) { return false; }
unsigned long CPreferences::GetLastSetupAssistantRunVersion() { LException::Throw(paramErr); }
void CPreferences::SetLastSetupAssistantRunVersion(unsigned long) { LException::Throw(paramErr); }

namespace {

// The key's value in the domain when it is of the type asked for.
TCFObject CopyValueOfType(const TCFString& domain, const TCFString& key, CFTypeID type) {
    TCFObject value = TCFObject::MakeAdopter(CFPreferencesCopyAppValue(key.StringRef(), domain.StringRef()));
    return CFGetTypeID(value.Get()) == type ? value : TCFObject();
}

void SaveNumber(const TCFString& domain, const TCFString& key, CFNumberType type, const void* value) {
    // The adopter releases the created number at the end of the scope. The type must describe what
    // value points to, since the bytes are read accordingly.
    TCFObject number = TCFObject::MakeAdopter(CFNumberCreate(nullptr, type, value));
    if (number)
        CFPreferencesSetAppValue(key.StringRef(), number.Get(), domain.StringRef());
}

// The text as UTF-8, for the C library's number conversion.
std::string UTF8Text(const TCFString& text) {
    // UTF-8 needs at most three bytes for each UTF-16 unit, and one more is kept for the closing
    // zero: a length of 7 gives 22 bytes, 21 of them for text. The string is then cut at the first
    // zero.
    std::string out(size_t(text.Length()) * 3 + 1, '\0');
    text.UTF8(long(out.size()) - 1, out.data());
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

} // namespace

void CPreferences::Flush() {
    CFPreferencesAppSynchronize(sApplicationID.StringRef());
}

void CPreferences::SaveNamedBoolean(bool value, TCFString key) {
    CFPreferencesSetAppValue(key.StringRef(), value ? kCFBooleanTrue : kCFBooleanFalse, sApplicationID.StringRef());
}

bool CPreferences::RestoreNamedBoolean(bool& value, TCFString key) {
    TCFObject stored = CopyValueOfType(sApplicationID, key, CFBooleanGetTypeID());
    if (!stored)
        return false;
    value = CFBooleanGetValue(static_cast<CFBooleanRef>(stored.Get()));
    return true;
}

void CPreferences::SaveNamedSInt32(long value, TCFString key) {
    // Only 32 bits are kept; larger values need SaveNamedInt64.
    SInt32 number = SInt32(value);
    SaveNumber(sApplicationID, key, kCFNumberSInt32Type, &number);
}

bool CPreferences::RestoreNamedSInt32(long& value, TCFString key) {
    TCFObject stored = CopyValueOfType(sApplicationID, key, CFNumberGetTypeID());
    // Read into a local first: a stored 5000000000 does not fit 32 bits, so CFNumberGetValue fails
    // and the caller's value stays as it was.
    SInt32 number = 0;
    if (!stored || !CFNumberGetValue(static_cast<CFNumberRef>(stored.Get()), kCFNumberSInt32Type, &number))
        return false;
    value = number;
    return true;
}

void CPreferences::SaveNamedInt64(Int64 value, TCFString key) {
    SInt64 number = value.Value();
    SaveNumber(sApplicationID, key, kCFNumberSInt64Type, &number);
}

bool CPreferences::RestoreNamedInt64(Int64& value, TCFString key) {
    TCFObject stored = TCFObject::MakeAdopter(CFPreferencesCopyAppValue(key.StringRef(), sApplicationID.StringRef()));
    // Unlike the other types, a missing key is filled with the caller's value. The first call
    // therefore answers false and the next one finds the number. The raw copy is used so that a
    // missing key can be told from one of another type, which is not overwritten.
    if (!stored) {
        SaveNamedInt64(value, key);
        return false;
    }
    SInt64 number = 0;
    if (CFGetTypeID(stored.Get()) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(stored.Get()), kCFNumberSInt64Type, &number))
        return false;
    value = Int64(number);
    return true;
}

void CPreferences::SaveNamedUInt32(unsigned long value, TCFString key) {
    // The detour through 64 bits keeps large values positive: 4294967295 stored as a signed 32-bit
    // number would be -1.
    SaveNamedInt64(Int64(UInt32(value)), key);
}

bool CPreferences::RestoreNamedUInt32(unsigned long& value, TCFString key) {
    Int64 wide{UInt32(value)};
    // Inherits the storing of a missing key, so the default written is the caller's value cut to
    // 32 bits.
    bool found = RestoreNamedInt64(wide, key);
    if (found)
        value = wide.Lo32();
    return found;
}

void CPreferences::SaveNamedString(TCFString value, TCFString key) {
    CFPreferencesSetAppValue(key.StringRef(), value.StringRef(), sApplicationID.StringRef());
}

bool CPreferences::RestoreNamedString(TCFString& value, TCFString key) {
    TCFObject stored = CopyValueOfType(sApplicationID, key, CFStringGetTypeID());
    if (!stored)
        return false;
    value = TCFString(static_cast<CFStringRef>(stored.Get()));
    return true;
}

TCFString CPreferences::PointToCFString(Point point) {
    // Vertical first: v 40 and h 100 give "40 100". CFStringToPoint depends on this order and on
    // the single space.
    return TCFString::CFPrintf(TCFString("%d %d"), int(point.v), int(point.h));
}

bool CPreferences::CFStringToPoint(TCFString text, Point& point) {
    std::string utf8 = UTF8Text(text);
    size_t space = utf8.find(' ');
    // Exactly one space is required, so "40", "40 100 7" and "40 100 " with its trailing space are
    // refused before point is touched.
    if (utf8.empty() || space == std::string::npos || utf8.find(' ', space + 1) != std::string::npos)
        return false;
    // atoi turns a part without digits into 0, so "x 5" is accepted as v 0, h 5.
    point.v = short(std::atoi(utf8.substr(0, space).c_str()));
    point.h = short(std::atoi(utf8.substr(space + 1).c_str()));
    return true;
}

void CPreferences::SaveNamedPoint(Point value, TCFString key) {
    SaveNamedString(PointToCFString(value), key);
}

bool CPreferences::RestoreNamedPoint(Point& value, TCFString key) {
    TCFString text;
    // The text is parsed only if one was found, and value is assigned only if it parses.
    return RestoreNamedString(text, key) && CFStringToPoint(text, value);
}

void CPreferences::SaveWindowPosition(CWindow& window, TCFString key) {
    LongRect interior{};
    window.GetInterior(&interior);
    Rect global{};
    // What is saved is the top left corner of the interior in global coordinates, not that of the
    // window's frame.
    window.FrameToGlobalR(&interior, &global);
    SaveNamedPoint(Point{global.top, global.left}, key);
}

void CPreferences::RestoreWindowPosition(CWindow& window, TCFString key) {
    Point position{};
    // Move takes the horizontal value first, the reverse of the order in Point and in the stored
    // text.
    if (RestoreNamedPoint(position, key))
        window.Move(position.h, position.v);
}

void CPreferences::SaveWindowSize(CWindow& window, TCFString key) {
    LongRect interior{};
    window.GetInterior(&interior);
    // A size borrows the point format with the height as v and the width as h: an interior 500
    // wide and 300 high is stored as "300 500" and comes back as ChangeSize(500, 300).
    SaveNamedPoint(Point{short(interior.bottom - interior.top), short(interior.right - interior.left)}, key);
}

void CPreferences::RestoreWindowSize(CWindow& window, TCFString key) {
    Point size{};
    if (RestoreNamedPoint(size, key))
        window.ChangeSize(size.h, size.v);
}

void CPreferences::SaveWindowVisible(CWindow& window, TCFString key) {
    SaveNamedBoolean(window.IsVisible(), key);
}

void CPreferences::RestoreWindowVisible(CWindow& window, TCFString key, bool defaultVisible) {
    bool visible = defaultVisible;
    // The result can be ignored, because visible keeps the default when nothing usable is stored.
    RestoreNamedBoolean(visible, key);
    // A false value does nothing: a window that is already showing is not hidden.
    if (visible)
        window.Show();
}
