// The system starts nothing while a copied disc's volumes come back: the
// AutoPlay preference is off inside StDisableAutoPlay and as it was after,
// on GSettings' in-memory backend.
#include "src/builders/hfs/UHFS.h"
#include "src/disc/chunks/StDisableAutoPlay.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class AutoPlayTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-kavor-test-bus", 1);
    }
    static void SetNever(bool never) {
        GSettings* settings = g_settings_new("org.gnome.desktop.media-handling");
        g_settings_set_boolean(settings, "autorun-never", never);
        g_object_unref(settings);
    }
    static QTAutoStartPrefsRecord Prefs() {
        QTAutoStartPrefsRecord record;
        record.CDAudioAutoPlay = record.CDROMAutoStart = 7;
        UHFS::GetAutoStartPrefs(record);
        return record;
    }
};

TEST_F(AutoPlayTest, AutoPlayIsOffWhileSuspendedAndAsItWasAfterwards) {
    for (bool never : {false, true}) {
        SCOPED_TRACE(never);
        SetNever(never);
        const UInt8 before = never ? 0 : 1;
        // A CD-ROM's start follows the automount keys, which stay on here.
        EXPECT_EQ(Prefs().CDAudioAutoPlay, before);
        EXPECT_EQ(Prefs().CDROMAutoStart, 1);
        {
            StDisableAutoPlay suspended;
            EXPECT_EQ(Prefs().CDAudioAutoPlay, 0);
            EXPECT_EQ(Prefs().CDROMAutoStart, 0);
        }
        EXPECT_EQ(Prefs().CDAudioAutoPlay, before);
        EXPECT_EQ(Prefs().CDROMAutoStart, 1);
    }
}

} // namespace
