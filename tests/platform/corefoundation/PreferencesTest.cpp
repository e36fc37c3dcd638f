#include "CFTestSupport.h"
#include "corefoundation/CFPreferences.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

#define kTestDomain CFSTR("org.example.PreferencesTest")

// Each test has its own configuration folder, so the domains start empty.
class CFPreferencesTest : public ScratchFolderTest {
protected:
    CFPreferencesTest() : ScratchFolderTest("cfprefs") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        const char* old = getenv("XDG_CONFIG_HOME");
        fOldConfig = old ? old : "";
        fHadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    }

    void TearDown() override {
        if (fHadConfig)
            setenv("XDG_CONFIG_HOME", fOldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ScratchFolderTest::TearDown();
    }

    static std::string DomainFile(const char* domain = "org.example.PreferencesTest") {
        return std::string("config/Kavor/") + domain + ".plist";
    }

    static int Mode(const std::string& path) {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }

    static void SetNumber(CFStringRef key, SInt64 value, CFStringRef domain = kTestDomain) {
        CFHolder<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
        CFPreferencesSetAppValue(key, number, domain);
    }

    static SInt64 Number(CFStringRef key, CFStringRef domain = kTestDomain) {
        CFHolder<CFPropertyListRef> value(CFPreferencesCopyAppValue(key, domain));
        SInt64 number = -1;
        if (CFGetTypeID(value) == CFNumberGetTypeID())
            CFNumberGetValue(static_cast<CFNumberRef>(value.get()), kCFNumberSInt64Type, &number);
        return number;
    }

    std::string fOldConfig;
    bool fHadConfig = false;
};

TEST_F(CFPreferencesTest, ChangesReachTheFileOnlyAtSynchronizeInAPrivateFolder) {
    SetNumber(CFSTR("count"), 3);
    EXPECT_EQ(Number(CFSTR("count")), 3);
    EXPECT_FALSE(Exists(DomainFile()));

    ASSERT_TRUE(CFPreferencesAppSynchronize(kTestDomain));
    EXPECT_EQ(Mode(Path("config/Kavor")), 0700);
    EXPECT_EQ(Mode(Path(DomainFile())), 0600);
    EXPECT_EQ(Run("python3 -c \"import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb')))\" '" +
                  Path(DomainFile()) + "'"),
              "{'count': 3}\n");
    // Nothing but the domain's file is left in the folder.
    EXPECT_EQ(Run("ls -A '" + Path("config/Kavor") + "'"), "org.example.PreferencesTest.plist\n");
}

TEST_F(CFPreferencesTest, TheProgramsDomainIsItsBundleIdentifier) {
    CFPreferencesSetAppValue(CFSTR("name"), CFSTR("value"), kCFPreferencesCurrentApplication);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication));
    EXPECT_TRUE(Exists(DomainFile("com.kavor.Kavor")));
    CFHolder<CFPropertyListRef> value(CFPreferencesCopyAppValue(CFSTR("name"), CFSTR("com.kavor.Kavor")));
    EXPECT_TRUE(CFEqual(value, CFSTR("value")));
}

TEST_F(CFPreferencesTest, SynchronizeKeepsWhatAnotherProcessWroteAndAppliesOurRemovals) {
    SetNumber(CFSTR("ours"), 1);
    SetNumber(CFSTR("gone"), 2);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kTestDomain));
    Run("python3 -c \"import plistlib,sys; p=sys.argv[1]; d=plistlib.load(open(p,'rb')); d['theirs']=7; "
        "plistlib.dump(d, open(p,'wb'))\" '" + Path(DomainFile()) + "'");

    CFPreferencesSetAppValue(CFSTR("gone"), nullptr, kTestDomain);
    SetNumber(CFSTR("ours"), 5);
    EXPECT_EQ(Number(CFSTR("theirs")), -1);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kTestDomain));

    EXPECT_EQ(Number(CFSTR("theirs")), 7);
    EXPECT_EQ(Number(CFSTR("ours")), 5);
    EXPECT_EQ(CFHolder<CFPropertyListRef>(CFPreferencesCopyAppValue(CFSTR("gone"), kTestDomain)).get(), nullptr);
    EXPECT_EQ(Run("python3 -c \"import plistlib,sys; print(sorted(plistlib.load(open(sys.argv[1],'rb')).items()))\" '" +
                  Path(DomainFile()) + "'"),
              "[('ours', 5), ('theirs', 7)]\n");
}

TEST_F(CFPreferencesTest, AFailedWriteKeepsTheChangesPendingUntilTheFolderCanBeMade) {
    ASSERT_EQ(mkdir(Path("config").c_str(), 0700), 0);
    WriteFile("config/Kavor", "not a folder");
    SetNumber(CFSTR("count"), 4);
    EXPECT_FALSE(CFPreferencesAppSynchronize(kTestDomain));
    EXPECT_EQ(Number(CFSTR("count")), 4);

    ASSERT_EQ(unlink(Path("config/Kavor").c_str()), 0);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kTestDomain));
    EXPECT_NE(ReadFile(DomainFile()).find("<integer>4</integer>"), std::string::npos);
}

TEST_F(CFPreferencesTest, TheFolderMustBeTheUsersOwnFolder) {
    struct Case {
        const char* what;
        const char* setup;
        bool accepted;
        int mode;
    };
    const Case cases[] = {
        {"missing", "", true, 0700},
        {"open to others", "mkdir -p config/Kavor && chmod 0755 config/Kavor", true, 0700},
        {"a link to a folder", "mkdir -p config elsewhere && ln -s ../elsewhere config/Kavor", false, -1},
        {"a file", "mkdir -p config && touch config/Kavor", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run("cd '" + Path() + "' && rm -rf config elsewhere" + (*c.setup ? std::string(" && ") + c.setup : ""));
        CFHolder<CFURLRef> folder(CFPreferencesCopyFolderURL(true));
        EXPECT_EQ(folder.get() != nullptr, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(Mode(Path("config/Kavor")), c.mode);
        }
    }
    Run("rm -rf '" + Path("config") + "'");
    EXPECT_EQ(CFHolder<CFURLRef>(CFPreferencesCopyFolderURL(false)).get(), nullptr);
    EXPECT_FALSE(Exists("config"));
}

TEST_F(CFPreferencesTest, DomainNamesThatCouldLeaveTheFolderAreRefused) {
    for (CFStringRef domain : {CFSTR("../escape"), CFSTR("a/b"), CFSTR(".hidden"), CFSTR("")}) {
        CFPreferencesSetAppValue(CFSTR("key"), CFSTR("value"), domain);
        EXPECT_EQ(CFHolder<CFPropertyListRef>(CFPreferencesCopyAppValue(CFSTR("key"), domain)).get(), nullptr);
        EXPECT_FALSE(CFPreferencesAppSynchronize(domain));
    }
    EXPECT_EQ(Run("cd '" + Path() + "' && find . -name '*.plist*'"), "");
}

TEST_F(CFPreferencesTest, TheStoreKeepsItsOwnCopyOfAValue) {
    CFHolder<CFMutableDataRef> data(CFDataCreateMutable(nullptr, 0));
    CFDataAppendBytes(data, reinterpret_cast<const UInt8*>("abc"), 3);
    CFPreferencesSetAppValue(CFSTR("blob"), data, kTestDomain);
    CFDataAppendBytes(data, reinterpret_cast<const UInt8*>("def"), 3);
    CFHolder<CFPropertyListRef> stored(CFPreferencesCopyAppValue(CFSTR("blob"), kTestDomain));
    ASSERT_EQ(CFGetTypeID(stored), CFDataGetTypeID());
    EXPECT_EQ(CFDataGetLength(static_cast<CFDataRef>(stored.get())), 3);
}

TEST_F(CFPreferencesTest, ThreadsSettingAndSynchronizingAtOnceLoseNoValue) {
    constexpr int kThreads = 4, kKeys = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int k = 0; k < kKeys; ++k) {
                char name[32];
                snprintf(name, sizeof name, "key-%d-%d", t, k);
                CFHolder<CFStringRef> key(MakeUTF8(name));
                SetNumber(key, t * 1000 + k);
                if (k % 10 == 0)
                    CFPreferencesAppSynchronize(kTestDomain);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(CFPreferencesAppSynchronize(kTestDomain));
    EXPECT_EQ(Run("python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                  "print(len(d), all(d['key-%d-%d' % (t, k)] == t * 1000 + k for t in range(4) for k in range(50)))\" '" +
                  Path(DomainFile()) + "'"),
              "200 True\n");
}

} // namespace
