/*
 * Stores atoms in a handle and ties the auto-play preference to the desktop's autorun setting. A
 * container is a flat run of child records, and an atom is a child's position counted from 1,
 * found by walking from the start. Reading the preference builds a container with one child of two
 * equal flags, the opposite of the desktop's switch; setting it finds that child and writes the
 * switch back. A container that is handed out belongs to the caller. Other preference types, and
 * desktops without the setting, answer kQTPreferenceNotFoundErr.
 */
#include "quicktime/QuickTimePreferences.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"

#include <gio/gio.h>

#include <cstring>

namespace {

// Each child: type, id and data size (32 bits each, big-endian), then the
// data.
constexpr long kChildHeader = 12;
constexpr OSType kAutoPlayPreference = 'aply';
constexpr const char* kMediaHandlingSchema = "org.gnome.desktop.media-handling";
constexpr const char* kAutorunNeverKey = "autorun-never";

// The offset of the atom-th child, or -1.
long ChildOffset(QTAtomContainer container, QTAtom atom) {
    if (!container || !*container || atom < 1) return -1;
    const long size = GetHandleSize(container);
    long at = 0;
    // Fewer bytes than a header left over end the walk.
    for (QTAtom n = 1; at + kChildHeader <= size; ++n) {
        const long length = long(ReadBE32(reinterpret_cast<const UInt8*>(*container) + at + 8));
        // The length is compared with what remains after the header, so a damaged size ends the
        // search instead of leading past the handle.
        if (length < 0 || length > size - at - kChildHeader) return -1;
        if (n == atom) return at;
        // A child with 2 data bytes takes 14, so one at offset 0 puts the next at 14.
        at += kChildHeader + length;
    }
    return -1;
}

// A desktop that could start a program for an inserted medium runs a
// session bus; without one there is nobody to ask, and asking would only
// try to start a bus.
bool HaveSessionBus() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    // The usual place of the user's bus socket when no address is set in the environment.
    gchar* bus = g_build_filename(runtime, "bus", nullptr);
    const bool there = g_file_test(bus, G_FILE_TEST_EXISTS);
    g_free(bus);
    return there;
}

// The desktop's media-handling settings, or null where they are not
// installed.
GSettings* MediaHandling() {
    if (!HaveSessionBus()) return nullptr;
    // g_settings_new ends the program when a schema is not installed, and so does reading a key it
    // lacks, so both are looked up first. The default source is borrowed and not released.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kMediaHandlingSchema, TRUE);
    if (!schema) return nullptr;
    const bool hasKey = g_settings_schema_has_key(schema, kAutorunNeverKey);
    g_settings_schema_unref(schema);
    // The caller owns the settings object and must unref it.
    return hasKey ? g_settings_new(kMediaHandlingSchema) : nullptr;
}

} // namespace

OSErr QTNewAtomContainer(QTAtomContainer* atomData) {
    if (!atomData) return paramErr;
    *atomData = NewHandle(0);
    return *atomData ? noErr : memFullErr;
}

OSErr QTDisposeAtomContainer(QTAtomContainer atomData) {
    if (!atomData) return paramErr;
    DisposeHandle(atomData);
    return noErr;
}

OSErr QTInsertChild(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, QTAtomID id, short index,
                    long dataSize, const void* data, QTAtom* newAtom) {
    // Children are only added at the top level and at the end, so another parent or a nonzero
    // index is refused. Null data is fine when dataSize is 0.
    if (!container || parentAtom != kParentAtomIsContainer || index != 0 || dataSize < 0 || (dataSize && !data))
        return paramErr;
    // The old size is where the new child starts, so it is read before the handle grows.
    const long at = GetHandleSize(container);
    QTAtom count = 0;
    while (ChildOffset(container, count + 1) >= 0) ++count;
    SetHandleSize(container, at + kChildHeader + dataSize);
    if (MemError() != noErr) return MemError();
    // Growing may move the block, so the handle is dereferenced only now. Pointers from an earlier
    // QTGetAtomDataPtr may be stale afterwards, while atoms stay valid because they are positions.
    auto* bytes = reinterpret_cast<UInt8*>(*container) + at;
    WriteBE32(bytes, atomType);
    WriteBE32(bytes + 4, UInt32(id));
    WriteBE32(bytes + 8, UInt32(dataSize));
    if (dataSize) std::memcpy(bytes + kChildHeader, data, size_t(dataSize));
    if (newAtom) *newAtom = count + 1;
    return noErr;
}

QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, short index,
                          QTAtomID* id) {
    if (parentAtom != kParentAtomIsContainer || index < 1) return 0;
    short seen = 0;
    for (QTAtom atom = 1;; ++atom) {
        const long at = ChildOffset(container, atom);
        if (at < 0) return 0;
        const auto* bytes = reinterpret_cast<const UInt8*>(*container) + at;
        // Only children of the wanted type raise the count: with types A, B, A, index 2 of A is
        // atom 3.
        if (ReadBE32(bytes) != atomType || ++seen != index) continue;
        if (id) *id = QTAtomID(ReadBE32(bytes + 4));
        return atom;
    }
}

// The pointer given leads into the container itself, so it holds only until the container is
// resized or disposed of.
OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, long* dataSize, Ptr* atomData) {
    const long at = ChildOffset(container, atom);
    if (at < 0 || !dataSize || !atomData) return paramErr;
    *dataSize = long(ReadBE32(reinterpret_cast<const UInt8*>(*container) + at + 8));
    *atomData = *container + at + kChildHeader;
    return noErr;
}

OSErr GetQuickTimePreference(OSType preferenceType, QTAtomContainer* preferenceAtom) {
    if (!preferenceAtom) return paramErr;
    *preferenceAtom = nullptr;
    if (preferenceType != kAutoPlayPreference) return kQTPreferenceNotFoundErr;
    GSettings* settings = MediaHandling();
    if (!settings) return kQTPreferenceNotFoundErr;
    // The desktop stores a prohibition and the preference a permission, hence the inversion.
    const UInt8 allowed = g_settings_get_boolean(settings, kAutorunNeverKey) ? 0 : 1;
    g_object_unref(settings);
    const UInt8 flags[2] = {allowed, allowed};
    if (OSErr error = QTNewAtomContainer(preferenceAtom)) return error;
    OSErr error = QTInsertChild(*preferenceAtom, kParentAtomIsContainer, kAutoPlayPreference, 1, 0, 2, flags, nullptr);
    // On failure the new container is disposed of and the caller's pointer nulled, so no
    // half-filled container gets out.
    if (error != noErr) {
        QTDisposeAtomContainer(*preferenceAtom);
        *preferenceAtom = nullptr;
    }
    return error;
}

OSErr SetQuickTimePreference(OSType preferenceType, QTAtomContainer preferenceAtom) {
    if (!preferenceAtom) return paramErr;
    if (preferenceType != kAutoPlayPreference) return kQTPreferenceNotFoundErr;
    QTAtom atom = QTFindChildByIndex(preferenceAtom, kParentAtomIsContainer, kAutoPlayPreference, 1, nullptr);
    long size = 0;
    Ptr data = nullptr;
    // The size check guards the two reads of data below.
    if (!atom || QTGetAtomDataPtr(preferenceAtom, atom, &size, &data) != noErr || size != 2) return paramErr;
    // Only two zero bytes forbid auto-play. Flags of 1 and 0 count as allowed and read back later
    // as 1 and 1.
    const bool never = data[0] == 0 && data[1] == 0;
    GSettings* settings = MediaHandling();
    if (!settings) return kQTPreferenceNotFoundErr;
    bool written = true;
    // An unchanged value is not written, so a setting that is locked but already right still
    // succeeds.
    if (bool(g_settings_get_boolean(settings, kAutorunNeverKey)) != never) {
        written = g_settings_set_boolean(settings, kAutorunNeverKey, never);
        // GSettings writes in the background; this waits until the change has been handed on,
        // which matters if the program quits soon after.
        g_settings_sync();
    }
    g_object_unref(settings);
    return written ? noErr : kQTPreferenceNotFoundErr;
}
