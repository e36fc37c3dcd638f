#include "security/Keychain.h"
#include "tests/support/SecretServiceSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr char kService[] = "KavorKeychainTest";

// The password of the service's item for account; "<status>" when it fails.
std::string Find(const std::string& account) {
    UInt32 length = 0;
    void* data = nullptr;
    OSStatus status = SecKeychainFindGenericPassword(nullptr, UInt32(strlen(kService)), kService,
                                                     UInt32(account.size()), account.data(), &length, &data, nullptr);
    if (status != noErr)
        return "<" + std::to_string(status) + ">";
    std::string password(static_cast<const char*>(data), length);
    SecKeychainItemFreeContent(nullptr, data);
    return password;
}

OSStatus Add(const std::string& account, const std::string& password, SecKeychainItemRef* item = nullptr) {
    return SecKeychainAddGenericPassword(nullptr, UInt32(strlen(kService)), kService, UInt32(account.size()),
                                         account.data(), UInt32(password.size()), password.data(), item);
}

// What secret-tool, a reader of the Secret Service of its own, finds.
std::string Lookup(const std::string& account) {
    return RunCommand(std::string("secret-tool lookup service ") + kService + " account '" + account + "' 2>&1");
}

class KeychainSession : public ScratchFolderTest {
protected:
    KeychainSession() : ScratchFolderTest("keychain") {}
};

TEST_F(KeychainSession, RunsTheSecretServiceTestsInAPrivateKeyring) {
    RunInSecretServiceSession(Path(), "KeychainInSession.*");
}

TEST(KeychainInSession, AnAddedPasswordIsWhatAnotherReaderFindsAndCanBeReplacedAndDeleted) {
    KAVOR_REQUIRE_SECRET_SESSION();
    EXPECT_EQ(Find("alice"), "<" + std::to_string(errSecItemNotFound) + ">");
    SecKeychainItemRef item = nullptr;
    ASSERT_EQ(Add("alice", "s3cret p\xc3\xa4ss", &item), noErr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Lookup("alice"), "s3cret p\xc3\xa4ss");
    EXPECT_EQ(Find("alice"), "s3cret p\xc3\xa4ss");
    EXPECT_EQ(Find("bob"), "<" + std::to_string(errSecItemNotFound) + ">");
    EXPECT_EQ(Add("alice", "other"), errSecDuplicateItem);

    ASSERT_EQ(SecKeychainItemModifyAttributesAndData(item, nullptr, 7, "changed"), noErr);
    EXPECT_EQ(Lookup("alice"), "changed");
    ASSERT_EQ(SecKeychainItemDelete(item), noErr);
    EXPECT_EQ(Find("alice"), "<" + std::to_string(errSecItemNotFound) + ">");
    SecKeychainItemRelease(item);
}

TEST(KeychainInSession, AnItemAnotherProgramStoredIsFound) {
    KAVOR_REQUIRE_SECRET_SESSION();
    RunCommand(std::string("printf %s from-outside | secret-tool store --label=outside service ") + kService +
               " account carol");
    EXPECT_EQ(Find("carol"), "from-outside");
}

TEST(Keychain, WithoutASecretServiceEveryCallFailsAsNotAvailable) {
    if (InSecretServiceSession())
        GTEST_SKIP() << "needs a process without a session bus";
    // A bus address where nothing listens; the library connects lazily, so
    // this process has not reached any real session bus before.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kavor-no-bus", 1);
    EXPECT_EQ(Find("alice"), "<" + std::to_string(errSecNotAvailable) + ">");
    EXPECT_EQ(Add("alice", "secret"), errSecNotAvailable);
}

} // namespace
