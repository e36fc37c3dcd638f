/*
 * Drives udisks2 over a private system bus connection to turn an open image file into a loop
 * device, mount its volume and take both away again. Connect hands out an object only after the
 * daemon has answered, and that object owns the connection until it is destroyed. Its requests go
 * through Call, which passes the descriptor, blocks until the answer comes and turns errors into a
 * status and a text. Mount relies on the paramErr that Call gives for a missing interface to know
 * when to try again.
 */
#include "diskarbitration/DAUDisks2Images.h"

#include "base/MacErrors.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <cctype>
#include <cstdio>

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
constexpr int kCallTimeoutMs = 60000;
// The block device's file-system interface appears once udev has probed the
// new device: a few tries, a tenth of a second apart.
constexpr int kMountTries = 30;
constexpr gulong kMountRetryMicroseconds = 100000;

// Object path of a device: "/dev/loop0" ends in "loop0", while "/dev/dm-0" ends in "dm_2d0", since
// the "-" is byte 2d.
std::string BlockPath(const std::string& device) {
    std::string name = device.substr(device.rfind('/') + 1), out;
    // Unsigned, as isalnum must not get a negative value and %02x would print a sign-extended byte
    // with more than two digits.
    for (unsigned char c : name) {
        if (std::isalnum(c)) {
            out.push_back(char(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02x", c);
            out += hex;
        }
    }
    return "/org/freedesktop/UDisks2/block_devices/" + out;
}

// An offset or size of 0 is left out of the map, so the daemon's default applies. The result is a
// floating reference that the enclosing g_variant_new takes over.
GVariant* Options(bool readOnly, UInt64 offset, UInt64 size) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    if (readOnly) g_variant_builder_add(&builder, "{sv}", "read-only", g_variant_new_boolean(TRUE));
    if (offset) g_variant_builder_add(&builder, "{sv}", "offset", g_variant_new_uint64(offset));
    if (size) g_variant_builder_add(&builder, "{sv}", "size", g_variant_new_uint64(size));
    return g_variant_builder_end(&builder);
}

GVariant* EmptyOptions() {
    return Options(false, 0, 0);
}

// The prefix also covers the longer names NotAuthorizedCanObtain and NotAuthorizedDismissed. An
// error raised locally, such as a timeout, has no remote name and is no refusal.
bool IsRefusal(const GError* error) {
    gchar* remote = g_dbus_error_get_remote_error(error);
    bool refused = remote && g_str_has_prefix(remote, "org.freedesktop.UDisks2.Error.NotAuthorized");
    g_free(remote);
    return refused;
}

bool IsMissingInterface(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT);
}

} // namespace

std::unique_ptr<DAUDisks2Images> DAUDisks2Images::Connect() {
    // A connection of its own: the shared one stays closed for good once the
    // system bus restarts while anyone holds it.
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    GDBusConnection* bus =
        address ? g_dbus_connection_new_for_address_sync(
                      address,
                      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                      nullptr, nullptr, &error)
                : nullptr;
    g_free(address);
    if (!bus) {
        if (error) g_error_free(error);
        return nullptr;
    }
    // Reading the Version property shows that the daemon answers; its value is not used.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kService, "/org/freedesktop/UDisks2/Manager", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.UDisks2.Manager", "Version"), nullptr, G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr, &error);
    if (!reply) {
        if (error) g_error_free(error);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        return nullptr;
    }
    g_variant_unref(reply);
    // The object takes over the connection's reference; its destructor closes and releases it.
    return std::unique_ptr<DAUDisks2Images>(new DAUDisks2Images(bus));
}

DAUDisks2Images::~DAUDisks2Images() {
    g_dbus_connection_close_sync(fBus, nullptr, nullptr);
    g_object_unref(fBus);
}

OSStatus DAUDisks2Images::Call(const std::string& path, const char* interface, const char* method,
                               void* arguments, int fd, void** reply, std::string& errorText) {
    GUnixFDList* fds = nullptr;
    if (fd >= 0) {
        fds = g_unix_fd_list_new();
        // The list holds a duplicate, so the caller's descriptor stays open and stays the caller's
        // to close.
        if (g_unix_fd_list_append(fds, fd, nullptr) < 0) {
            g_object_unref(fds);
            errorText = "cannot pass the image to udisks2";
            return ioErr;
        }
    }
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_with_unix_fd_list_sync(
        fBus, kService, path.c_str(), interface, method, static_cast<GVariant*>(arguments), nullptr,
        G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION, kCallTimeoutMs, fds, nullptr, nullptr, &error);
    if (fds) g_object_unref(fds);
    if (!answer) {
        // A missing interface gets its own status, paramErr, so that Mount can tell a device not
        // yet probed from a real failure.
        OSStatus status = error && IsRefusal(error)            ? kAuthorizationRefused
                          : error && IsMissingInterface(error) ? paramErr
                                                               : ioErr;
        errorText = std::string("udisks2 refused ") + method + ": " + (error ? error->message : "no answer");
        if (error) g_error_free(error);
        return status;
    }
    // A caller that asks for the reply must unreference it.
    if (reply)
        *reply = answer;
    else
        g_variant_unref(answer);
    return noErr;
}

OSStatus DAUDisks2Images::Attach(int file, UInt64 offset, UInt64 size, std::string& device,
                                 std::string& errorText, bool readOnly) {
    void* reply = nullptr;
    // The 0 is an index into the descriptor list, where Call puts the file as the sole entry, not
    // a descriptor number.
    OSStatus status =
        Call("/org/freedesktop/UDisks2/Manager", "org.freedesktop.UDisks2.Manager", "LoopSetup",
             g_variant_new("(h@a{sv})", 0, Options(readOnly, offset, size)), file, &reply, errorText);
    if (status != noErr) return status;
    const char* path = nullptr;
    // "&o" borrows the string from the reply, so it is copied before the reply is released. A path
    // ending in "/loop0" makes the device "/dev/loop0".
    g_variant_get(static_cast<GVariant*>(reply), "(&o)", &path);
    std::string object = path ? path : "";
    g_variant_unref(static_cast<GVariant*>(reply));
    device = "/dev/" + object.substr(object.rfind('/') + 1);
    return noErr;
}

OSStatus DAUDisks2Images::Mount(const std::string& device, std::string& mountPoint, std::string& errorText) {
    for (int attempt = 0;; ++attempt) {
        void* reply = nullptr;
        OSStatus status = Call(BlockPath(device), "org.freedesktop.UDisks2.Filesystem", "Mount",
                               g_variant_new("(@a{sv})", EmptyOptions()), -1, &reply, errorText);
        // Thirty tries with 29 pauses between them wait about 2.9 seconds in all, besides the time
        // of the calls. Other failures end the loop at once.
        if (status == paramErr && attempt + 1 < kMountTries) {
            g_usleep(kMountRetryMicroseconds);
            continue;
        }
        if (status == paramErr) errorText = "no volume that this system knows was found on " + device;
        if (status != noErr) return status == paramErr ? ioErr : status;
        const char* point = nullptr;
        g_variant_get(static_cast<GVariant*>(reply), "(&s)", &point);
        mountPoint = point ? point : "";
        g_variant_unref(static_cast<GVariant*>(reply));
        return noErr;
    }
}

OSStatus DAUDisks2Images::Unmount(const std::string& device, std::string& errorText) {
    OSStatus status = Call(BlockPath(device), "org.freedesktop.UDisks2.Filesystem", "Unmount",
                           g_variant_new("(@a{sv})", EmptyOptions()), -1, nullptr, errorText);
    // Any ioErr is reported as a busy volume; a refusal or a missing interface keeps its own
    // status.
    return status == ioErr ? fBsyErr : status;
}

OSStatus DAUDisks2Images::Delete(const std::string& device, std::string& errorText) {
    return Call(BlockPath(device), "org.freedesktop.UDisks2.Loop", "Delete",
                g_variant_new("(@a{sv})", EmptyOptions()), -1, nullptr, errorText);
}

OSStatus DAUDisks2Images::AttachAndMount(int file, UInt64 offset, UInt64 size, std::string& device,
                                         std::string& mountPoint, std::string& errorText, bool readOnly) {
    OSStatus status = Attach(file, offset, size, device, errorText, readOnly);
    if (status != noErr) return status;
    status = Mount(device, mountPoint, errorText);
    if (status != noErr) {
        // Delete's own error goes to a separate string so that errorText keeps the reason the
        // mount failed.
        std::string ignored;
        Delete(device, ignored);
    }
    return status;
}

OSStatus DAUDisks2Images::Eject(const std::string& device, bool mounted, std::string& errorText) {
    if (mounted)
        if (OSStatus status = Unmount(device, errorText); status != noErr) return status;
    return Delete(device, errorText);
}
