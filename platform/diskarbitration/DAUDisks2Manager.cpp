// The desktop's volume manager, udisks2, over the system bus: it mounts where
// the user may, in the user's own media folder, and asks for authorisation
// itself where needed.
#include "base/MacErrors.h"
#include "diskarbitration/DASystemDisks.h"
#include "diskarbitration/DAVolumeManager.h"
#include "diskarbitration/DiskNames.h"

#include <gio/gio.h>

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
constexpr int kCallTimeoutMs = 30000;

// Object path element for a device name: letters and digits stand, every
// other byte becomes "_" and two hex digits.
std::string PathElement(const std::string& name) {
    std::string out;
    // "sda1" stays as it is, while "dm-0" becomes "dm_2d0".
    for (unsigned char c : name) {
        if (std::isalnum(c)) {
            out.push_back(char(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string BlockPath(const std::string& disk) {
    return "/org/freedesktop/UDisks2/block_devices/" + PathElement(disk);
}

// A map of no options ("a{sv}").
GVariant* NoOptions() {
    // The element type is spelled out because an array with no children gives nothing to infer it
    // from. The result is floating, and the D-Bus call takes it over.
    return g_variant_new("(@a{sv})", g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
}

bool Has(GVariant* interfaces, const char* name) {
    GVariant* found = g_variant_lookup_value(interfaces, name, G_VARIANT_TYPE("a{sv}"));
    if (found) g_variant_unref(found);
    return found != nullptr;
}

// A block device udisks2 added with neither a file system nor a partition
// table on it, holding a medium, is a disk the system cannot mount.
void InterfacesAdded(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                     gpointer) {
    // g_variant_get needs the format to match the type, so a signal of another shape is dropped
    // first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oa{sa{sv}})"))) return;
    GVariant* interfaces = nullptr;
    const char* path = nullptr;
    g_variant_get(parameters, "(&o@a{sa{sv}})", &path, &interfaces);
    GVariant* block = g_variant_lookup_value(interfaces, "org.freedesktop.UDisks2.Block", G_VARIANT_TYPE("a{sv}"));
    if (block && !Has(interfaces, "org.freedesktop.UDisks2.Filesystem") &&
        !Has(interfaces, "org.freedesktop.UDisks2.PartitionTable")) {
        const char* device = nullptr;
        // A property that is missing leaves its default here: without a Size the disk is taken to
        // hold no medium, without ReadOnly to be writable.
        guint64 size = 0;
        gboolean readOnly = FALSE, system = FALSE, ignore = FALSE;
        // "^&ay" gives a pointer into the variant's bytes, so the name has to be made before block
        // is released.
        g_variant_lookup(block, "Device", "^&ay", &device);
        g_variant_lookup(block, "Size", "t", &size);
        g_variant_lookup(block, "ReadOnly", "b", &readOnly);
        g_variant_lookup(block, "HintSystem", "b", &system);
        g_variant_lookup(block, "HintIgnore", "b", &ignore);
        std::string name = device ? DiskShortName(device) : std::string();
        // A size of 0 means no medium. A stick with a size and with ReadOnly, HintSystem and
        // HintIgnore all false is announced as writable and removable.
        if (!name.empty() && size > 0 && !ignore) DAPostUnrecognizedDisk(name, !readOnly, !system);
    }
    if (block) g_variant_unref(block);
    g_variant_unref(interfaces);
}

// Mounts, unmounts and ejects through udisks2, while names, partitions and mount points come from
// sysfs and mountinfo in the base class. It takes over the bus reference it is given and holds one
// signal subscription for its lifetime.
class DAUDisks2Manager : public DASystemDisks {
public:
    // InterfacesAdded runs in the main context that is the thread's default here, so announcements
    // arrive only while that context is iterated.
    explicit DAUDisks2Manager(GDBusConnection* bus) : fBus(bus) {
        // Only the daemon's own announcements count, not another peer's.
        fAdded = g_dbus_connection_signal_subscribe(fBus, kService, "org.freedesktop.DBus.ObjectManager",
                                                    "InterfacesAdded", "/org/freedesktop/UDisks2", nullptr,
                                                    G_DBUS_SIGNAL_FLAGS_NONE, &InterfacesAdded, nullptr, nullptr);
    }
    ~DAUDisks2Manager() override {
        // The subscription ends before the reference is dropped. The connection is the process's
        // shared one, so it is not closed.
        g_dbus_connection_signal_unsubscribe(fBus, fAdded);
        g_object_unref(fBus);
    }

    OSStatus Mount(const std::string& disk, std::string& mountPoint) override {
        GVariant* reply = Call(BlockPath(disk), "org.freedesktop.UDisks2.Filesystem", "Mount", NoOptions());
        if (!reply) return ioErr;
        const char* point = nullptr;
        g_variant_get(reply, "(&s)", &point);
        mountPoint = point ? point : "";
        g_variant_unref(reply);
        // A reply without a mount point counts as a failure, so noErr comes with a path filled in.
        return mountPoint.empty() ? ioErr : noErr;
    }

    OSStatus Unmount(const std::string& disk) override {
        // A disk that is not mounted is already in the wanted state, so the daemon is not asked.
        if (MountPoint(disk).empty()) return noErr;
        GVariant* reply = Call(BlockPath(disk), "org.freedesktop.UDisks2.Filesystem", "Unmount", NoOptions());
        if (!reply) return fBsyErr;
        g_variant_unref(reply);
        return noErr;
    }

    OSStatus Eject(const std::string& whole) override {
        std::string drive = DriveOf(whole);
        // Loop devices and the like have no drive to eject; "/" or a failed lookup ends in success
        // without a request.
        if (drive.empty() || drive == "/") return noErr;
        GVariant* reply = Call(drive, "org.freedesktop.UDisks2.Drive", "Eject", NoOptions());
        if (!reply) return fBsyErr;
        g_variant_unref(reply);
        return noErr;
    }

private:
    // Null is the sole sign of failure, since the error's text is dropped; a reply belongs to the
    // caller. Floating arguments are consumed by the call.
    GVariant* Call(const std::string& path, const char* interface, const char* method, GVariant* arguments) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(fBus, kService, path.c_str(), interface, method, arguments,
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
                                                      &error);
        if (error) g_error_free(error);
        return reply;
    }

    // The drive object of a block device ("/" when it has none).
    std::string DriveOf(const std::string& whole) {
        GVariant* reply = Call(BlockPath(whole), "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.freedesktop.UDisks2.Block", "Drive"));
        if (!reply) return {};
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        std::string drive;
        // Properties.Get wraps the value in a variant, so its type is checked before it is read as
        // a path.
        if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH))
            drive = g_variant_get_string(value, nullptr);
        if (value) g_variant_unref(value);
        g_variant_unref(reply);
        return drive;
    }

    GDBusConnection* fBus;
    guint fAdded = 0;
};

} // namespace

// Null when the system bus cannot be reached or udisks2 does not answer on it.
std::unique_ptr<DAVolumeManager> DAMakeUDisks2Manager() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!bus) {
        if (error) g_error_free(error);
        return nullptr;
    }
    // The property's value is not used; an answer within five seconds shows that the daemon is
    // there.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kService, "/org/freedesktop/UDisks2/Manager", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.UDisks2.Manager", "Version"), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, &error);
    if (!reply) {
        if (error) g_error_free(error);
        g_object_unref(bus);
        return nullptr;
    }
    g_variant_unref(reply);
    return std::make_unique<DAUDisks2Manager>(bus);
}
