/*
 * Turns Keychain-style calls into blocking libsecret requests and their outcomes into OSStatus
 * codes. Each call describes its item in a reference struct, from which an attribute table is
 * built to look up, store or clear the secret. A reference carries names, label and description
 * but no password, so the password is fetched from the service when it is needed. References and
 * password buffers handed out belong to the caller, who gives them back through the release and
 * free calls at the end.
 */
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
    // Kept apart from an empty service, which is matched as an empty string; this flag drops the
    // service from the match altogether.
    bool anyService = false;
    // Empty: "service (account)", and no description attribute.
    std::string label;
    std::string description;
};

namespace {

// Items other programs made for the same service and account count as ours,
// so the schema's name is not matched.
const SecretSchema kGenericPasswordSchema = [] {
    // Zeroed first: libsecret reads the attribute list up to the first entry with a null name, so
    // the entries left unset end it.
    SecretSchema schema{};
    schema.name = "com.kavor.Kavor.GenericPassword";
    schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[2] = {"description", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}();

// Password bytes handed out carry their length in front, so that they can
// be cleared when freed.
struct ContentHeader {
    // Counts the password alone, without the terminating null that CopyContent adds.
    size_t length;
};

// The length decides where the name ends, so it needs no terminator. Null gives an empty name; a
// caller for whom null means something else must test the pointer itself.
std::string Name(UInt32 length, const char* name) {
    return name ? std::string(name, length) : std::string();
}

// The attributes that name the item (its service left out when any will
// do), and its description when it has one; freed with g_hash_table_unref.
GHashTable* Attributes(const OpaqueSecKeychainItemRef& item, bool withDescription) {
    // Made without free functions, so the table only borrows its strings: the item must outlive it
    // and stay unchanged while it is in use.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    if (!item.anyService)
        g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(item.service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(item.account.c_str()));
    if (withDescription && !item.description.empty())
        g_hash_table_insert(attributes, const_cast<char*>("description"),
                            const_cast<char*>(item.description.c_str()));
    return attributes;
}

// The item's secret: null with errSecItemNotFound when there is none, or
// errSecNotAvailable when the service did not answer.
SecretValue* Lookup(const OpaqueSecKeychainItemRef& item, OSStatus& status) {
    GError* error = nullptr;
    // The description is left out, so an item is found whatever description it was stored with.
    GHashTable* attributes = Attributes(item, false);
    SecretValue* value = secret_password_lookupv_binary_sync(&kGenericPasswordSchema, attributes, nullptr, &error);
    g_hash_table_unref(attributes);
    // A null value alone is ambiguous, as libsecret returns it both for no match and for a
    // failure; the error has to be tested first.
    status = error ? errSecNotAvailable : value ? noErr : errSecItemNotFound;
    if (error)
        g_error_free(error);
    return value;
}

// Replaces the secret of an item with the same attributes, or creates one. The value stays the
// caller's to unref.
OSStatus Store(const OpaqueSecKeychainItemRef& item, SecretValue* value) {
    // Service "Mail" with account "ann" and no label is listed as "Mail (ann)".
    std::string label = item.label.empty() ? item.service + " (" + item.account + ")" : item.label;
    GError* error = nullptr;
    GHashTable* attributes = Attributes(item, true);
    gboolean stored = secret_password_storev_binary_sync(&kGenericPasswordSchema, attributes, SECRET_COLLECTION_DEFAULT,
                                                         label.c_str(), value, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error)
        g_error_free(error);
    return stored ? noErr : errSecNotAvailable;
}

OSStatus Store(const OpaqueSecKeychainItemRef& item, UInt32 length, const void* data) {
    // The secret value takes its own copy of the bytes, so data need only last for this call. The
    // explicit length lets a password contain null bytes.
    SecretValue* value = secret_value_new(static_cast<const gchar*>(data), gssize(length), "text/plain");
    OSStatus status = Store(item, value);
    secret_value_unref(value);
    return status;
}

// The item stored again under its current label and description: the
// Secret Service replaces an item only when every attribute matches, so the
// one under the former description goes first.
OSStatus Restore(const OpaqueSecKeychainItemRef& item, const std::string& formerDescription, SecretValue* value) {
    OpaqueSecKeychainItemRef former = item;
    former.description = formerDescription;
    GHashTable* attributes = Attributes(former, true);
    GError* error = nullptr;
    // The result is not looked at: false without an error means that nothing matched, and the item
    // is then simply stored. With an empty former description the match is on service and account
    // alone.
    secret_password_clearv_sync(&kGenericPasswordSchema, attributes, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        g_error_free(error);
        // Stops before storing, as the old item may still be there and a second one would join it.
        return errSecNotAvailable;
    }
    return Store(item, value);
}

// Lays out header, password and a terminating null in one block and returns the address just past
// the header. With an 8-byte header, a 5-byte password takes 14 bytes and reports a length of 5.
// Null when memory runs out, with length left untouched.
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

OSStatus SecKeychainGetStatus(SecKeychainRef /*keychain*/, SecKeychainStatus* keychainStatus) {
    GError* error = nullptr;
    // Loading the collections makes this a real exchange with the service and not just the making
    // of a proxy object.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    if (error)
        g_error_free(error);
    if (service == nullptr)
        return errSecNotAvailable;
    g_object_unref(service);
    if (keychainStatus)
        *keychainStatus = kSecUnlockStateStatus | kSecReadPermStatus | kSecWritePermStatus;
    return noErr;
}

OSStatus SecKeychainFindGenericPassword(const void* /*keychainOrArray*/, UInt32 serviceNameLength,
                                        const char* serviceName, UInt32 accountNameLength, const char* accountName,
                                        UInt32* passwordLength, void** passwordData, SecKeychainItemRef* itemRef) {
    OpaqueSecKeychainItemRef item;
    item.service = Name(serviceNameLength, serviceName);
    item.account = Name(accountNameLength, accountName);
    // Taken from the pointer, since Name has already turned null into an empty string.
    item.anyService = serviceName == nullptr;
    OSStatus status = noErr;
    SecretValue* value = Lookup(item, status);
    if (value == nullptr)
        return status;
    if (passwordData) {
        UInt32 length = 0;
        *passwordData = CopyContent(value, &length);
        if (passwordLength)
            *passwordLength = length;
        // Reported through status instead of an early return, so that the secret value below is
        // still released.
        if (*passwordData == nullptr)
            status = memFullErr;
    }
    secret_value_unref(value);
    // Written only on success; on any failure the caller's itemRef keeps what it held and there is
    // nothing to release.
    if (status == noErr && itemRef)
        *itemRef = new OpaqueSecKeychainItemRef(std::move(item));
    return status;
}

OSStatus SecKeychainAddGenericPassword(SecKeychainRef /*keychain*/, UInt32 serviceNameLength,
                                       const char* serviceName, UInt32 accountNameLength, const char* accountName,
                                       UInt32 passwordLength, const void* passwordData, SecKeychainItemRef* itemRef) {
    OpaqueSecKeychainItemRef item;
    item.service = Name(serviceNameLength, serviceName);
    item.account = Name(accountNameLength, accountName);
    OSStatus status = noErr;
    // Storing would silently overwrite a matching item, so an existing one has to be ruled out
    // first.
    if (SecretValue* existing = Lookup(item, status)) {
        secret_value_unref(existing);
        return errSecDuplicateItem;
    }
    // Any other status means the lookup itself failed, which does not show that the item is
    // absent.
    if (status != errSecItemNotFound)
        return status;
    status = Store(item, passwordLength, passwordData);
    if (status == noErr && itemRef)
        *itemRef = new OpaqueSecKeychainItemRef(std::move(item));
    return status;
}

OSStatus SecKeychainItemModifyAttributesAndData(SecKeychainItemRef itemRef, const SecKeychainAttributeList* attrList,
                                                UInt32 length, const void* data) {
    // A reference found without a service does not know which service its item belongs to, so
    // nothing can be stored under it.
    if (itemRef == nullptr || (itemRef->anyService && (attrList || data)))
        return paramErr;
    // Without attributes the description stays the same, so a plain store is enough and nothing is
    // cleared first.
    if (attrList == nullptr)
        return data ? Store(*itemRef, length, data) : noErr;
    // Changes go to a copy, so an unknown tag or a failed request leaves the caller's reference as
    // it was.
    OpaqueSecKeychainItemRef changed = *itemRef;
    for (UInt32 i = 0; i < attrList->count; ++i) {
        const SecKeychainAttribute& attribute = attrList->attr[i];
        std::string text(static_cast<const char*>(attribute.data), attribute.length);
        if (attribute.tag == kSecLabelItemAttr)
            changed.label = text;
        else if (attribute.tag == kSecDescriptionItemAttr)
            changed.description = text;
        else
            return paramErr;
    }
    OSStatus status = noErr;
    // Without new data the present password is read now, because Restore clears the old item
    // before it stores the new one.
    SecretValue* value = data ? secret_value_new(static_cast<const gchar*>(data), gssize(length), "text/plain")
                              : Lookup(*itemRef, status);
    if (value == nullptr)
        return status;
    // The reference still holds the former description here, which Restore needs to find the old
    // item.
    status = Restore(changed, itemRef->description, value);
    secret_value_unref(value);
    if (status == noErr)
        *itemRef = changed;
    return status;
}

// Removes the stored item, matched by service and account without its description. The reference
// itself stays allocated and still has to be released.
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
    // Steps back to the header that CopyContent put in front, so data must be a pointer that came
    // from there.
    ContentHeader* header = static_cast<ContentHeader*>(data) - 1;
    // Volatile keeps the compiler from dropping these writes as useless just before the free.
    volatile char* bytes = static_cast<char*>(data);
    for (size_t i = 0; i < header->length; ++i)
        bytes[i] = 0;
    std::free(header);
    return noErr;
}

void SecKeychainItemRelease(SecKeychainItemRef itemRef) {
    delete itemRef;
}
