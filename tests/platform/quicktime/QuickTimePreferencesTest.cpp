// Atom containers, and the AutoPlay preference as the desktop's
// media-handling setting, on GSettings' in-memory backend.
#include "quicktime/QuickTimePreferences.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Copies the atom's bytes into a string, so the result stays valid after the container is disposed
// of. A null data pointer gives an empty string.
std::string DataOf(QTAtomContainer container, QTAtom atom) {
    long size = -1;
    Ptr data = nullptr;
    EXPECT_EQ(QTGetAtomDataPtr(container, atom, &size, &data), noErr);
    return data ? std::string(data, size_t(size)) : std::string();
}

// Inserts two atoms of one type with another type between them, then checks lookup, data and
// errors. IDs and indices are separate things here: the atom with ID 9 has index 2.
TEST(QTAtomContainers, ChildrenAreFoundByTypeAndIndexWithTheirIdsAndData) {
    QTAtomContainer container = nullptr;
    ASSERT_EQ(QTNewAtomContainer(&container), noErr);
    QTAtom first = 0;
    QTAtom second = 0;
    QTAtom empty = 0;
    // The size is passed beside the data, because these bytes contain a zero and can't be measured
    // as a C string.
    ASSERT_EQ(QTInsertChild(container, kParentAtomIsContainer, 'aply', 1, 0, 2, "\1\0", &first), noErr);
    ASSERT_EQ(QTInsertChild(container, kParentAtomIsContainer, 'othr', 7, 0, 0, nullptr, &empty), noErr);
    ASSERT_EQ(QTInsertChild(container, kParentAtomIsContainer, 'aply', 9, 0, 3, "abc", &second), noErr);
    EXPECT_EQ(QTInsertChild(container, 5, 'aply', 1, 0, 0, nullptr, nullptr), paramErr) << "only the container";

    QTAtomID id = 0;
    EXPECT_EQ(QTFindChildByIndex(container, kParentAtomIsContainer, 'aply', 1, &id), first);
    EXPECT_EQ(id, 1);
    // Indices count from 1 among children of the same type, so the 'othr' atom in between takes up
    // no index.
    EXPECT_EQ(QTFindChildByIndex(container, kParentAtomIsContainer, 'aply', 2, &id), second);
    EXPECT_EQ(id, 9);
    // 0 stands for not found, whether the index is too high or the type is absent.
    EXPECT_EQ(QTFindChildByIndex(container, kParentAtomIsContainer, 'aply', 3, nullptr), 0);
    EXPECT_EQ(QTFindChildByIndex(container, kParentAtomIsContainer, 'none', 1, nullptr), 0);
    // The length is spelled out, since a string made from the bare literal would end at the zero
    // byte.
    EXPECT_EQ(DataOf(container, first), std::string("\1\0", 2));
    EXPECT_EQ(DataOf(container, empty), "");
    EXPECT_EQ(DataOf(container, second), "abc");
    long size = 0;
    Ptr data = nullptr;
    // A number that is not an atom of this container is refused.
    EXPECT_EQ(QTGetAtomDataPtr(container, 4, &size, &data), paramErr);

    // A child whose size runs past the container ends the list there.
    std::memset(*container + 8, 0x7F, 1);
    // The damage is met before any match, so even the first child can't be found; the container
    // can still be disposed of.
    EXPECT_EQ(QTFindChildByIndex(container, kParentAtomIsContainer, 'aply', 1, nullptr), 0);
    EXPECT_EQ(QTDisposeAtomContainer(container), noErr);
}

// Flags and Set go through the QuickTime calls, Never and SetNever straight to GSettings, so each
// side can be checked against the other.
class AutoPlayPreference : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before GSettings picks its backend: nothing here reaches the
        // user's own settings.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        // An address must be present for the preference to exist, as the last test shows, but
        // nothing answers at this one.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-kavor-test-bus", 1);
    }
    static void SetNever(bool never) {
        // Each helper opens its own settings object and drops it again; the value lives on in the
        // backend that they share. GSettings ends the program if this schema is not installed.
        GSettings* settings = g_settings_new("org.gnome.desktop.media-handling");
        g_settings_set_boolean(settings, "autorun-never", never);
        g_object_unref(settings);
    }
    static bool Never() {
        GSettings* settings = g_settings_new("org.gnome.desktop.media-handling");
        const bool never = g_settings_get_boolean(settings, "autorun-never");
        g_object_unref(settings);
        return never;
    }
    // The two flag bytes, or an empty string when the preference or its atom is missing, which
    // equals neither expected value.
    static std::string Flags() {
        QTAtomContainer preference = nullptr;
        EXPECT_EQ(GetQuickTimePreference('aply', &preference), noErr);
        if (!preference) return "";
        QTAtom atom = QTFindChildByIndex(preference, kParentAtomIsContainer, 'aply', 1, nullptr);
        // The data is copied out before the container that holds it goes.
        std::string flags = atom ? DataOf(preference, atom) : "";
        QTDisposeAtomContainer(preference);
        return flags;
    }
    // Taking the array by reference makes the compiler insist on literals of two characters plus
    // the NUL. Two bytes go into the atom.
    static OSErr Set(const char (&flags)[3]) {
        QTAtomContainer preference = nullptr;
        EXPECT_EQ(QTNewAtomContainer(&preference), noErr);
        QTInsertChild(preference, kParentAtomIsContainer, 'aply', 1, 0, 2, flags, nullptr);
        // The container stays the caller's and is disposed of whether or not the setting was
        // accepted.
        OSErr error = SetQuickTimePreference('aply', preference);
        QTDisposeAtomContainer(preference);
        return error;
    }
};

// The setting has the opposite sense of the flags: autorun-never false reads as 1 1, true as 0 0.
TEST_F(AutoPlayPreference, ReadsAndWritesTheDesktopsAutorunSetting) {
    SetNever(false);
    EXPECT_EQ(Flags(), std::string("\1\1", 2));
    EXPECT_EQ(Set("\0\0"), noErr);
    EXPECT_TRUE(Never());
    EXPECT_EQ(Flags(), std::string("\0\0", 2));
    // Either flag on lets the desktop start things again.
    EXPECT_EQ(Set("\0\1"), noErr);
    EXPECT_FALSE(Never());

    QTAtomContainer other = nullptr;
    // Another preference type is reported as not found and leaves the container null, so there is
    // nothing to dispose of.
    EXPECT_EQ(GetQuickTimePreference('xxxx', &other), kQTPreferenceNotFoundErr);
    EXPECT_EQ(other, nullptr);
    QTAtomContainer wrong = nullptr;
    ASSERT_EQ(QTNewAtomContainer(&wrong), noErr);
    // Three zero bytes would switch autorun off if they were accepted; the last check of this test
    // shows the setting unmoved.
    QTInsertChild(wrong, kParentAtomIsContainer, 'aply', 1, 0, 3, "\0\0\0", nullptr);
    EXPECT_EQ(SetQuickTimePreference('aply', wrong), paramErr) << "two bytes, no other size";
    QTDisposeAtomContainer(wrong);
    EXPECT_FALSE(Never());
}

TEST_F(AutoPlayPreference, WithoutASessionBusThereIsNoPreferenceAndNothingChanges) {
    // Starts from autorun allowed, so that a wrongly accepted Set of 0 0 would show at the end.
    SetNever(false);
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before the variables change, because the pointers from getenv may not survive that.
    const std::string saved = address ? address : "";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    // Both variables have to go: without an address, the bus would still be looked for as a socket
    // in the runtime folder.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", "/nonexistent-kavor-runtime", 1);
    QTAtomContainer preference = nullptr;
    EXPECT_EQ(GetQuickTimePreference('aply', &preference), kQTPreferenceNotFoundErr);
    EXPECT_EQ(Set("\0\0"), kQTPreferenceNotFoundErr);
    // Put back before the final check, so the tests that follow find an address again.
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    // An empty copy means the variable was unset or empty, and it is removed in both cases.
    if (savedRuntime.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    // The refused Set left the setting as it was.
    EXPECT_FALSE(Never());
}

} // namespace
