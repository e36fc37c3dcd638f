// The network recording password: an item of the desktop's secret store,
// never a named value. Earlier versions kept it as the named value
// "sizzlevoire password"; that value moves into the store the first time the
// password is asked for, and is dropped only once the store holds it.
#include "src/app/CKavorPrefs.h"
#include "src/network/server/CSizzlevoireHub.h"

#include "corefoundation/CFPreferences.h"
#include "security/Keychain.h"
#include "src/foundation/core/Fail.h"

#include <cstring>
#include <string>

namespace {

constexpr char kPasswordService[] = "KavorAnywhere";
constexpr char kPasswordAccount[] = "recording password";
constexpr char kLegacyPasswordKey[] = "sizzlevoire password";

std::string UTF8(const TCFString& text) {
    std::string out(size_t(text.Length()) * 3 + 1, '\0');
    text.UTF8(long(out.size()) - 1, out.data());
    out.resize(std::strlen(out.c_str()));
    return out;
}

OSStatus FindPassword(TCFString* password, SecKeychainItemRef* item) {
    UInt32 length = 0;
    void* data = nullptr;
    OSStatus status = SecKeychainFindGenericPassword(
        nullptr, UInt32(std::strlen(kPasswordService)), kPasswordService, UInt32(std::strlen(kPasswordAccount)),
        kPasswordAccount, password ? &length : nullptr, password ? &data : nullptr, item);
    if (status == noErr && password) {
        *password = TCFString(static_cast<const char*>(data), kCFStringEncodingUTF8);
        SecKeychainItemFreeContent(nullptr, data);
    }
    return status;
}

OSStatus AddPassword(const std::string& password) {
    return SecKeychainAddGenericPassword(nullptr, UInt32(std::strlen(kPasswordService)), kPasswordService,
                                         UInt32(std::strlen(kPasswordAccount)), kPasswordAccount,
                                         UInt32(password.size()), password.data(), nullptr);
}

} // namespace

TCFString CKavorPrefs::GetSizzlevoirePassword() {
    TCFString password;
    OSStatus status = FindPassword(&password, nullptr);
    if (status != errSecItemNotFound)
        return status == noErr ? password : TCFString();
    TCFString legacy;
    if (!RestoreNamedString(legacy, TCFString(kLegacyPasswordKey)))
        return TCFString();
    if (AddPassword(UTF8(legacy)) == noErr)
        CFPreferencesSetAppValue(TCFString(kLegacyPasswordKey).StringRef(), nullptr, sApplicationID.StringRef());
    return legacy;
}

// The running service takes the new password once the store holds it.
void CKavorPrefs::SetSizzlevoirePassword(TCFString password) {
    std::string text = UTF8(password);
    SecKeychainItemRef item = nullptr;
    OSStatus status = FindPassword(nullptr, &item);
    if (status == noErr) {
        status = SecKeychainItemModifyAttributesAndData(item, nullptr, UInt32(text.size()), text.data());
        SecKeychainItemRelease(item);
    } else if (status == errSecItemNotFound) {
        status = AddPassword(text);
    }
    FailOSErr(status);
    CSizzlevoireHub::Get().SetPasswordPref(password);
}
