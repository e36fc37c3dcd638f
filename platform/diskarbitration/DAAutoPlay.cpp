/*
 * Maps three boolean desktop settings to a two-flag record and back, with one mutex around get,
 * set and restore in this process. A state file that loads is the mark of a suspension: it tells a
 * set which keys were there originally. Asking for the original record puts the saved keys back
 * and drops the file. Other requests adjust the live keys, and the first one that changes
 * something must save them before writing.
 */
#include "diskarbitration/DAAutoPlay.h"

#include "base/UserFolders.h"
#include "base/MacErrors.h"

#include <gio/gio.h>

#include <cstdlib>
#include <mutex>

namespace {

constexpr const char* kSchema = "org.gnome.desktop.media-handling";
// The order is fixed: Read, Write, LoadState and SaveState pick keys by index, and the names also
// serve as key names in the state file.
constexpr const char* kKeys[] = {"automount", "automount-open", "autorun-never"};
constexpr const char* kGroup = "media-handling";

struct Keys {
    bool automount = true, automountOpen = true, autorunNever = false;
};

std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

// Null when the schema is not installed (no desktop that reads it).
GSettings* OpenSettings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (!schema) return nullptr;
    bool complete = true;
    // GLib aborts the program on an unknown schema or key, so both are checked before
    // g_settings_new and the later reads.
    for (const char* key : kKeys)
        complete = complete && g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    return complete ? g_settings_new(kSchema) : nullptr;
}

Keys Read(GSettings* settings) {
    return {g_settings_get_boolean(settings, kKeys[0]) != FALSE,
            g_settings_get_boolean(settings, kKeys[1]) != FALSE,
            g_settings_get_boolean(settings, kKeys[2]) != FALSE};
}

void Write(GSettings* settings, const Keys& keys) {
    g_settings_set_boolean(settings, kKeys[0], keys.automount);
    g_settings_set_boolean(settings, kKeys[1], keys.automountOpen);
    g_settings_set_boolean(settings, kKeys[2], keys.autorunNever);
    // Setting a key may only queue the write; the sync waits for it, which matters when the
    // process is about to exit.
    g_settings_sync();
}

// The mapping loses detail: automount on with automountOpen off gives cdROMAutoStart 0, just as
// both off does. A record alone therefore cannot restore the keys.
DAAutoPlayRecord RecordOf(const Keys& keys) {
    DAAutoPlayRecord record;
    record.audioCDAutoPlay = keys.autorunNever ? 0 : 1;
    record.cdROMAutoStart = (keys.automount && keys.automountOpen) ? 1 : 0;
    return record;
}

bool LoadState(Keys& keys) {
    GKeyFile* file = g_key_file_new();
    bool loaded = g_key_file_load_from_file(file, DAAutoPlayStatePath().c_str(), G_KEY_FILE_NONE, nullptr);
    if (loaded) {
        GError* error = nullptr;
        bool* fields[] = {&keys.automount, &keys.automountOpen, &keys.autorunNever};
        for (int i = 0; i < 3 && loaded; ++i) {
            *fields[i] = g_key_file_get_boolean(file, kGroup, kKeys[i], &error) != FALSE;
            // A missing or malformed key also reads as FALSE, so only the error tells it from a
            // stored false. On failure keys may be partly filled and must not be used.
            if (error) {
                g_clear_error(&error);
                loaded = false;
            }
        }
    }
    g_key_file_free(file);
    return loaded;
}

bool SaveState(const Keys& keys) {
    const std::string path = DAAutoPlayStatePath();
    g_mkdir_with_parents(path.substr(0, path.rfind('/')).c_str(), 0700);
    GKeyFile* file = g_key_file_new();
    g_key_file_set_boolean(file, kGroup, kKeys[0], keys.automount);
    g_key_file_set_boolean(file, kGroup, kKeys[1], keys.automountOpen);
    g_key_file_set_boolean(file, kGroup, kKeys[2], keys.autorunNever);
    bool saved = g_key_file_save_to_file(file, path.c_str(), nullptr);
    g_key_file_free(file);
    return saved;
}

// The caller holds Lock(). A state file that does not load is removed too, so it is not tried
// again.
void RestoreLocked() {
    Keys saved;
    if (!LoadState(saved)) {
        std::remove(DAAutoPlayStatePath().c_str());
        return;
    }
    if (GSettings* settings = OpenSettings()) {
        Write(settings, saved);
        g_object_unref(settings);
    }
    std::remove(DAAutoPlayStatePath().c_str());
}

void RestoreAtExit() {
    std::lock_guard<std::mutex> lock(Lock());
    RestoreLocked();
}

} // namespace

std::string DAAutoPlayStatePath() {
    return KavorConfigFolder() + "/AutoPlay Suspended";
}

bool DAGetAutoPlay(DAAutoPlayRecord& record) {
    std::lock_guard<std::mutex> lock(Lock());
    GSettings* settings = OpenSettings();
    if (!settings) return false;
    record = RecordOf(Read(settings));
    g_object_unref(settings);
    return true;
}

OSStatus DASetAutoPlay(const DAAutoPlayRecord& record) {
    std::lock_guard<std::mutex> lock(Lock());
    GSettings* settings = OpenSettings();
    if (!settings) return fnfErr;
    const Keys now = Read(settings);
    Keys saved;
    const bool suspended = LoadState(saved);
    // With saved keys of {1,1} and live keys turned off to {0,0}, a request for {1,1} matches the
    // saved record, not the live one.
    const DAAutoPlayRecord original = RecordOf(suspended ? saved : now);
    if (suspended && record.audioCDAutoPlay == original.audioCDAutoPlay &&
        record.cdROMAutoStart == original.cdROMAutoStart) {
        Write(settings, saved);
        std::remove(DAAutoPlayStatePath().c_str());
        g_object_unref(settings);
        return noErr;
    }
    // An off flag turns every key of it off; an on flag turns them on only
    // where the record read from them was off.
    Keys wanted = now;
    if (!record.audioCDAutoPlay)
        wanted.autorunNever = true;
    else if (!RecordOf(now).audioCDAutoPlay)
        wanted.autorunNever = false;
    // With automount on and automountOpen off the record reads 0, so a request for 1 turns both
    // on; a request for 0 turns both off.
    if (!record.cdROMAutoStart)
        wanted.automount = wanted.automountOpen = false;
    else if (!RecordOf(now).cdROMAutoStart)
        wanted.automount = wanted.automountOpen = true;
    const bool changes = wanted.automount != now.automount || wanted.automountOpen != now.automountOpen ||
                         wanted.autorunNever != now.autorunNever;
    // The keys are saved before the first change, so a crash leaves them
    // known; writing back the record they made restores them exactly.
    if (changes && !suspended) {
        // If the save fails, no setting has been touched yet. During a suspension the file is left
        // alone, since saving again would replace the original keys with changed ones.
        if (!SaveState(now)) {
            g_object_unref(settings);
            return ioErr;
        }
        // One exit handler serves the whole run, however often settings are suspended.
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(&RestoreAtExit); });
    }
    Write(settings, wanted);
    g_object_unref(settings);
    return noErr;
}

void DARestoreSuspendedAutoPlay() {
    std::lock_guard<std::mutex> lock(Lock());
    RestoreLocked();
}
