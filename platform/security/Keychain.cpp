#include "security/Keychain.h"

#include "base/MacErrors.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

struct OpaqueSecKeychainItemRef {
    std::string service;
    std::string account;
};

namespace {

// Items other programs made for the same service and account count as ours,
// so the schema's name is not matched.
const SecretSchema kGenericPasswordSchema = [] {
    SecretSchema schema{};
    schema.name = "com.kavor.Kavor.GenericPassword";
    schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}();

// Password bytes handed out carry their length in front, so that they can
// be cleared when freed.
struct ContentHeader {
    size_t length;
};

std::string Name(UInt32 length, const char* name) {
    return name ? std::string(name, length) : std::string();
}

// The item's secret: null with errSecItemNotFound when there is none, or
// errSecNotAvailable when the service did not answer.
SecretValue* Lookup(const OpaqueSecKeychainItemRef& item, OSStatus& status) {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(&kGenericPasswordSchema, nullptr, &error, "service",
                                                            item.service.c_str(), "account", item.account.c_str(),
                                                            nullptr);
    status = error ? errSecNotAvailable : value ? noErr : errSecItemNotFound;
    if (error)
        g_error_free(error);
    return value;
}

OSStatus Store(const OpaqueSecKeychainItemRef& item, UInt32 length, const void* data) {
    SecretValue* value = secret_value_new(static_cast<const gchar*>(data), gssize(length), "text/plain");
    std::string label = item.service + " (" + item.account + ")";
    GError* error = nullptr;
    gboolean stored = secret_password_store_binary_sync(&kGenericPasswordSchema, SECRET_COLLECTION_DEFAULT,
                                                        label.c_str(), value, nullptr, &error, "service",
                                                        item.service.c_str(), "account", item.account.c_str(),
                                                        nullptr);
    secret_value_unref(value);
    if (error)
        g_error_free(error);
    return stored ? noErr : errSecNotAvailable;
}

void* CopyContent(SecretValue* value, UInt32* length) {
    gsize size = 0;
    const gchar* bytes = secret_value_get(value, &size);
    auto* header = static_cast<ContentHeader*>(std::malloc(sizeof(ContentHeader) + size + 1));
    if (header == nullptr)
        return nullptr;
    header->length = size;
    char* content = reinterpret_cast<char*>(header + 1);
    std::memcpy(content, bytes, size);
    content[size] = '\0';
    *length = UInt32(size);
    return content;
}

} // namespace

OSStatus SecKeychainFindGenericPassword(const void* /*keychainOrArray*/, UInt32 serviceNameLength,
                                        const char* serviceName, UInt32 accountNameLength, const char* accountName,
                                        UInt32* passwordLength, void** passwordData, SecKeychainItemRef* itemRef) {
    OpaqueSecKeychainItemRef item{Name(serviceNameLength, serviceName), Name(accountNameLength, accountName)};
    OSStatus status = noErr;
    SecretValue* value = Lookup(item, status);
    if (value == nullptr)
        return status;
    if (passwordData) {
        UInt32 length = 0;
        *passwordData = CopyContent(value, &length);
        if (passwordLength)
            *passwordLength = length;
        if (*passwordData == nullptr)
            status = memFullErr;
    }
    secret_value_unref(value);
    if (status == noErr && itemRef)
        *itemRef = new OpaqueSecKeychainItemRef(std::move(item));
    return status;
}

OSStatus SecKeychainAddGenericPassword(SecKeychainRef /*keychain*/, UInt32 serviceNameLength,
                                       const char* serviceName, UInt32 accountNameLength, const char* accountName,
                                       UInt32 passwordLength, const void* passwordData, SecKeychainItemRef* itemRef) {
    OpaqueSecKeychainItemRef item{Name(serviceNameLength, serviceName), Name(accountNameLength, accountName)};
    OSStatus status = noErr;
    if (SecretValue* existing = Lookup(item, status)) {
        secret_value_unref(existing);
        return errSecDuplicateItem;
    }
    if (status != errSecItemNotFound)
        return status;
    status = Store(item, passwordLength, passwordData);
    if (status == noErr && itemRef)
        *itemRef = new OpaqueSecKeychainItemRef(std::move(item));
    return status;
}

OSStatus SecKeychainItemModifyAttributesAndData(SecKeychainItemRef itemRef, const SecKeychainAttributeList* attrList,
                                                UInt32 length, const void* data) {
    if (itemRef == nullptr || attrList != nullptr)
        return paramErr;
    return data ? Store(*itemRef, length, data) : noErr;
}

OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef) {
    if (itemRef == nullptr)
        return paramErr;
    GError* error = nullptr;
    gboolean removed = secret_password_clear_sync(&kGenericPasswordSchema, nullptr, &error, "service",
                                                  itemRef->service.c_str(), "account", itemRef->account.c_str(),
                                                  nullptr);
    OSStatus status = error ? errSecNotAvailable : removed ? noErr : errSecItemNotFound;
    if (error)
        g_error_free(error);
    return status;
}

OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* /*attrList*/, void* data) {
    if (data == nullptr)
        return noErr;
    ContentHeader* header = static_cast<ContentHeader*>(data) - 1;
    volatile char* bytes = static_cast<char*>(data);
    for (size_t i = 0; i < header->length; ++i)
        bytes[i] = 0;
    std::free(header);
    return noErr;
}

void SecKeychainItemRelease(SecKeychainItemRef itemRef) {
    delete itemRef;
}
