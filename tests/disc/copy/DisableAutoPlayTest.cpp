// While the volumes of a copied disc are mounted again, the desktop starts
// nothing for them: its media-handling keys are off for the duration and the
// user's own come back after (a memory GSettings backend of the test's own).
#include "src/disc/chunks/StDisableAutoPlay.h"
#include "tests/support/ScratchFolderTest.h"

#include <gio/gio.h>

namespace {

// The backend is chosen by the process's first settings object, whichever
// test makes it: never the user's own.
const bool kMemoryBackend = ::setenv("GSETTINGS_BACKEND", "memory", 1) == 0;

class DisableAutoPlay : public ScratchFolderTest {
protected:
    DisableAutoPlay() : ScratchFolderTest("kavor-noautoplay") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_TRUE(kMemoryBackend);
        ::setenv("XDG_CONFIG_HOME", Path().c_str(), 1);
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.media-handling", TRUE)
                   : nullptr;
        if (!schema) GTEST_SKIP() << "the desktop's media-handling schema is not installed";
        g_settings_schema_unref(schema);
        fSettings = g_settings_new("org.gnome.desktop.media-handling");
    }
    void TearDown() override {
        if (fSettings) g_object_unref(fSettings);
        ::unsetenv("XDG_CONFIG_HOME");
        ScratchFolderTest::TearDown();
    }
    std::string Keys() {
        std::string keys;
        for (const char* key : {"automount", "automount-open", "autorun-never"})
            keys += g_settings_get_boolean(fSettings, key) ? '1' : '0';
        return keys;
    }
    GSettings* fSettings = nullptr;
};

TEST_F(DisableAutoPlay, TheDesktopStartsNothingWhileItLives) {
    g_settings_set_boolean(fSettings, "automount", TRUE);
    g_settings_set_boolean(fSettings, "automount-open", FALSE);
    g_settings_set_boolean(fSettings, "autorun-never", FALSE);
    {
        StDisableAutoPlay noAutoPlay;
        EXPECT_EQ(Keys(), "001");
    }
    EXPECT_EQ(Keys(), "100");
    EXPECT_FALSE(Exists("Kavor/AutoPlay Suspended"));
}

} // namespace
