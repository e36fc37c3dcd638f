// The socket's folder and ends: only a real folder of this user closed to
// others is used, the socket is the user's alone, one copy serves a folder,
// and both ends check that the other runs under the same user.
#include "appleevents/SocketEndpoint.h"
#include "appleevents/SocketFolder.h"
#include "base/MacErrors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUser = 65534;

class TransportSocket : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kavor-socket-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fBase = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(fBase); }

    std::string Path(const char* name) const { return fBase + "/" + name; }

    std::string fBase;
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : fName(name) {
        if (const char* old = std::getenv(name)) fOld = old, fHad = true;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { fHad ? setenv(fName, fOld.c_str(), 1) : unsetenv(fName); }

private:
    const char* fName;
    std::string fOld;
    bool fHad = false;
};

} // namespace

TEST_F(TransportSocket, TheFolderComesFromTheRuntimeFolderOrTheTemporaryOne) {
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/77");
        EXPECT_EQ(SocketFolder::DefaultPath(), "/run/user/77/kavor");
    }
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv temporary("TMPDIR", nullptr);
    EXPECT_EQ(SocketFolder::DefaultPath(), "/tmp/kavor-" + std::to_string(geteuid()));
    ScopedEnv relative("XDG_RUNTIME_DIR", "relative/run");
    EXPECT_EQ(SocketFolder::DefaultPath(), "/tmp/kavor-" + std::to_string(geteuid()));
}

TEST_F(TransportSocket, OnlyAClosedFolderOfThisUserIsUsed) {
    ASSERT_EQ(mkdir(Path("good").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("wide").c_str(), 0700), 0);
    ASSERT_EQ(chmod(Path("wide").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("group").c_str(), 0700), 0);
    ASSERT_EQ(chmod(Path("group").c_str(), 0710), 0);
    ASSERT_EQ(symlink(Path("good").c_str(), Path("link").c_str()), 0);
    ASSERT_EQ(close(creat(Path("file").c_str(), 0600)), 0);
    struct Case {
        const char* name;
        bool create;
        OSErr expected;
    };
    const Case cases[] = {
        {"good", false, noErr},   {"made", true, noErr},   {"missing", false, fnfErr}, {"wide", true, permErr},
        {"group", false, permErr}, {"link", true, permErr}, {"file", true, permErr},
    };
    for (const Case& c : cases) {
        SocketFolder folder;
        EXPECT_EQ(folder.Open(Path(c.name), c.create), c.expected) << c.name;
        EXPECT_EQ(folder.Descriptor() >= 0, c.expected == noErr) << c.name;
        if (c.expected != noErr) {
            EXPECT_FALSE(folder.ErrorText().empty()) << c.name;
        }
    }
    EXPECT_EQ(ModeOf(Path("made")), 0700u);
    EXPECT_EQ(ModeOf(Path("wide")), 0755u) << "a refused folder is left as it was";
}

TEST_F(TransportSocket, AnotherUsersFolderIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    ASSERT_EQ(mkdir(Path("theirs").c_str(), 0700), 0);
    ASSERT_EQ(chown(Path("theirs").c_str(), kOtherUser, kOtherUser), 0);
    SocketFolder folder;
    EXPECT_EQ(folder.Open(Path("theirs"), true), permErr);
}

TEST_F(TransportSocket, TheSocketIsTheUsersAloneAndOneCopyServesAFolder) {
    SocketFolder folder;
    ASSERT_EQ(folder.Open(Path("kavor"), true), noErr);
    // A socket file left by a copy that ended is replaced.
    ASSERT_EQ(close(creat(Path("kavor/events").c_str(), 0666)), 0);
    int listenFd = -1, lockFd = -1;
    std::string text;
    ASSERT_EQ(SocketEndpoint::Listen(folder, listenFd, lockFd, text), noErr) << text;
    EXPECT_TRUE(S_ISSOCK(([&] { struct stat st {}; lstat(Path("kavor/events").c_str(), &st); return st.st_mode; })()));
    EXPECT_EQ(ModeOf(Path("kavor/events")), 0600u);

    int again = -1, againLock = -1;
    EXPECT_EQ(SocketEndpoint::Listen(folder, again, againLock, text), dupFNErr);
    EXPECT_EQ(again, -1);

    int client = -1;
    ASSERT_EQ(SocketEndpoint::Connect(folder, client, text), noErr) << text;
    EXPECT_TRUE(SocketEndpoint::PeerIsSameUser(client));
    close(client);
    close(listenFd);
    close(lockFd);

    // Nobody listens any more: a clear answer, not a hang.
    EXPECT_EQ(SocketEndpoint::Connect(folder, client, text), -600);
    EXPECT_NE(text.find("no copy"), std::string::npos) << text;
}

// A server of another user: its clients, root included, are refused, and a
// client refuses it in turn. Run in a child that takes the other user's id.
TEST_F(TransportSocket, EndsOfDifferentUsersRefuseEachOther) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a server under another user";
    ASSERT_EQ(chmod(fBase.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("theirs").c_str(), 0700), 0);
    ASSERT_EQ(chown(Path("theirs").c_str(), kOtherUser, kOtherUser), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(2);
        SocketFolder folder;
        int listenFd = -1, lockFd = -1;
        std::string text;
        if (folder.Open(Path("theirs"), false) != noErr || SocketEndpoint::Listen(folder, listenFd, lockFd, text) != noErr)
            _exit(3);
        (void)!write(ready[1], "r", 1);
        // Blocking accept of one connection; the answer is the exit status.
        pollfd p{listenFd, POLLIN, 0};
        poll(&p, 1, 60000);
        int fd = accept(listenFd, nullptr, nullptr);
        _exit(fd >= 0 && !SocketEndpoint::PeerIsSameUser(fd) ? 0 : 4);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    SocketFolder theirs;
    std::string text;
    // Root may open the folder, but it is not root's: refused before connecting.
    EXPECT_EQ(theirs.Open(Path("theirs"), false), permErr);
    // Past the folder check, the server's user is checked on the connection.
    int raw = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = Path("theirs/events");
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_FALSE(SocketEndpoint::PeerIsSameUser(raw));
    close(raw);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the server under another user took root for its own";
}
