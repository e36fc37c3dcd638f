// The Keychain's generic passwords, kept in the desktop's Secret Service
// (org.freedesktop.secrets) through libsecret, in its default collection.
// An item is named by its service and account; its password is opaque bytes.
//
// Where no Secret Service answers (no session bus, no daemon, a collection
// that stays locked), every call fails with errSecNotAvailable. Passwords
// are never written anywhere but to the service.
#pragma once

#include "base/MacTypes.h"

using SecKeychainRef = struct OpaqueSecKeychainRef*;
// A found item, released with SecKeychainItemRelease.
using SecKeychainItemRef = struct OpaqueSecKeychainItemRef*;

// An item's attributes that can be set here: its label (what a keyring
// manager lists it as; "service (account)" until set) and its description
// (what kind of password it is).
enum : UInt32 {
    kSecLabelItemAttr = 'labl',
    kSecDescriptionItemAttr = 'desc',
};
struct SecKeychainAttribute {
    UInt32 tag;
    UInt32 length;
    void* data; // UTF-8
};
struct SecKeychainAttributeListTag {
    UInt32 count;
    SecKeychainAttribute* attr;
};
using SecKeychainAttributeList = SecKeychainAttributeListTag;

inline constexpr OSStatus errSecNotAvailable = -25291;
inline constexpr OSStatus errSecDuplicateItem = -25299;
inline constexpr OSStatus errSecItemNotFound = -25300;

using SecKeychainStatus = UInt32;
enum : SecKeychainStatus {
    kSecUnlockStateStatus = 1,
    kSecReadPermStatus = 2,
    kSecWritePermStatus = 4,
};

// keychain: null, the default keychain. noErr with all three states when a
// Secret Service answers and its collections can be read;
// errSecNotAvailable otherwise. Passwords can then only be kept in memory.
OSStatus SecKeychainGetStatus(SecKeychainRef keychain, SecKeychainStatus* keychainStatus);

// keychainOrArray: null, the default keychain. A null serviceName finds the
// account's item of any service. passwordLength and
// passwordData may be null; the data, when asked for, is freed with
// SecKeychainItemFreeContent. itemRef may be null.
OSStatus SecKeychainFindGenericPassword(const void* keychainOrArray, UInt32 serviceNameLength, const char* serviceName,
                                        UInt32 accountNameLength, const char* accountName, UInt32* passwordLength,
                                        void** passwordData, SecKeychainItemRef* itemRef);
// errSecDuplicateItem when the service and account have an item already.
OSStatus SecKeychainAddGenericPassword(SecKeychainRef keychain, UInt32 serviceNameLength, const char* serviceName,
                                       UInt32 accountNameLength, const char* accountName, UInt32 passwordLength,
                                       const void* passwordData, SecKeychainItemRef* itemRef);
// Sets the listed attributes (label and description only: paramErr for
// others) and, when data is given, replaces the item's password.
OSStatus SecKeychainItemModifyAttributesAndData(SecKeychainItemRef itemRef, const SecKeychainAttributeList* attrList,
                                                UInt32 length, const void* data);
OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef);
// Clears the password bytes before freeing them.
OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* attrList, void* data);
// In place of CFRelease: items here are not CoreFoundation objects.
void SecKeychainItemRelease(SecKeychainItemRef itemRef);
