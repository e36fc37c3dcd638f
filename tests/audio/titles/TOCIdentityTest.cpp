/*
 * Checks the identity of a disc's table of contents and its saved form. MakeTOC builds a drive's
 * raw reply and lets CTOC parse it, and the first tests compare the ids and text derived from it
 * with known values and with libdiscid. The TOCRecordTest cases write records through a
 * CKavorSaver into a file in a temporary directory, then open that file again and restore from it.
 * A saver has to exchange its files and go out of scope before the file is opened for reading. The
 * last test sends a whole list of TOCs through CAudioDisc.
 */
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/audio/CTOC.h"
#include "src/audio/titles/UCDDB.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/files/CResFile.h"
#include "tests/support/FailureCode.h"

#include "base/Endian.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A single-session audio CD from BCD track starts (logical sectors) and its lead-out.
CTOC MakeTOC(const std::vector<long>& starts, long leadOut, UInt8 control = 0x10) {
    std::vector<char> reply = {0, 0, 1, 1};
    auto add = [&](UInt8 point, long sector) {
        long address = sector + 150;
        // Sector 15000 lies at address 15150, so m, s and f are 3, 22 and 0.
        UInt8 m = UInt8(address / 4500), s = UInt8(address / 75 % 60), f = UInt8(address % 75);
        // Puts the decimal digits into the two halves of the byte: 22 becomes 0x22. It holds for
        // values up to 99.
        auto bcd = [](UInt8 n) { return char((n / 10) << 4 | n % 10); };
        char bytes[11] = {1, char(control), 0, char(point), 0, 0, 0, 0, bcd(m), bcd(s), bcd(f)};
        reply.insert(reply.end(), bytes, bytes + 11);
    };
    // Track numbers are BCD as well, so the twelfth track goes in as 0x12.
    for (size_t i = 0; i < starts.size(); ++i)
        add(UInt8(((i + 1) / 10) << 4 | (i + 1) % 10), starts[i]);
    add(0xA2, leadOut);
    WriteBE16(reinterpret_cast<UInt8*>(reply.data()), UInt16(reply.size() - 2));
    CTOC toc;
    // The false goes with the BCD numbers written above; binary ones need true.
    toc.InitializeFromDeviceTOC(reply.data(), long(reply.size()), false, -1);
    return toc;
}

// Gives what the command prints on standard output, or an empty string if it can't be started.
// Errors are included only when the command redirects them itself.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    return out;
}

TEST(TOCIdentity, TheExampleDiscs) {
    CTOC two = MakeTOC({0, 15000}, 30000);
    // The tracks start at 2 and 202 seconds, whose digits add up to 6; from the first start to the
    // lead-out are 402 - 2 = 400 seconds, 0x0190; and there are 2 tracks. Together that is 06 0190
    // 02.
    EXPECT_EQ(UCDDB::GetCDDBID(two), 0x06019002u);
    char text[UCDDB::kTOCTextSize];
    UCDDB::GetCddbTOC(&two, text);
    // The start of each track and then the lead-out, all with the 150 sectors added.
    EXPECT_STREQ(text, "150 15150 30150");

    std::vector<long> starts;
    for (int i = 0; i < 12; ++i)
        starts.push_back(i * 15000);
    CTOC twelve = MakeTOC(starts, 200000);
    // The disc's own id is not the service's. Its top byte is the 12 tracks, and the remaining
    // digits read 44:28:50, which is the lead-out at 200000 + 150 sectors.
    EXPECT_EQ(twelve.GetDiscID(), 0x0C442850u);
    EXPECT_EQ(CTOC().GetDiscID(), 0u);
}

// The service's id as an independent library computes it, on random discs.
TEST(TOCIdentity, CDDBIdMatchesAnIndependentLibrary) {
    // The redirection brings Python's traceback into the output, where "Error" shows that the
    // import failed.
    if (Shell("/usr/bin/python3 -c 'import libdiscid' 2>&1").find("Error") != std::string::npos) {
        GTEST_SKIP() << "python3-libdiscid is not installed";
    }
    // The fixed seed gives the same discs on each run, so a mismatch can be repeated.
    std::mt19937 random(51);
    std::string script = "import libdiscid\n";
    std::string ours;
    for (int disc = 0; disc < 20; ++disc) {
        int tracks = 1 + int(random() % 99);
        std::vector<long> starts = {0};
        for (int t = 1; t < tracks; ++t)
            starts.push_back(starts.back() + 300 + long(random() % (350000 / tracks)));
        // Within the 90 minutes the library accepts.
        long leadOut = starts.back() + 300 + long(random() % (350000 / tracks));
        // Each step is below 300 + 350000 / tracks sectors, so even 99 tracks end before 29700 +
        // 350000 = 379700 sectors, about 84 minutes.
        CTOC toc = MakeTOC(starts, leadOut);
        std::string offsets;
        for (long s : starts)
            offsets += std::to_string(s + 150) + ",";
        // The library takes absolute addresses, hence the 150 added to the lead-out and to each
        // offset. Python accepts the comma left after the last offset.
        script += "print(libdiscid.put(1, " + std::to_string(tracks) + ", " + std::to_string(leadOut + 150) +
                  ", [" + offsets + "]).freedb_id)\n";
        char id[16];
        // The line break matches the one Python's print adds, so the two outputs can be compared
        // as whole strings.
        std::snprintf(id, sizeof id, "%08lx\n", UCDDB::GetCDDBID(toc));
        ours += id;
    }
    // The process id keeps test runs going on at the same time from overwriting each other's
    // script.
    fs::path file = fs::temp_directory_path() / ("kavor-discid-" + std::to_string(getpid()) + ".py");
    FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs(script.c_str(), out);
    std::fclose(out);
    std::string expected = Shell("/usr/bin/python3 " + file.string());
    fs::remove(file);
    EXPECT_EQ(expected, ours);
}

TEST(TOCIdentity, EqualByTheServiceId) {
    EXPECT_TRUE(MakeTOC({0, 15000}, 30000) == MakeTOC({0, 15000}, 30000));
    // 75 sectors are one second: track 2 then starts at 203 seconds instead of 202, and its digit
    // sum goes from 4 to 5. A shift within the same second would leave the service's id as it was.
    EXPECT_FALSE(MakeTOC({0, 15000}, 30000) == MakeTOC({0, 15075}, 30000));
}

class TOCRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kavor-toc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDir = pattern;
    }
    void TearDown() override { fs::remove_all(fDir); }
    TFSSpec Doc() { return TFSSpec((fDir / "Disc.kavor").c_str()); }
    // The caller has to keep the returned file for as long as it uses a saver built on the raw
    // pointer.
    std::unique_ptr<CResFile> Open() {
        auto file = std::make_unique<CResFile>();
        file->SetResolveAlias(false);
        file->Specify(Doc());
        file->Open(1);
        return file;
    }
    // Writes raw 'TOC ' 1 and reads it back into a TOC.
    OSErr RestoreRaw(const std::vector<UInt8>& bytes, CTOC& toc) {
        {
            // The block ends this saver before the file is opened again for reading.
            CKavorSaver saver(Doc());
            saver.SaveConfiguration(CTOC::kRecordType, 1, bytes.data(), long(bytes.size()));
            saver.ExchangeFiles();
        }
        auto file = Open();
        CKavorSaver reader(file.get(), false);
        return OSErr(CodeOf([&] { toc.Restore(reader, 1); }));
    }
    fs::path fDir;
};

TEST_F(TOCRecordTest, TwelveTracksRoundTripIn150Bytes) {
    std::vector<long> starts;
    for (int i = 0; i < 12; ++i)
        starts.push_back(i * 15000 + i);
    CTOC toc = MakeTOC(starts, 200000);
    {
        CKavorSaver saver(Doc());
        toc.Save(saver, 1);
        saver.ExchangeFiles();
    }
    auto file = Open();
    CKavorSaver reader(file.get(), false);
    // A header of 6 bytes and 12 bytes for each of the 12 tracks: 6 + 144 = 150.
    EXPECT_EQ(reader.GetConfigurationSize(CTOC::kRecordType, 1), 150);
    CTOC back;
    ASSERT_TRUE(back.Restore(reader, 1));
    // Nothing was saved under number 2; a missing record is reported by false and not by a
    // failure.
    EXPECT_FALSE(back.Restore(reader, 2));
    EXPECT_EQ(back.NumTracks(), 12);
    EXPECT_EQ(back.NumSessions(), 1);
    EXPECT_EQ(back.DiscType(), toc.DiscType());
    for (short n = 1; n <= 12; ++n) {
        EXPECT_EQ(back.TrackStart(n), toc.TrackStart(n));
        EXPECT_EQ(back.TrackSize(n), toc.TrackSize(n));
        EXPECT_EQ(back.Track(n).track, n);
        EXPECT_EQ(back.Track(n).adrControl, 0x10);
    }
    EXPECT_EQ(back.GetDiscID(), toc.GetDiscID());
}

TEST_F(TOCRecordTest, RecordsThatDoNotAddUpAreRefused) {
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        OSErr expected;
    };
    // The first two bytes are the count, high byte first. The record is then grown to its full
    // length for 100 tracks, so that only the count can be the reason for refusing it.
    std::vector<UInt8> hundred = {0, 100, 0, 1, 0, 0};
    hundred.resize(6 + 12 * 100);
    std::vector<UInt8> twoShort = {0, 2, 0, 1, 0, 0};
    // One byte less than the two announced entries need.
    twoShort.resize(6 + 12 * 2 - 1);
    std::vector<UInt8> empty = {0, 0, 0, 0, 0, 0};
    // 0xFF 0xFF reads as -1 in a signed count. The record with no tracks is the one case here that
    // is accepted.
    for (const Case& c : std::vector<Case>{{"count over 99", hundred, -50},
                                           {"entries cut short", twoShort, -50},
                                           {"header cut short", {0, 1, 0}, -50},
                                           {"negative count", {0xFF, 0xFF, 0, 1, 0, 0}, -50},
                                           {"no tracks", empty, 0}}) {
        // Starting from a TOC with one track shows both outcomes: a refused record leaves that
        // track in place, while the accepted empty one brings the count to 0.
        CTOC toc = MakeTOC({0}, 1000);
        EXPECT_EQ(RestoreRaw(c.bytes, toc), c.expected) << c.what;
        EXPECT_EQ(toc.NumTracks(), c.expected ? 1 : 0) << c.what;
    }
}

} // namespace

#include "src/disc/kinds/CAudioDisc.h"
#include "src/foundation/collections/CArray.h"

namespace {

TEST_F(TOCRecordTest, TheDiscsTOCListGoesAndComesBackInOrder) {
    CAudioDisc disc;
    // Each item has the size of a whole CTOC, so Add and GetArrayItem are given pointers to CTOC
    // objects.
    auto* list = new CArray(sizeof(CTOC), 3);
    CTOC first = MakeTOC({0, 15000}, 30000);
    CTOC second = MakeTOC({0}, 20000);
    list->Add(&first);
    list->Add(&second);
    disc.SetTocList(list);
    {
        CKavorSaver saver(Doc());
        disc.Save(saver);
        saver.ExchangeFiles();
    }
    auto file = Open();
    CKavorSaver reader(file.get(), true);
    CAudioDisc reopened;
    reopened.Open(reader);
    ASSERT_NE(reopened.GetTocList(), nullptr);
    ASSERT_EQ(reopened.GetTocList()->GetNumItems(), 2);
    CTOC back;
    // Items count from 1. The two discs differ in tracks and length, so a swapped order would show
    // in either comparison.
    reopened.GetTocList()->GetArrayItem(&back, 2);
    EXPECT_EQ(back.GetDiscID(), second.GetDiscID());
    EXPECT_EQ(back.NumTracks(), 1);
    reopened.GetTocList()->GetArrayItem(&back, 1);
    EXPECT_TRUE(back == first);
    // The lists of both discs are disposed of here explicitly, the one made above and the one that
    // Open produced.
    disc.DisposeTocList();
    reopened.DisposeTocList();
}

} // namespace
