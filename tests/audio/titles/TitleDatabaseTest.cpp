/*
 * Tests looking up a CD's titles, from the query sent to the server to the fields filled in
 * CTitles. The fixture points XDG_CONFIG_HOME at a temporary directory, and a test writes the
 * address of its loopback server into titles.conf there before it calls UCDDB::GetTitles. Replies
 * are canned by each test's handler, which runs on the server's thread, and the requests recorded
 * by the server are compared afterwards. Messages to the user are read from the alerts the base
 * fixture records. The last test goes below UCDDB and drives the library's own control and idle
 * callback.
 */
#include "tests/ui/ProgressFixture.h"
#include "tests/audio/titles/FakeCDDBServer.h"

#include "src/audio/CTOC.h"
#include "src/audio/titles/CDDBBinding.h"
#include "src/audio/titles/CTitles.h"
#include "src/audio/titles/UCDDB.h"
#include "src/foundation/messages/CMessenger.h"
#include "src/foundation/messages/UMessenger.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using cddbtest::AudioCD;
using cddbtest::FakeCDDBServer;

// Makes the reply to a read command, closed by the line with a single dot. The protocol numbers
// tracks from 0 while the titles count from 1, so TTITLE11 is "Song 12".
std::string Entry(int tracks) {
    std::string out = "210 rock 12345678 CD database entry follows\r\n# xmcd\r\nDTITLE=Ann / Blue\r\nDYEAR=1999\r\n";
    for (int i = 0; i < tracks; ++i)
        out += "TTITLE" + std::to_string(i) + "=Song " + std::to_string(i + 1) + "\r\n";
    return out + ".\r\n";
}

std::string U(const TCFString& text) {
    char out[512];
    text.UTF8(sizeof out - 1, out);
    return out;
}

class TitleDatabaseTest : public progress::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        char pattern[] = "/tmp/kavor-cddb-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDir = pattern;
        // The old value is copied because setenv may invalidate the pointer getenv returned. An
        // unset variable and an empty one are both kept as an empty string, and TearDown unsets
        // the variable for either.
        const char* old = getenv("XDG_CONFIG_HOME");
        fOld = old ? old : "";
        setenv("XDG_CONFIG_HOME", fDir.c_str(), 1);
        fs::create_directories(fDir / "Kavor");
    }
    void TearDown() override {
        if (fOld.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", fOld.c_str(), 1);
        // The messages made a messenger of their own; a later test may set another.
        delete UMessenger::DefaultMessenger();
        fs::remove_all(fDir);
        ProgressTest::TearDown();
    }
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before any look-up reads it.
    void UseServer(int port) {
        std::ofstream(fDir / "Kavor" / "titles.conf") << "# the test's server\nserver = 127.0.0.1:" << port
                                                        << "\ntimeout = 5\n";
    }
    // Looks for the message with this number anywhere inside the recorded alert texts, so other
    // words around it do no harm.
    bool Shown(short item) {
        std::string text = U(TCFString(UCDDB::kMessages, item));
        for (const AlertRequest& alert : fAlerts.shown)
            for (const std::string& t : alert.texts)
                if (t.find(text) != std::string::npos) return true;
        return false;
    }

    fs::path fDir;
    std::string fOld;
};

TEST_F(TitleDatabaseTest, AnExactMatchFillsTheDiscsTracksOnly) {
    // The query gets a single exact match, code 200, and anything else gets an entry of 14 tracks
    // for a disc that has 12.
    FakeCDDBServer server([](const std::string& request) {
        if (request.find("cmd=cddb+query") != std::string::npos) return std::string("200 rock 12345678 Ann / Blue\r\n");
        return Entry(14);
    });
    UseServer(server.Port());
    CTOC toc = AudioCD(12);
    CTitles titles(toc.GetDiscID(), 0);
    titles.SetTOC(&toc);
    EXPECT_EQ(UCDDB::GetTitles(&titles), 0);
    EXPECT_EQ(U(titles.GetDiscTitle()), "Blue");
    EXPECT_EQ(U(titles.GetDiscArtist()), "Ann");
    EXPECT_EQ(titles.GetDiscYear(), 1999u);
    EXPECT_EQ(U(titles.GetDiscGenreID()), "rock");
    EXPECT_EQ(U(titles.GetTrackTitle(12)), "Song 12");
    // The entry's last two titles have no track on the disc and are dropped.
    EXPECT_EQ(titles.GetLastIndex(), 12);
    EXPECT_TRUE(titles.HasCustomTitles());
    EXPECT_FALSE(titles.IsChanged());
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    char id[16];
    std::snprintf(id, sizeof id, "%08lx", UCDDB::GetCDDBID(toc));
    // The query carries the id, the number of tracks and then the starts with 150 sectors added.
    EXPECT_NE(requests[0].find(std::string("cmd=cddb+query+") + id + "+12+150+15150+"), std::string::npos)
        << requests[0];
    // The category and id come from the server's answer to the query, not from the id worked out
    // for the disc.
    EXPECT_NE(requests[1].find("cmd=cddb+read+rock+12345678"), std::string::npos) << requests[1];
    EXPECT_TRUE(fs::exists(fDir / "CD Info.cidb"));
}

// The first digit of the program's short version, as the service keeps it.
std::string ProgramVersionDigit() {
    Handle version = GetResource('vers', 1);
    // A 'vers' resource has six bytes of version and region data before the short version string,
    // whose length is byte 6; a shorter resource has no string to look at. The empty result makes
    // the calling test fail.
    if (!version || GetHandleSize(version) < 7) return "";
    const auto* bytes = reinterpret_cast<const UInt8*>(*version);
    for (int i = 0; i + 1 < bytes[6]; ++i)
        if (isdigit(bytes[7 + i])) return std::string(1, char(bytes[7 + i]));
    return "1";
}

// Composers come from credits whose role is Composer or begins with
// Songwriter, the first in order; other roles name no composer. The service
// hears the program's own version.
TEST_F(TitleDatabaseTest, ComposersComeFromTheCreditsAndTheClientGivesItsVersion) {
    FakeCDDBServer server([](const std::string& request) {
        if (request.find("cmd=cddb+query") != std::string::npos) return std::string("200 rock 12345678 Ann / Blue\r\n");
        // The two EXTD lines are one text continued, and the backslash and n inside them are the
        // format's own mark for a line break. That gives the credits Producer, Composer and
        // Composer, of which the first composer counts.
        return std::string("210 rock 12345678 CD database entry follows\r\nDTITLE=Ann / Blue\r\n"
                           "TTITLE0=One\r\nTTITLE1=Two\r\nTTITLE2=Three\r\n"
                           "EXTD=Producer: Bo\\nComposer: Ann Writer\r\nEXTD=\\nComposer: Later\r\n"
                           "EXTT0=Lyricist: Lee\\nSongwriter & arranger: Cy\r\n"
                           "EXTT1=Lyricist: Lee\\nsongwriter: lower case\r\nEXTT2=Composer\r\n.\r\n");
    });
    UseServer(server.Port());
    CTOC toc = AudioCD(3);
    CTitles titles(toc.GetDiscID(), 0);
    titles.SetTOC(&toc);
    EXPECT_EQ(UCDDB::GetTitles(&titles), 0);
    EXPECT_EQ(U(titles.GetDiscComposer()), "Ann Writer");
    // EXTT0 belongs to track 1, where "Songwriter & arranger" passes because only its beginning
    // has to match.
    EXPECT_EQ(U(titles.GetTrackComposer(1)), "Cy");
    // A role in lower case doesn't count, and on track 3 "Composer" stands without a colon and a
    // name, so both stay empty.
    EXPECT_EQ(U(titles.GetTrackComposer(2)), "");
    EXPECT_EQ(U(titles.GetTrackComposer(3)), "");
    EXPECT_EQ(U(titles.GetTrackTitle(3)), "Three");
    std::vector<std::string> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    std::string digit = ProgramVersionDigit();
    ASSERT_FALSE(digit.empty());
    EXPECT_NE(requests[0].find("+Kavor+" + digit + "&proto=6"), std::string::npos) << requests[0];
}

TEST_F(TitleDatabaseTest, NothingFoundAndNoServerAreToldAndEndQuietly) {
    struct Case {
        const char* what;
        std::string reply;
        short message;
    };
    // An empty reply stands for having no server at all, not for a server that stays silent.
    for (const Case& c : std::vector<Case>{{"not known", "202 No match for disc ID 12345678.\r\n", 8},
                                           {"server error", "", 6}}) {
        // Clears the alerts of the case before, so that Shown can only find a message from this
        // one.
        fAlerts.shown.clear();
        std::unique_ptr<FakeCDDBServer> server;
        if (!c.reply.empty()) {
            // The handler refers to c, which is fine since the server is destroyed at the end of
            // each pass of the loop.
            server = std::make_unique<FakeCDDBServer>([&](const std::string&) { return c.reply; });
            UseServer(server->Port());
        } else {
            // A port that was just free: nothing listens there.
            int port;
            {
                // This server lives just long enough to be given a port; its destructor gives the
                // port back, and a connection to it is then refused.
                FakeCDDBServer gone([](const std::string&) { return std::string("x"); });
                port = gone.Port();
            }
            UseServer(port);
        }
        CTOC toc = AudioCD(2);
        CTitles titles(toc.GetDiscID(), 0);
        titles.SetTOC(&toc);
        // The result is 0 even when the look-up finds nothing or fails; the alert is how the user
        // learns of it, and the titles keep their defaults.
        EXPECT_EQ(UCDDB::GetTitles(&titles), 0) << c.what;
        EXPECT_TRUE(Shown(c.message)) << c.what;
        EXPECT_EQ(U(titles.GetDiscTitle()), "Audio CD") << c.what;
        EXPECT_FALSE(titles.IsChanged()) << c.what;
    }
}

TEST_F(TitleDatabaseTest, WithoutAServerNothingIsAsked) {
    CTOC toc = AudioCD(2);
    CTitles titles(toc.GetDiscID(), 0);
    titles.SetTOC(&toc);
    // SetUp makes only the directory, so the file normally isn't there; removing a missing file is
    // no error, and the line pins the condition down.
    fs::remove(fDir / "Kavor" / "titles.conf");
    EXPECT_EQ(UCDDB::GetTitles(&titles), 0);
    EXPECT_TRUE(fAlerts.shown.empty());
}

// The library's idle time reaches the caller while a command waits; a
// cancel from there ends the command with the status the program never reports.
CddbObject sControl = nullptr;
// Shared with the callback, which is a plain function and can't capture anything. Comparing with
// exactly 3 sends the cancel once, even if further calls came.
int sIdleCalls = 0;
void CancelOnThirdIdle(intptr_t) {
    if (++sIdleCalls == 3) {
        int32_t result;
        CddbControl_Cancel(sControl, &result);
    }
}

TEST_F(TitleDatabaseTest, ACancelFromTheIdleTimeEndsAWaitingCommand) {
    // The empty reply keeps the connection open, and the timeout of 600 seconds is far off, so
    // only the cancel can end the command soon.
    FakeCDDBServer server([](const std::string&) { return std::string(); });
    std::ofstream(fDir / "Kavor" / "titles.conf") << "server = 127.0.0.1:" << server.Port() << "\ntimeout = 600\n";
    ASSERT_EQ(CDDBMachInit(), noErr);
    ASSERT_EQ(CddbMacInitialize(&sControl, 0), 0);
    CddbSetSynchronousIdleCallback(&CancelOnThirdIdle, 0);
    int32_t kind = 0;
    EXPECT_EQ(CddbControl_LookupMediaByToc(sControl, "150 15150 30150", 0, &kind), CDDBCarbonLib::kCancelled);
    // No idle call follows the one that cancelled.
    EXPECT_EQ(sIdleCalls, 3);
    // The callback uses sControl, so it is taken away before the control is released.
    CddbSetSynchronousIdleCallback(nullptr, 0);
    CddbReleaseObject(sControl);
    // The request had reached the server, so what was cancelled was the wait for its reply.
    EXPECT_EQ(server.Requests().size(), 1u);
}

} // namespace
