/*
 * Checks how the titles of audio CDs are kept and read back: the defaults and the change flag of
 * CTitles, the 'cidb' file behind CCIDBRemote, and the resource file that CCDRemote reads. AudioCD
 * builds a table of contents from sector numbers, and a CTitles made from its disc ID is given
 * that table with SetTOC before titles are saved or read. The fixture points XDG_CONFIG_HOME at a
 * fresh directory, so File() names what Save has just written. The tests then look at the raw
 * big-endian fields, or spoil them with Put and read again.
 */
#include "base/Endian.h"
#include "src/audio/CTOC.h"
#include "src/audio/titles/CCIDBRemote.h"
#include "src/audio/titles/CTitles.h"
#include "resources/Resources.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A single-session audio CD in plain (hexadecimal) addresses.
CTOC AudioCD(const std::vector<long>& starts, long leadOut, UInt8 firstNumber = 1) {
    // The reply opens with a two-byte length, zero until the entries are in, and the first and
    // last session numbers, both 1.
    std::vector<char> reply = {0, 0, 1, 1};
    auto add = [&](UInt8 point, long sector) {
        long a = sector + 150;
        // An entry is 11 bytes, with its point in byte 3 and its address as minute, second and
        // frame in bytes 8 to 10. There are 75 frames to a second and 4500 to a minute, and
        // addresses run 150 frames ahead of sectors: sector 30000 becomes 30150, which is 6:42:00.
        char d[11] = {1, 0x10, 0, char(point), 0, 0, 0, 0, char(a / 4500), char(a / 75 % 60), char(a % 75)};
        reply.insert(reply.end(), d, d + 11);
    };
    for (size_t i = 0; i < starts.size(); ++i)
        add(UInt8(firstNumber + i), starts[i]);
    // Point 0xA2 is the lead-out, the address where the last track ends.
    add(0xA2, leadOut);
    // The length doesn't count its own two bytes. Two tracks and the lead-out make 4 + 3 * 11 = 37
    // bytes, so 35 is stored.
    WriteBE16(reinterpret_cast<UInt8*>(reply.data()), UInt16(reply.size() - 2));
    CTOC toc;
    toc.InitializeFromDeviceTOC(reply.data(), long(reply.size()), true, -1);
    return toc;
}

std::string U(const TCFString& text) {
    char out[1024];
    text.UTF8(sizeof out - 1, out);
    return out;
}

std::vector<UInt8> Bytes(const fs::path& path) {
    // A file that can't be opened gives an empty vector rather than an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& path, const std::vector<UInt8>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class TitleFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(OpenApplicationResFile((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str()), 0);
        // mkdtemp writes the directory's name over the X's, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/kavor-cidb-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDir = pattern;
        const char* old = getenv("XDG_CONFIG_HOME");
        // The value is copied before setenv runs, since setenv may overwrite the storage getenv
        // pointed to. An unset variable is kept as an empty string, which TearDown turns back into
        // unset.
        fOld = old ? old : "";
        setenv("XDG_CONFIG_HOME", fDir.c_str(), 1);
    }
    void TearDown() override {
        if (fOld.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", fOld.c_str(), 1);
        fs::remove_all(fDir);
    }
    fs::path File() { return fDir / "CD Info.cidb"; }

    fs::path fDir;
    std::string fOld;
};

TEST_F(TitleFileTest, DefaultsAndChanges) {
    CTOC toc = AudioCD({0, 15000, 30000}, 45000);
    CTitles titles(toc.GetDiscID(), 0);
    // With 0 passed as the track count, the count comes from the top byte of the disc ID.
    EXPECT_EQ(titles.GetLastIndex(), 3);
    EXPECT_FALSE(titles.HasCustomTitles());
    EXPECT_FALSE(titles.IsChanged());
    EXPECT_EQ(U(DefaultTitleForTrack(7)), "Track  7");
    EXPECT_EQ(U(DefaultTitleForTrack(12)), "Track 12");
    EXPECT_EQ(U(titles.GetTrackTitle(2)), "Track  2");
    EXPECT_EQ(U(titles.GetDiscTitle()), "Audio CD");
    // A count that is passed wins over the ID, whose top byte 0x0C stands for 12 tracks.
    EXPECT_EQ(CTitles(0x0C000000, 15).GetLastIndex(), 15);

    // Setting the title a track already shows is no change, but the comparison minds case: a small
    // t is enough to raise the flag.
    titles.SetTrackTitle(2, TCFString("Track  2"));
    EXPECT_FALSE(titles.IsChanged());
    titles.SetTrackTitle(2, TCFString("track  2"));
    EXPECT_TRUE(titles.IsChanged());
    // The disc has tracks 1 to 3, so writes to 4 and -1 are dropped, and reading track 4 still
    // answers with the defaults.
    titles.SetTrackTitle(4, TCFString("beyond"));
    titles.SetTrackArtist(-1, TCFString("before"));
    EXPECT_EQ(U(titles.GetTrackTitle(4)), "Track  4");
    EXPECT_TRUE(titles.GetTrackArtist(4).IsEmpty());
    // An empty title brings the default back.
    titles.SetTrackTitle(2, TCFString(""));
    EXPECT_EQ(U(titles.GetTrackTitle(2)), "Track  2");
    // Nothing was saved without a table of contents to key the file.
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(TitleFileTest, TheFirstWriteMakesTheFileAroundTheAlbum) {
    CTOC toc = AudioCD({0, 15000}, 30000);
    {
        CTitles titles(toc.GetDiscID(), 0);
        titles.SetTOC(&toc);
        titles.SetDiscTitle(TCFString("Blue"));
        titles.SetTrackArtist(1, TCFString("Ann"));
        titles.SetTrackYear(2, 1999);
        titles.Save(false);
        EXPECT_TRUE(titles.HasCustomTitles());
    }
    std::vector<UInt8> file = Bytes(File());
    ASSERT_GE(file.size(), 32u);
    EXPECT_EQ(ReadBE32(&file[0]), UInt32('cidb'));
    EXPECT_EQ(ReadBE32(&file[4]), 20u);
    EXPECT_EQ(ReadBE16(&file[12]), 1u);
    EXPECT_EQ(ReadBE32(&file[20]), UInt32('albm'));
    UInt32 size = ReadBE32(&file[24]);
    EXPECT_EQ(size % 1024, 0u);
    // Header, one album and an index with one entry fill the file: the total at offset 8 has to
    // match its real size, and the index offset at 16 is that total less 36.
    EXPECT_EQ(ReadBE32(&file[8]), 20 + size + 36);
    EXPECT_EQ(ReadBE32(&file[16]), 20 + size);
    EXPECT_EQ(file.size(), 20 + size + 36);
    const UInt8* index = &file[20 + size];
    EXPECT_EQ(ReadBE32(index), UInt32('indx'));
    // The index has 12 bytes of tag, length and count, then 24 bytes an entry, so one disc makes
    // 36. Within the entry the album's offset sits at byte 16 and the disc ID at byte 20.
    EXPECT_EQ(ReadBE32(index + 4), 36u);
    EXPECT_EQ(ReadBE32(index + 8), 1u);
    EXPECT_EQ(ReadBE32(index + 12 + 16), 20u);
    // The id: two tracks, the lead-out at 30150 = 6:42:00.
    EXPECT_EQ(ReadBE32(index + 12 + 20), 0x02062A00u);
    // The album's first item is the disc title.
    EXPECT_EQ(ReadBE32(&file[32]), UInt32('anam'));
    // An item's length covers 10 bytes besides the text and two bytes for each character: 18 for
    // Blue.
    EXPECT_EQ(ReadBE32(&file[36]), 10u + 2 * 4);

    CTitles back(toc.GetDiscID(), 0);
    back.SetTOC(&toc);
    EXPECT_EQ(back.Read(), 0);
    EXPECT_TRUE(back.HasCustomTitles());
    EXPECT_EQ(U(back.GetDiscTitle()), "Blue");
    EXPECT_EQ(U(back.GetTrackArtist(1)), "Ann");
    EXPECT_EQ(back.GetTrackYear(2), 1999u);
    EXPECT_EQ(U(back.GetTrackTitle(1)), "Track  1");
    // Filling in titles from the file doesn't count as a change.
    EXPECT_FALSE(back.IsChanged());
}

TEST_F(TitleFileTest, RewritesInPlaceThenMovesToAHole) {
    CTOC one = AudioCD({0, 15000}, 30000);
    CTOC two = AudioCD({0}, 20000);
    auto write = [&](CTOC& toc, const TCFString& title) {
        CTitles titles(toc.GetDiscID(), 0);
        titles.SetTOC(&toc);
        titles.SetDiscTitle(title);
        titles.Save(false);
    };
    write(one, TCFString("First"));
    write(two, TCFString("Second"));
    size_t before = Bytes(File()).size();
    // Again is as long as First, so the record fits where it was: the file keeps its size and the
    // album stays at offset 20.
    write(one, TCFString("Again"));
    std::vector<UInt8> file = Bytes(File());
    EXPECT_EQ(file.size(), before);
    EXPECT_EQ(ReadBE32(&file[20]), UInt32('albm'));

    std::string longTitle(255, 'x');
    write(one, TCFString(longTitle.c_str()));
    write(one, TCFString((longTitle + "y").c_str()));
    for (int i = 0; i < 4; ++i)
        write(one, TCFString((std::to_string(i) + longTitle).c_str()));
    // 255 characters at most: the record of the first disc grew only by the texts that fit.
    CTitles many(one.GetDiscID(), 0);
    many.SetTOC(&one);
    for (short t = 1; t <= 2; ++t) {
        // Six texts of 255 characters at two bytes each take 3060 bytes, which the old record
        // can't hold. The album has to move, and its old place at offset 20 becomes a hole.
        many.SetTrackTitle(t, TCFString(longTitle.c_str()));
        many.SetTrackArtist(t, TCFString(longTitle.c_str()));
        many.SetTrackComposer(t, TCFString(longTitle.c_str()));
    }
    many.Save(false);
    file = Bytes(File());
    EXPECT_GT(file.size(), before);
    EXPECT_EQ(ReadBE32(&file[20]), UInt32('hole'));
    EXPECT_EQ(ReadBE32(&file[8]), file.size());

    CTitles back(one.GetDiscID(), 0);
    back.SetTOC(&one);
    EXPECT_EQ(back.Read(), 0);
    EXPECT_EQ(U(back.GetTrackComposer(2)), longTitle);
    CTitles other(two.GetDiscID(), 0);
    other.SetTOC(&two);
    // The second disc must still be found through the index after the first has moved.
    EXPECT_EQ(other.Read(), 0);
    EXPECT_EQ(U(other.GetDiscTitle()), "Second");
}

TEST_F(TitleFileTest, BadFilesAreLeftAlone) {
    CTOC toc = AudioCD({0, 15000}, 30000);
    std::vector<UInt8> good;
    {
        CTitles titles(toc.GetDiscID(), 0);
        titles.SetTOC(&toc);
        titles.SetDiscTitle(TCFString("Blue"));
        titles.Save(false);
    }
    good = Bytes(File());
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
    };
    std::vector<UInt8> version2 = good, notIndex = good, shortIndex = good, pastEnd = good;
    WriteBE16(&version2[12], 2);
    WriteBE32(&notIndex[ReadBE32(&good[16])], 'indX');
    // A length of 12 has room for the tag, length and count alone, while the count still claims
    // one entry of 24 bytes.
    WriteBE32(&shortIndex[ReadBE32(&good[16]) + 4], 12);
    // At 24 bytes an entry this count asks for 0x180000000 bytes, more than a 32-bit product can
    // hold.
    WriteBE32(&pastEnd[ReadBE32(&good[16]) + 8], 0x10000000);
    // Cutting at 31 leaves one byte less than the 20-byte file header and the 12 bytes that open a
    // record.
    for (const Case& c : std::vector<Case>{{"short", std::vector<UInt8>(good.begin(), good.begin() + 31)},
                                           {"version 2", version2},
                                           {"not an index", notIndex},
                                           {"index shorter than its entries", shortIndex},
                                           {"count past the end", pastEnd}}) {
        Put(File(), c.bytes);
        CTitles titles(toc.GetDiscID(), 0);
        titles.SetTOC(&toc);
        EXPECT_EQ(CCIDBRemote::GetTitles(titles), -12345) << c.what;
        titles.SetDiscTitle(TCFString("Red"));
        // Writing has to refuse as well as reading, and the next check compares every byte to show
        // that the file wasn't touched.
        EXPECT_EQ(CCIDBRemote::PutTitles(titles), -50) << c.what;
        EXPECT_EQ(Bytes(File()), c.bytes) << c.what;
        titles.SetDiscTitle(TCFString("Audio CD"));
        titles.SetDiscTitle(TCFString("Red"));
        // With the table of contents gone, the changed titles have no key to be saved under when
        // they go out of scope.
        titles.SetTOC(nullptr);
    }
}

TEST_F(TitleFileTest, HashesKeepTrackNumbersApart) {
    CTOC plain = AudioCD({0, 15000}, 30000, 1);
    CTOC renumbered = AudioCD({0, 15000}, 30000, 2);
    unsigned long a[4], b[4];
    // Both discs share the track count and lead-out that make up the ID. Only the first track's
    // number differs, and it shows in the hash.
    EXPECT_EQ(CCIDBRemote::GetDiscHashAndID(plain, a), CCIDBRemote::GetDiscHashAndID(renumbered, b));
    EXPECT_NE(std::vector<unsigned long>(a, a + 4), std::vector<unsigned long>(b, b + 4));
    CTOC empty;
    // The array still holds the hash of the first disc, so the zeros checked next come from this
    // call.
    EXPECT_EQ(CCIDBRemote::GetDiscHashAndID(empty, a), 0u);
    EXPECT_EQ(std::vector<unsigned long>(a, a + 4), std::vector<unsigned long>(4, 0));
}

} // namespace

namespace {

TEST_F(TitleFileTest, AnAlbumThatClaimsToRunPastTheFileIsNotRead) {
    CTOC toc = AudioCD({0, 15000}, 30000);
    {
        CTitles titles(toc.GetDiscID(), 0);
        titles.SetTOC(&toc);
        titles.SetDiscTitle(TCFString("Blue"));
        titles.Save(false);
    }
    std::vector<UInt8> file = Bytes(File());
    // The header and index stay intact, so the refusal has to come from the album's own size. The
    // value is nearly 4 GiB unsigned and -256 as a signed number, and the record can have neither
    // length.
    WriteBE32(&file[24], 0xFFFFFF00);
    Put(File(), file);
    CTitles titles(toc.GetDiscID(), 0);
    titles.SetTOC(&toc);
    EXPECT_EQ(CCIDBRemote::GetTitles(titles), -12345);
    EXPECT_EQ(U(titles.GetDiscTitle()), "Audio CD");
}

} // namespace

#include "base/MacMemory.h"
#include "resources/ResourceForkFiles.h"
#include "src/audio/titles/CCDRemote.h"
#include "src/foundation/files/TFSSpec.h"

namespace {

// A string list: a count, then length-prefixed strings.
std::vector<UInt8> StringList(const std::vector<std::string>& items) {
    // The count is two bytes, high byte first, and each length is one byte, so an item can have
    // 255 bytes at most. A, B and C become 0 3, 1 'A', 1 'B', 1 'C'.
    std::vector<UInt8> out = {UInt8(items.size() >> 8), UInt8(items.size())};
    for (const std::string& item : items) {
        out.push_back(UInt8(item.size()));
        out.insert(out.end(), item.begin(), item.end());
    }
    return out;
}

void Add(const std::vector<UInt8>& bytes, ResType type, short id) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    // The handle belongs to the current resource file from here on, so it must not be disposed of
    // by the caller.
    AddResource(h, type, id, reinterpret_cast<const unsigned char*>("\x00"));
}

TEST_F(TitleFileTest, TheCDRemoteFileNamesListedDiscs) {
    CTOC toc = AudioCD({0, 4500, 9000, 13500, 18000, 22500}, 27000);
    unsigned long id = toc.GetDiscID();
    {
        CTitles titles(id, 0);
        // A missing file answers 1, apart from the -12345 for a file that doesn't list the disc,
        // checked at the end.
        EXPECT_EQ(CCDRemote::GetTitles(titles), 1) << "no file";
    }
    EXPECT_EQ(CCDRemote::GetRemoteModDate(), 0u);

    TFSSpec spec((fDir / "CD Remote Programs").c_str());
    FSSpec file = spec.GetFSSpec();
    FSpCreateResFile(&file, 'ZAv3', 'pref', 0);
    ASSERT_EQ(ResError(), noErr);
    short previous = CurResFile();
    // Opening makes the new file the current one, which is where Add puts its resources; previous
    // is kept to switch back after closing.
    short ref = FSpOpenResFile(&file, 3);
    ASSERT_GT(ref, 0);
    // After a four-byte count, each entry pairs a four-byte disc ID with the two-byte number of
    // its resources. The disc comes second, so the search has to get past the entry for ID 1.
    std::vector<UInt8> index = {0, 0, 0, 2, 0, 0, 0, 1, 0, 7};
    index.insert(index.end(), {UInt8(id >> 24), UInt8(id >> 16), UInt8(id >> 8), UInt8(id), 0, 9});
    Add(index, 'IndX', 128);
    Add(StringList({"A", "B", "C"}), 'STR#', 9);
    // Two track numbers follow the count, 3 and 5. They say where the strings after the disc title
    // go: B to track 3 and C to track 5, while track 4 keeps its default.
    Add({0, 2, 0, 0x03, 0, 0x05}, 'ProG', 9);
    // Artists don't go through the track numbers: after the disc's artist they count up from track
    // 1, so Two lands on track 2 and track 3 has none.
    Add(StringList({"Disc artist", "One", "Two"}), 'ART#', 9);
    CloseResFile(ref);
    UseResFile(previous);

    CTitles titles(id, 0);
    EXPECT_EQ(CCDRemote::GetTitles(titles), 0);
    EXPECT_EQ(U(titles.GetDiscTitle()), "A");
    EXPECT_EQ(U(titles.GetTrackTitle(3)), "B");
    EXPECT_EQ(U(titles.GetTrackTitle(5)), "C");
    EXPECT_EQ(U(titles.GetTrackTitle(4)), "Track  4");
    EXPECT_EQ(U(titles.GetDiscArtist()), "Disc artist");
    EXPECT_EQ(U(titles.GetTrackArtist(2)), "Two");
    EXPECT_TRUE(titles.GetTrackArtist(3).IsEmpty());
    EXPECT_NE(CCDRemote::GetRemoteModDate(), 0u);

    CTitles unknown(0x01000000, 0);
    EXPECT_EQ(CCDRemote::GetTitles(unknown), -12345);
}

} // namespace
