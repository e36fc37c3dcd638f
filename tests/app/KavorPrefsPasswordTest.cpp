// The network recording password lives in the desktop's secret store: what is
// set there is what another reader finds, the value earlier versions kept
// among the named values moves there, and without a store nothing is lost.
#include "tests/app/PrefsFixture.h"
#include "tests/support/SecretServiceSession.h"

#include "security/Keychain.h"
#include "src/app/CKavorPrefs.h"
#include "src/foundation/core/LException.h"

#include <memory>

namespace {

std::string Text(const TCFString& text) {
    char buffer[256];
    return text.UTF8(sizeof buffer - 1, buffer);
}

// What secret-tool finds for the program's item.
std::string Lookup() {
    return RunCommand("secret-tool lookup service KavorAnywhere account 'recording password' 2>&1");
}

// Every case in the session starts without the program's item; they share
// one keyring.
void ForgetPassword() {
    RunCommand("secret-tool clear service KavorAnywhere account 'recording password' 2>&1");
}

class KavorPassword : public PrefsTest {
protected:
    std::unique_ptr<CKavorPrefs> fPrefs;

    void SetUp() override {
        PrefsTest::SetUp();
        fPrefs = std::make_unique<CKavorPrefs>(true);
    }
    void TearDown() override {
        fPrefs.reset();
        PrefsTest::TearDown();
    }
};

using KavorPasswordInSession = KavorPassword;

TEST_F(KavorPassword, RunsTheSecretStoreTestsInAPrivateKeyring) {
    RunInSecretServiceSession(Path("session"), "KavorPasswordInSession.*");
}

TEST_F(KavorPasswordInSession, TheSetPasswordIsWhatAnotherReaderFindsAndNeverANamedValue) {
    KAVOR_REQUIRE_SECRET_SESSION();
    ForgetPassword();
    EXPECT_EQ(Text(fPrefs->GetSizzlevoirePassword()), "");
    fPrefs->SetSizzlevoirePassword(TCFString("first secret"));
    EXPECT_EQ(Lookup(), "first secret");
    fPrefs->SetSizzlevoirePassword(TCFString("second secret"));
    EXPECT_EQ(Lookup(), "second secret");
    EXPECT_EQ(Text(fPrefs->GetSizzlevoirePassword()), "second secret");

    fPrefs->SaveToDisk(true);
    CPreferences::Flush();
    EXPECT_EQ(Run("grep -rl secret '" + PrefsFolder() + "' || true"), "");
}

TEST_F(KavorPasswordInSession, TheValueOfEarlierVersionsMovesIntoTheStore) {
    KAVOR_REQUIRE_SECRET_SESSION();
    ForgetPassword();
    StoreText("sizzlevoire password", "kept before");
    EXPECT_EQ(Text(fPrefs->GetSizzlevoirePassword()), "kept before");
    EXPECT_EQ(Lookup(), "kept before");
    EXPECT_EQ(Stored("sizzlevoire password"), nullptr);
    EXPECT_EQ(Text(fPrefs->GetSizzlevoirePassword()), "kept before");
}

TEST_F(KavorPassword, WithoutASecretStoreSettingFailsAndTheOldValueStays) {
    if (InSecretServiceSession())
        GTEST_SKIP() << "needs a process without a session bus";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kavor-no-bus", 1);
    SInt32 code = 0;
    try {
        fPrefs->SetSizzlevoirePassword(TCFString("secret"));
    } catch (const LException& e) {
        code = e.GetErrorCode();
    }
    EXPECT_EQ(code, errSecNotAvailable);

    StoreText("sizzlevoire password", "kept before");
    EXPECT_EQ(Text(fPrefs->GetSizzlevoirePassword()), "");
    CFPropertyListRef legacy = Stored("sizzlevoire password");
    EXPECT_TRUE(CFEqual(legacy, CFSTR("kept before")));
    if (legacy)
        CFRelease(legacy);
}

} // namespace
