// The desktop's auto-play settings, suspended and put back: in a memory
// GSettings backend and a configuration folder of the test's own.
#include "base/MacErrors.h"
#include "diskarbitration/DAAutoPlay.h"
#include "diskarbitration/DiskArbitration.h"
#include "tests/support/ScratchFolderTest.h"

#include <gio/gio.h>

namespace {

// The backend is chosen by the process's first settings object, whichever
// test makes it: never the user's own.
const bool kMemoryBackend = ::setenv("GSETTINGS_BACKEND", "memory", 1) == 0;

constexpr const char* kSchema = "org.gnome.desktop.media-handling";

struct Keys {
    bool automount, automountOpen, autorunNever;
    bool operator==(const Keys&) const = default;
};

class AutoPlay : public ScratchFolderTest {
protected:
    AutoPlay() : ScratchFolderTest("kavor-autoplay") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_TRUE(kMemoryBackend);
        ::setenv("XDG_CONFIG_HOME", Path().c_str(), 1);
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
        if (!schema) GTEST_SKIP() << "the desktop's media-handling schema is not installed";
        g_settings_schema_unref(schema);
        fSettings = g_settings_new(kSchema);
    }
    void TearDown() override {
        if (fSettings) g_object_unref(fSettings);
        ::unsetenv("XDG_CONFIG_HOME");
        ScratchFolderTest::TearDown();
    }

    void Set(const Keys& keys) {
        g_settings_set_boolean(fSettings, "automount", keys.automount);
        g_settings_set_boolean(fSettings, "automount-open", keys.automountOpen);
        g_settings_set_boolean(fSettings, "autorun-never", keys.autorunNever);
    }
    Keys Get() {
        return {g_settings_get_boolean(fSettings, "automount") != FALSE,
                g_settings_get_boolean(fSettings, "automount-open") != FALSE,
                g_settings_get_boolean(fSettings, "autorun-never") != FALSE};
    }
    bool Suspended() const { return Exists("Kavor/AutoPlay Suspended"); }

    GSettings* fSettings = nullptr;
};

// Whatever mix the user chose comes back exactly, though the record only
// tells two flags; a record that changes nothing saves nothing.
TEST_F(AutoPlay, SuspendingAndWritingBackRestoresTheUsersOwnKeys) {
    const Keys mixes[] = {
        {true, true, false}, {true, false, false}, {false, true, true}, {false, false, true}};
    for (const Keys& mix : mixes) {
        SCOPED_TRACE(testing::Message() << mix.automount << mix.automountOpen << mix.autorunNever);
        Set(mix);
        DAAutoPlayRecord saved;
        ASSERT_TRUE(DAGetAutoPlay(saved));
        EXPECT_EQ(saved.audioCDAutoPlay, mix.autorunNever ? 0 : 1);
        EXPECT_EQ(saved.cdROMAutoStart, (mix.automount && mix.automountOpen) ? 1 : 0);
        ASSERT_EQ(DASetAutoPlay(DAAutoPlayRecord{0, 0}), noErr);
        EXPECT_EQ(Get(), (Keys{false, false, true})) << "nothing starts for a disc";
        EXPECT_EQ(Suspended(), !(mix == Keys{false, false, true})) << "saved when something changed";
        ASSERT_EQ(DASetAutoPlay(saved), noErr);
        EXPECT_EQ(Get(), mix);
        EXPECT_FALSE(Suspended());
    }
}

// A program that died suspended left the state file: the service's next
// start puts the keys back and drops it.
TEST_F(AutoPlay, AStateFileLeftBehindIsRestoredAtTheNextStart) {
    Set({true, true, false});
    ASSERT_EQ(DASetAutoPlay(DAAutoPlayRecord{0, 0}), noErr);
    ASSERT_TRUE(Suspended());
    EXPECT_EQ(DiskArbInit(), noErr);
    EXPECT_EQ(Get(), (Keys{true, true, false}));
    EXPECT_FALSE(Suspended());
    // A damaged file restores nothing and goes.
    Set({false, false, true});
    WriteFile("Kavor/AutoPlay Suspended", "[media-handling]\nautomount=perhaps\n");
    DARestoreSuspendedAutoPlay();
    EXPECT_EQ(Get(), (Keys{false, false, true}));
    EXPECT_FALSE(Suspended());
}

// The program quits (also on SIGTERM, which quits through the event loop)
// while suspended: its exit puts the keys back.
TEST_F(AutoPlay, ExitRestoresWhatIsStillSuspended) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Set({true, true, false});
            DASetAutoPlay(DAAutoPlayRecord{0, 0});
            std::exit(Get() == (Keys{false, false, true}) ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    // The child's memory backend went with it; the state file it made is
    // gone again.
    EXPECT_FALSE(Suspended());
}

} // namespace
