// Reading sessions back from hand-made volumes: what a record becomes, what
// damaged records give, the Joliet descriptor search, the check that a disc
// is the one a tree refers to, and the session builder's room check.
#include "SessionTestSupport.h"

#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/sessions/CSessionBuilder.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/builders/sessions/tISOScannerInfo.h"
#include "src/builders/sessions/tSessionDescription.h"
#include "support/FailureCode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sessiontest;

namespace {

TCFString Name(const char* utf8) { return TCFString(utf8, kCFStringEncodingUTF8); }

// The index counts from 1. One byte of the buffer is held back for the terminating zero.
std::string NameOf(CISODir& dir, long index) {
    TCFString name;
    dir.GetMacName(name, index);
    char out[256] = "";
    name.UTF8(sizeof out - 1, out);
    return out;
}

// Names come in the directory's own order, so comparing the vectors checks the order of the
// entries too.
std::vector<std::string> Names(CISODir& dir) {
    std::vector<std::string> names;
    for (long i = 1; i <= dir.GetNumItems(); ++i) names.push_back(NameOf(dir, i));
    return names;
}

// Import reports what it found in the info it is given, but here that is a copy. A test that wants
// the resulting flags calls Import itself, as XAAndAppleFieldsAreRead does.
SInt32 ImportCode(CISOBuilder& builder, const std::string& image, tISOScannerInfo info = {}) {
    MemoryReader reader(image);
    return CodeOf([&] { builder.Import(reader, info); });
}

// The tiny volume with the root's entries after its own and parent records
// replaced.
std::string WithRootEntries(const std::string& entries) {
    std::string image = TinyImage();
    // Put overwrites no more bytes than it is given, so without clearing the sector the old A.TXT
    // record could remain behind shorter entries.
    Put(image, 19, 0, std::string(kSector, '\0'));
    // The own and parent records take 34 bytes each, so the entries start at byte 68. Entries too
    // long for the sector run on into sector 20.
    Put(image, 19, 0, OwnRecord(19) + ParentRecord(19) + entries);
    return image;
}

} // namespace

TEST(SessionRecords, ImportReadsTheTreeAndTheSessionDescription) {
    CISOBuilder builder;
    tISOScannerInfo info;
    info.sessionNumber = 1;
    ASSERT_EQ(ImportCode(builder, TinyImage("TINY VOLUME"), info), 0);
    CISORootDir* root = builder.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Names(*root), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(builder.GetVolumeName(), Name("TINY VOLUME"));
    tISONode node;
    ASSERT_EQ(root->GetNode(1, node), 0);
    EXPECT_EQ(node.dataStart, 18u);
    EXPECT_EQ(node.dataLength, Int64(5));
    EXPECT_EQ(GetISONodeFinderFlags(node) & kISOFinderInvisible, 0);

    tSessionDescription description;
    builder.GetSessionDescription(description);
    EXPECT_EQ(description.sessionNumber, 1);
    // This is the space size in the volume descriptor, 24 sectors, not a sum over the files.
    EXPECT_EQ(description.size, 24u);
    EXPECT_EQ(description.jolietIndex, 0);
    EXPECT_NE(description.date, 0u);
    EXPECT_TRUE(builder.ReferencesExistingSession());
    EXPECT_EQ(builder.GetReferencedSessionName(), Name("TINY VOLUME"));
    // A numbered session is written in XA sectors.
    EXPECT_EQ(builder.GetSectorSize(), 2056);
}

TEST(SessionRecords, WithoutAJolietDescriptorNamingThreeKeepsTheISONames) {
    CISOBuilder builder;
    // TinyImage has its terminator at sector 17, right behind the primary descriptor, so the
    // search for a Joliet one ends with nothing. The import then falls back on the primary tree
    // instead of failing.
    builder.SetNaming(CISOBuilder::kNamingJoliet);
    tISOScannerInfo info;
    info.sessionNumber = 1;
    ASSERT_EQ(ImportCode(builder, TinyImage(), info), 0);
    EXPECT_EQ(Names(*builder.GetRoot()), std::vector<std::string>{"A.TXT"});
    tSessionDescription description;
    builder.GetSessionDescription(description);
    EXPECT_EQ(description.jolietIndex, 0);
    EXPECT_FALSE(info.flags & tISOScannerInfo::kJoliet);
}

TEST(SessionRecords, ForksMarksAndExtentsOfRecords) {
    // A resource fork's record gives its fork to the file record behind it;
    // one at the end of a directory has no file and is dropped. A location
    // above 0x1000000 lies in an earlier session. Two extents of one file
    // make one entry.
    std::string entries = Record(20, 7, 0x04, "A.TXT;1") + Record(18, 5, 0, "A.TXT;1") +
                          Record(0x1000000 + 18, 3, 0, "B.TXT;1") + Record(18, 2048, 0x80, "BIG.BIN;1") +
                          Record(19, 100, 0, "BIG.BIN;1") + Record(21, 9, 0x04, "Z.TXT;1");
    CISOBuilder builder;
    ASSERT_EQ(ImportCode(builder, WithRootEntries(entries)), 0);
    CISORootDir& root = *builder.GetRoot();
    // Six records make three entries: the fork record in front of A.TXT joins it, the two BIG.BIN
    // records join each other, and the fork of Z.TXT is dropped.
    ASSERT_EQ(Names(root), (std::vector<std::string>{"A.TXT", "B.TXT", "BIG.BIN"}));
    tISONode a, b, big;
    root.GetNode(1, a);
    root.GetNode(2, b);
    root.GetNode(3, big);
    EXPECT_EQ(a.resourceStart, 20u);
    EXPECT_EQ(a.resourceLength, 7);
    EXPECT_EQ(a.dataStart, 18u);
    EXPECT_EQ(root.GetSessionState(1), 0);
    // The location 0x1000000 + 18 is split in two: sector 18 becomes the start, and the part above
    // it survives as session state 1.
    EXPECT_EQ(b.dataStart, 18u);
    EXPECT_EQ(root.GetSessionState(2), 1);
    // Flag 0x80 on the first extent says that more follows. The lengths add up, 2048 + 100 = 2148,
    // and the second extent starts at sector 19, directly behind the first.
    EXPECT_EQ(big.dataLength, Int64(2148));
}

TEST(SessionRecords, XAAndAppleFieldsAreRead) {
    std::string xa(14, '\0');
    xa[4] = 0x15; // form 2, executable bits
    xa[5] = 0x44;
    xa[6] = 'X';
    xa[7] = 'A';
    xa[8] = 3;
    // The Apple field names its own length, 0x0e: 4 bytes of header, 8 of type and creator and 2
    // of Finder flags make 14. The pieces with unprintable bytes are built with explicit lengths,
    // as the zero at the end would otherwise be cut off.
    std::string apple = std::string("AA\x0e\x02", 4) + "TEXTttxt" + std::string("\x40\x00", 2);
    std::string entries = Record(18, 4096, 0, "MOVIE.DAT;1", xa) + Record(18, 5, 0, "NOTE.TXT;1", apple);
    CISOBuilder builder;
    tISOScannerInfo info;
    // Import is called directly because the flags it sets in info are checked at the end.
    MemoryReader reader(WithRootEntries(entries));
    builder.Import(reader, info);
    CISORootDir& root = *builder.GetRoot();
    tISONode movie, note;
    root.GetNode(1, movie);
    root.GetNode(2, note);
    EXPECT_TRUE(movie.flagsC & kISONodeRealTime);
    // A form 2 file is recorded as if its sectors held 2048 bytes. The 4096 bytes are thus 2
    // sectors, and the node counts them as raw ones of 2352 bytes, 4704 in all.
    EXPECT_EQ(movie.dataLength, Int64(2 * 2352));
    EXPECT_TRUE(movie.flagsB & kISONodeExecutable);
    // The file number 3 from byte 8 of the XA field ends up in the top byte of the subheader.
    EXPECT_EQ(movie.subheader >> 24, 3u);
    EXPECT_EQ(GetISONodeFileType(note), OSType('TEXT'));
    EXPECT_TRUE(GetISONodeFinderFlags(note) & kISOFinderInvisible);
    EXPECT_EQ(info.flags & (tISOScannerInfo::kXA | tISOScannerInfo::kApple | tISOScannerInfo::kRealTime),
              tISOScannerInfo::kXA | tISOScannerInfo::kApple | tISOScannerInfo::kRealTime);
}

TEST(SessionRecords, DamagedVolumesGiveACodeAndLeaveNoTree) {
    // Sector 20 serves as the contents of a subdirectory, for damage that shows only when the
    // import goes down into it.
    auto withSector20 = [](const std::string& entries, const std::string& sector20) {
        std::string image = WithRootEntries(entries);
        Put(image, 20, 0, sector20);
        return image;
    };
    std::string shortRecord = Record(18, 5, 0, "A.TXT;1");
    // A record has 33 bytes in front of its name, so a length of 20 ends inside the fixed part.
    shortRecord[0] = 20;
    std::string longName = Record(18, 5, 0, "A.TXT;1");
    // The record is 40 bytes long, 33 plus the 7 of its name; a name of 40 would reach to byte 73.
    longName[32] = 40;
    std::string crossing;
    // With 200-character names a record takes 234 bytes. Eight of them end at 68 + 8 * 234 = 1940,
    // and the ninth would run to 2174, past the sector's 2048.
    for (char c = 'A'; c <= 'I'; ++c) crossing += Record(18, 5, 0, std::string(200, c));
    crossing = WithRootEntries(crossing);
    std::string badRoot = TinyImage();
    // The root's directory record sits at byte 156 of the descriptor, and its first byte is its
    // length, here 16.
    Put(badRoot, 16, 156, std::string(1, '\x10'));
    std::string notISO = TinyImage();
    Put(notISO, 16, 1, "CD002");
    // The length stands for 1048575 sectors in a volume of 24.
    std::string huge = Record(20, 0x7FFFF800, 0x02, "HUGE");

    struct Case {
        const char* what;
        std::string image;
        SInt32 code;
    } cases[] = {
        {"record shorter than its fixed part", WithRootEntries(shortRecord), paramErr},
        {"name longer than its record", WithRootEntries(longName), paramErr},
        {"record across the sector's end", crossing, paramErr},
        {"root record too short", badRoot, paramErr},
        {"no ISO 9660 descriptor", notISO, paramErr},
        {"file past the volume's end", WithRootEntries(Record(23, 4096, 0, "B.TXT;1")), paramErr},
        {"directory listing itself", WithRootEntries(Record(19, 2048, 0x02, "LOOP")), paramErr},
        {"directory of no length", WithRootEntries(Record(20, 0, 0x02, "EMPTY")), paramErr},
        {"directory past the volume's end", WithRootEntries(huge), paramErr},
        {"directory whose first record points elsewhere",
         withSector20(Record(20, 2048, 0x02, "SUB"), OwnRecord(21) + ParentRecord(19)), -17035},
        {"directory pointing back at its parent",
         withSector20(Record(20, 2048, 0x02, "SUB"), OwnRecord(20) + ParentRecord(19) + Record(19, 2048, 0x02, "UP")),
         paramErr},
    };
    // A subdirectory whose own record names another sector has a code of its own, -17035; the
    // other cases give paramErr. Directories that lead back to themselves or a parent must end in
    // an error too, as following them would not come to an end. Whatever the damage, no half-read
    // tree may stay behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CISOBuilder builder;
        EXPECT_EQ(ImportCode(builder, c.image), c.code);
        EXPECT_EQ(builder.GetRoot(), nullptr);
    }
}

TEST(SessionRecords, TreesDeeperThanTheLimitAreRefused) {
    auto chain = [](long levels) {
        std::string image = TinyImage();
        // The root is at sector 19 and the directories below it follow one per sector, so 20
        // levels fill sectors 19 to 39.
        long last = 19 + levels;
        // The volume size has to grow with the chain. With the 24 sectors of TinyImage the deeper
        // directories would lie past the volume's end, and the same paramErr would come from that
        // check instead of the depth limit.
        Put(image, 16, 0, Descriptor(1, "DEEP", UInt32(last + 1), 19));
        for (long s = 19; s <= last; ++s) {
            // The root is its own parent; the others name the sector before theirs.
            std::string records = OwnRecord(UInt32(s)) + ParentRecord(UInt32(s == 19 ? 19 : s - 1));
            if (s < last) records += Record(UInt32(s + 1), 2048, 0x02, "D");
            Put(image, s, 0, records);
        }
        return image;
    };
    CISOBuilder deep;
    EXPECT_EQ(ImportCode(deep, chain(CISODir::kMaxSessionDepth + 2)), paramErr);
    CISOBuilder fine;
    EXPECT_EQ(ImportCode(fine, chain(20)), 0);
}

TEST(SessionRecords, TheJolietDescriptorIsLookedForAtPositionsOneToNine) {
    // Positions count from the primary descriptor at sector 16, so position 1 is sector 17. An
    // argument of 0 leaves that feature out, because the loop starts at 1.
    auto descriptors = [](long jolietAt, long terminatorAt, long brokenAt) {
        std::string image(40 * kSector, '\0');
        Put(image, 16, 0, Descriptor(1, "V", 40, 19));
        for (long i = 1; i <= 12; ++i) {
            std::string d = Descriptor(2, "V", 40, 19);
            // The escape sequence at byte 88 is what makes a supplementary descriptor a Joliet
            // one; the others of type 2 must be passed over.
            if (i == jolietAt) Put(d, 0, 88, "%/@");
            if (i == terminatorAt) d = Descriptor(255, "", 0, 0);
            if (i == brokenAt) d[1] = 'X';
            Put(image, 16 + i, 0, d);
        }
        return image;
    };
    struct Case {
        // An expected 0 means none was found, as position 0 is the primary descriptor. Position 9
        // is still searched and 10 is not. A terminator or a broken identifier at 2 ends the
        // search before 3, while a terminator at 4 comes too late to matter.
        long jolietAt, terminatorAt, brokenAt, expected;
    } cases[] = {
        {1, 0, 0, 1}, {9, 0, 0, 9}, {10, 0, 0, 0}, {3, 2, 0, 0}, {3, 0, 2, 0}, {3, 4, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jolietAt);
        MemoryReader reader(descriptors(c.jolietAt, c.terminatorAt, c.brokenAt));
        std::vector<char> buffer(kSector);
        EXPECT_EQ(CISOBuilder::FindJolietSVD(reader, 0, buffer.data()), c.expected);
    }
}

TEST(SessionRecords, ImportWithJolietTakesTheJolietTreeAndNames) {
    std::string image(24 * kSector, '\0');
    Put(image, 16, 0, Descriptor(1, "ISO_NAME", 24, 19));
    std::string svd = Descriptor(2, "", 24, 20);
    Put(svd, 0, 88, "%/@");
    std::string volume = std::string("\0J\0o\0l\0i\0e\0t", 12);
    // The name is big-endian UTF-16 and padded with zeros to the full 32 bytes, which also
    // replaces the spaces Descriptor put there.
    Put(svd, 0, 40, volume + std::string(32 - volume.size(), '\0'));
    Put(image, 17, 0, svd);
    Put(image, 18, 0, Descriptor(255, "", 0, 0));
    // Both trees list the same data at sector 21, so the name alone tells which of them was read.
    Put(image, 19, 0, OwnRecord(19) + ParentRecord(19) + Record(21, 5, 0, "LONG_NAM.TXT;1"));
    // 15 characters of two bytes make the 30. The literal is split before the last "1" because
    // "\01" would be read as a single octal escape. The version ";1" is dropped on import.
    std::string name = std::string("\0L\0o\0n\0g\0 \0n\0a\0m\0e\0.\0t\0x\0t\0;\0" "1", 30);
    Put(image, 20, 0, OwnRecord(20) + ParentRecord(20) + Record(21, 5, 0, name));

    CISOBuilder builder;
    builder.SetNaming(CISOBuilder::kNamingJoliet);
    tISOScannerInfo info;
    info.sessionNumber = 2;
    ASSERT_EQ(ImportCode(builder, image, info), 0);
    EXPECT_EQ(Names(*builder.GetRoot()), std::vector<std::string>{"Long name.txt"});
    EXPECT_EQ(builder.GetVolumeName(), Name("Joliet"));
    tSessionDescription description;
    builder.GetSessionDescription(description);
    EXPECT_EQ(description.jolietIndex, 1);
}

TEST(SessionRecords, IsCorrectDiscComparesNameDateAndSize) {
    // 32 characters fill the descriptor's name field completely, which allows a difference in the
    // very last one.
    const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    CISOBuilder builder;
    UInt32 root = 0;
    ASSERT_EQ(builder.AddDirectory(0, Name("NEW"), nullptr, &root), 0);
    {
        MemoryReader unrelated(TinyImage("OTHER"));
        EXPECT_TRUE(builder.IsCorrectDisc(unrelated)); // no session referred to yet
    }
    tISOScannerInfo info;
    info.sessionNumber = 1;
    MemoryReader original(TinyImage(name));
    builder.AppendTo(original, info, 0, 1);
    ASSERT_TRUE(builder.ReferencesExistingSession());

    std::string otherSize = TinyImage(name);
    // The space size at byte 80 is stored in both byte orders, so both copies change from 24 to 25
    // (0x19).
    Put(otherSize, 16, 80, std::string("\x19\0\0\0\0\0\0\x19", 8));
    struct Case {
        const char* what;
        std::string image;
        bool correct;
    } cases[] = {
        {"the same disc", TinyImage(name), true},
        {"a name differing after 31 characters", TinyImage(name.substr(0, 31) + "X"), true},
        {"a name differing in case only", TinyImage("abcdefghijklmnopqrstuvwxyz012345"), true},
        {"another name", TinyImage("XBCDEFGHIJKLMNOPQRSTUVWXYZ012345"), false},
        {"another date", TinyImage(name, "2021010203040500"), false},
        {"another size", otherSize, false},
    };
    // The comparison covers the first 31 characters of the name and ignores case, so the second
    // and third cases still pass. The cases that must fail differ in one thing each, which shows
    // that name, date and size are checked separately.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryReader reader(c.image);
        EXPECT_EQ(builder.IsCorrectDisc(reader), c.correct);
    }
}

TEST(SessionRecords, TheSessionNameTravelsWithTheConfiguration) {
    CISOBuilder builder;
    UInt32 root = 0;
    ASSERT_EQ(builder.AddDirectory(0, Name("NEW"), nullptr, &root), 0);
    tISOScannerInfo info;
    info.sessionNumber = 3;
    MemoryReader reader(TinyImage("SESSION NAME"));
    builder.AppendTo(reader, info, 0, 0);

    tISOBuilderConfiguration config;
    builder.GetConfiguration(config, 1);
    EXPECT_EQ(CISOBuilder::GetSessionNameFromConfResource(config), Name("SESSION NAME"));
    // The same config is filled again without the session name. An empty name must come back:
    // neither the earlier one nor an error.
    builder.GetConfiguration(config, 0);
    EXPECT_EQ(CISOBuilder::GetSessionNameFromConfResource(config), TCFString());
    // Once its first byte is changed, the data is no longer taken for a configuration; that is a
    // failure, unlike a configuration without a name.
    config.bytes[0] = 'X';
    EXPECT_EQ(CodeOf([&] { CISOBuilder::GetSessionNameFromConfResource(config); }), paramErr);
}

TEST(SessionRecords, AppendingAVolumeWithoutADescriptorChangesNothing) {
    CISOBuilder builder;
    UInt32 root = 0;
    ASSERT_EQ(builder.AddDirectory(0, Name("NEW"), nullptr, &root), 0);
    UInt32 count = builder.GetWriteCount();
    tISOScannerInfo info;
    info.sessionNumber = 1;
    // Sectors full of zeros hold no descriptor identifier. AppendTo takes this as nothing to merge
    // and returns normally instead of failing.
    MemoryReader reader(std::string(24 * kSector, '\0'));
    builder.AppendTo(reader, info, 0, 1);
    // The write count goes up by one even though the tree stays as it was, so a higher count does
    // not prove that a session was merged.
    EXPECT_EQ(builder.GetWriteCount(), count + 1);
    EXPECT_EQ(builder.GetRoot()->GetNumItems(), 0);
    EXPECT_FALSE(builder.ReferencesExistingSession());
}

TEST(SessionRecords, TheSessionBuilderNeedsRoomInFrontOfTheFirstFile) {
    // The first file lies at sector 18; a directory area takes more.
    CSessionBuilder builder;
    builder.ReadDiscImage(new MemoryReader(TinyImage()), 24);
    EXPECT_EQ(builder.GetFirstDataSector(), 18);
    // Volume descriptors start at sector 16, so a file at 18 leaves just two sectors in front of
    // it, too few once path tables and directories have to fit there as well. The build is refused
    // before anything is written.
    EXPECT_EQ(CodeOf([&] { builder.PrepareToBuild(); }), CSessionBuilder::kDirectoryAreaTooLargeErr);
}
