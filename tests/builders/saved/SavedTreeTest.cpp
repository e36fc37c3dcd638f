// Saved trees: a tree written as a stream and read back whole; the layout of
// the stream and its records; streams of the older formats; and streams that
// are damaged or made up, which must fail with a code and never leave a
// pointer, handle or contents object taken from the file.
#include "MemorySaver.h"

#include "../../support/ScratchFolderTest.h"
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/saving/ISOSavedNode.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/builders/iso/tISOVolumeRef.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/LException.h"
#include "text/TextEncodings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string Text(const TCFString& s) {
    char buffer[1024];
    return s.UTF8(sizeof buffer - 1, buffer);
}

// A missing string prints as a visible mark, so a node without a name differs from one with an
// empty name when descriptions are compared.
std::string Text(CFStringRef s) { return s ? Text(TCFString(s)) : std::string("<null>"); }

// Pascal string: the first byte is the length and the text follows without a terminator.
std::string PString(const UInt8* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Longer than the 31 characters a saved short name can hold, so this name survives a save only
// through its Unicode form. The tests also rely on it sorting before alpha.txt.
const char kLongName[] = "A name of forty characters exactly, yes!";
static_assert(sizeof kLongName - 1 == 40);

// One line per entry, depth first, with everything a saved tree keeps.
void Describe(CISODir* dir, std::vector<std::string>& out, const std::string& indent) {
    // Entries count from 1; index 0 would be the directory's own node.
    for (long i = 1; i <= dir->GetNumItems(); ++i) {
        tISONode node = *dir->GetNodePtr(i);
        char line[512];
        // The memory-file and owned-handle bits are masked out because a reopened tree does not
        // have them; with them, the memory file would differ after every round trip. A folder's
        // length is printed as 0, so that field is compared for files only.
        std::snprintf(line, sizeof line,
                      "%s%s dir=%d enc=%u utc=%u,%u,%u,%u,%u iso=%s.%s A=%02x B=%02x C=%02x vol=%d pos=%d cat=%u "
                      "len=%lld rsrc=%d",
                      indent.c_str(), Text(node.macName).c_str(), node.subdirectory ? 1 : 0, node.nameEncoding,
                      node.utcCreationDate, node.utcContentModDate, node.utcAttributeModDate, node.utcAccessDate,
                      node.utcBackupDate, PString(node.isoName).c_str(), PString(node.isoExtension).c_str(),
                      node.flagsA, node.flagsB, UInt8(node.flagsC & ~(kISONodeMemoryFile | kISONodeOwnedHandle)),
                      node.fileRef.vRefNum, int(node.position), node.catalogID,
                      static_cast<long long>(node.subdirectory ? 0 : node.dataLength.Value()), node.resourceLength);
        out.push_back(line);
        if (node.subdirectory) {
            CISODir* sub = node.subdirectory;
            // The folder's own IDs live in its contents object and not in the entry, so they get a
            // line of their own.
            std::snprintf(line, sizeof line, "%s  [src=%u cat=%u]", indent.c_str(), sub->fSourceDirID, sub->fCatalogID);
            out.push_back(line);
            Describe(sub, out, indent + "  ");
        }
    }
}

std::vector<std::string> Describe(CISOBuilder& builder) {
    std::vector<std::string> out;
    CISORootDir* root = builder.GetRoot();
    out.push_back("root " + Text(root->OwnNode().macName));
    Describe(root, out, "");
    return out;
}

// The names of the records of a current-format stream, in stream order.
std::vector<std::string> RecordNames(const std::vector<UInt8>& stream) {
    std::vector<std::string> names;
    // Records begin after two 2048-byte blocks, the header and the volume descriptor. Each has a
    // 16-byte head whose last word gives the length of the node that follows, so the walk needs no
    // knowledge of the tree's shape.
    for (size_t at = 4096; at + 16 <= stream.size();) {
        EXPECT_EQ(ReadBE32(&stream[at]), UInt32('KNDE'));
        UInt32 length = ReadBE32(&stream[at + 12]);
        const UInt8* node = &stream[at + 16];
        // The count of UTF-16 units is at 296 in the saved node and the big-endian units follow
        // from 298.
        UInt16 n = ReadBE16(node + 296);
        std::vector<UniChar> units(n);
        for (UInt16 i = 0; i < n; ++i) units[i] = ReadBE16(node + 298 + 2 * i);
        names.push_back(Text(TCFString(n, units.data())));
        at += 16 + length;
    }
    return names;
}

// Disc/
//   alpha.txt          5 bytes
//   Beta/b.txt
//   Zeta/z.txt, Zeta/deep/d.txt
//   and a 40-character memory file added by program
class SavedTreeTest : public ScratchFolderTest {
protected:
    SavedTreeTest() : ScratchFolderTest("saved-tree") {}

    // The folders are listed parents first, since mkdir makes one level at a time.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        for (const char* dir : {"Disc", "Disc/Beta", "Disc/Zeta", "Disc/Zeta/deep"})
            ASSERT_EQ(mkdir(Path(dir).c_str(), 0755), 0);
        WriteFile("Disc/alpha.txt", "hello");
        WriteFile("Disc/Beta/b.txt", "b");
        WriteFile("Disc/Zeta/z.txt", "zz");
        WriteFile("Disc/Zeta/deep/d.txt", "ddd");
    }

    // Builds the tree in a fixed order: contents, sorting, ISO names, then the changes by index.
    // Sorted, the root holds the long name at 1, alpha.txt at 2, Beta at 3 and Zeta at 4, and the
    // tests below use these indices.
    void MakeTree(CISOBuilder& builder) {
        TCFString name("Disc");
        ASSERT_EQ(builder.AddHFSNode(0, TFSSpec(Path("Disc").c_str()), &name, 1, nullptr, nullptr), noErr);
        Handle data = NewHandle(3);
        ASSERT_EQ(builder.AddMemoryFile(0, TCFString(kLongName, kCFStringEncodingUTF8), data, 1, nullptr), noErr);
        ASSERT_EQ(builder.SortByMacNames(0, 1), noErr);
        // Must come before the name set by hand, which has to be the last one given to alpha.txt.
        ASSERT_EQ(builder.CreateISONames(0, 1), noErr);
        // Layout positions and a hand-set ISO name come back too.
        CISORootDir* root = builder.GetRoot();
        // Positions 11 to 14 are distinct, so entries that swapped places or lost their position
        // would show.
        for (long i = 1; i <= root->GetNumItems(); ++i) root->SetNodePos(i, 10 + i);
        // The literal is split because A is a hex digit: written as one, the escape would run on
        // into the name and spoil the length byte.
        const UInt8 base[] = "\x06" "ALPHA_";
        const UInt8 extension[] = "\x03" "TXT";
        ASSERT_EQ(root->SetISOName(base, extension, 2), noErr);
    }

    CISOBuilder fBuilder;
};

TEST_F(SavedTreeTest, TreeComesBackWithOrderDatesNamesPositionsAndCatalogIDs) {
    MakeTree(fBuilder);
    MemorySaver saver;
    fBuilder.Save(saver);

    CISOBuilder reopened;
    MemorySaver reader(saver.fStream);
    reopened.Open(reader);
    // The reader must use up the stream exactly; bytes left over would mean that the entry counts
    // and the records disagree.
    EXPECT_EQ(reader.fPosition, reader.fStream.size());
    std::vector<std::string> before = Describe(fBuilder), after = Describe(reopened);
    EXPECT_EQ(after, before);
    ASSERT_GE(after.size(), 3u);
    EXPECT_NE(after[1].find(kLongName), std::string::npos) << after[1];
    EXPECT_NE(after[2].find("iso=ALPHA_.TXT"), std::string::npos) << after[2];
    EXPECT_NE(after[2].find("A=80"), std::string::npos) << "UTC dates flag: " << after[2];
    EXPECT_EQ(std::memcmp(reopened.GetPrivate()->fPVD, fBuilder.GetPrivate()->fPVD, 2048), 0);

    // Saving does not change the tree: a second save gives the same stream.
    MemorySaver again;
    // Saved from the reopened tree, so this also shows that what Open leaves out, such as the
    // memory file's flags, makes no difference to the stream.
    reopened.Save(again);
    EXPECT_EQ(again.fStream, saver.fStream);
}

TEST_F(SavedTreeTest, StreamHasHeaderDescriptorAndEachDirectorysEntriesTogetherDepthFirst) {
    MakeTree(fBuilder);
    MemorySaver saver;
    fBuilder.Save(saver);
    const std::vector<UInt8>& s = saver.fStream;
    ASSERT_GT(s.size(), 4096u);
    EXPECT_EQ(ReadBE32(&s[0]), UInt32('KISO'));
    EXPECT_EQ(ReadBE32(&s[4]), 1u);
    EXPECT_EQ(ReadBE32(&s[8]), 1u);
    EXPECT_TRUE(std::all_of(s.begin() + 12, s.begin() + 2048, [](UInt8 b) { return b == 0; }));
    // An ISO 9660 primary volume descriptor: type 1, then the standard identifier.
    EXPECT_EQ(s[2048], 1);
    EXPECT_EQ(std::memcmp(&s[2049], "CD001", 5), 0);
    // The first record, the root's, states format 2 and revision 3, the values that tell a reader
    // how to take the node after it.
    EXPECT_EQ(ReadBE32(&s[4096 + 4]), 2u);
    EXPECT_EQ(ReadBE32(&s[4096 + 8]), 3u);
    // All four entries of the root come before anything inside Beta or Zeta. Zeta's own two
    // entries, deep and z.txt, likewise precede d.txt, so a folder's contents never split the list
    // it stands in.
    std::vector<std::string> expected = {"Disc", kLongName, "alpha.txt", "Beta", "Zeta",
                                         "b.txt", "deep", "z.txt", "d.txt"};
    EXPECT_EQ(RecordNames(s), expected);
}

TEST_F(SavedTreeTest, SavedNodeLengthsAndTheShortNameOfALongName) {
    struct Case {
        // The length is 296 fixed bytes, 2 for the unit count and 2 for each unit, rounded up to a
        // multiple of 4. For abcde that is 296 + 2 + 10 = 308; abcdef gives 310, so 312; the empty
        // name 298, so 300; forty characters 378, so 380.
        const char* name;
        long savedLength;
    } cases[] = {{"abcde", 308}, {"abcdef", 312}, {"", 300}, {kLongName, 296 + 84}};
    for (const Case& c : cases) {
        tISONode node;
        ClearISONode(node);
        // The node holds a plain reference that outlives the temporary string, so it is retained
        // here and released by hand after the save.
        node.macName = TCFString(c.name, kCFStringEncodingUTF8).Retain();
        MemorySaver saver;
        std::vector<char> buffer(2048);
        SaveNodeRecord(saver, buffer.data(), node, nullptr);
        CFRelease(node.macName);
        // The stream also has the 16-byte record head, which the length stored in that head does
        // not count.
        ASSERT_EQ(long(saver.fStream.size()), 16 + c.savedLength) << c.name;
        EXPECT_EQ(long(ReadBE32(&saver.fStream[12])), c.savedLength) << c.name;
        const UInt8* saved = &saver.fStream[16];
        std::string shortName = PString(saved + 12);
        // Up to 31 characters the short name is the name itself. For a longer one only its size is
        // checked, not how it was shortened.
        if (std::strlen(c.name) <= 31)
            EXPECT_EQ(shortName, c.name);
        else
            EXPECT_EQ(shortName.size(), 31u) << shortName;
    }
}

TEST_F(SavedTreeTest, MemoryFilesComeBackWithoutDataAndWithoutAHandle) {
    MakeTree(fBuilder);
    MemorySaver saver;
    fBuilder.Save(saver);
    CISOBuilder reopened;
    MemorySaver reader(saver.fStream);
    reopened.Open(reader);
    // The memory file is entry 1 because its name sorts first.
    tISONode* node = reopened.GetRoot()->GetNodePtr(1);
    ASSERT_EQ(Text(node->macName), kLongName);
    EXPECT_EQ(node->dataSource, nullptr);
    EXPECT_EQ(node->flagsC & (kISONodeMemoryFile | kISONodeOwnedHandle), 0);
}

TEST_F(SavedTreeTest, VolumesOfTheTreeAreCountedAndItemsOfAnOfflineVolumeDropped) {
    MakeTree(fBuilder);
    CArray volumes(sizeof(tISOVolumeRef), 2);
    // Nodes are tallied by volume. The memory file belongs to none, so a single volume is found.
    fBuilder.GetVolumeRefs(volumes);
    ASSERT_EQ(volumes.GetNumItems(), 1);
    tISOVolumeRef ref;
    volumes.GetArrayItem(&ref, 1);
    EXPECT_EQ(ref.fileCount, 4u);   // alpha, b, z, d; not the memory file
    EXPECT_EQ(ref.folderCount, 4u); // Disc, Beta, Zeta, deep
    // Zeta also holds an item of no volume, so it outlives its volume.
    UInt32 zeta = fBuilder.GetRoot()->GetSubDir(4)->GetID();
    // Added after the counts are checked, so as not to blur them, and before the save, so that it
    // is in the stream.
    ASSERT_EQ(fBuilder.AddMemoryFile(zeta, TCFString("kept"), NewHandle(1), 1, nullptr), noErr);

    MemorySaver saver;
    fBuilder.Save(saver);
    CISOBuilder reopened;
    MemorySaver reader(saver.fStream);
    // Only the reader's table changes: the saved volume number now maps to the offline mark while
    // the stream stays as written.
    reader.fVolumes[ref.vRefNum] = CISOSaver::kOfflineVolume;
    reopened.Open(reader);
    reopened.RemoveOfflineItems();
    std::vector<std::string> names;
    CISORootDir* root = reopened.GetRoot();
    for (long i = 1; i <= root->GetNumItems(); ++i) names.push_back(Text(root->GetNodePtr(i)->macName));
    // alpha.txt and Beta go with their volume. Zeta stays for the sake of its one remaining item,
    // and moves up from index 4 to 2.
    EXPECT_EQ(names, (std::vector<std::string>{kLongName, "Zeta"}));
    CISODir* kept = root->GetSubDir(2);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetNumItems(), 1);
    EXPECT_EQ(Text(kept->GetNodePtr(1)->macName), "kept");
    // The array still held one volume from before, so a count of zero shows both that it is filled
    // afresh and that the surviving Zeta no longer counts for the lost volume.
    reopened.GetVolumeRefs(volumes);
    EXPECT_EQ(volumes.GetNumItems(), 0);
}

// A stream built by hand: descriptor, then records made by the caller.
std::vector<UInt8> Descriptor() {
    std::vector<UInt8> pvd(2048, 0);
    pvd[0] = 1;
    std::memcpy(&pvd[1], "cd001", 5); // compared ignoring case
    return pvd;
}

// A record of the first format: 256 bytes with no head. A nonzero word at 0, once a pointer, marks
// a folder, and the number of its entries is at 220. The IDs 77 and 88 are arbitrary values for
// the test to find again.
std::vector<UInt8> V1Node(const char* name, bool directory, UInt32 entries, UInt32 dataLength) {
    std::vector<UInt8> r(256, 0);
    WriteBE32(&r[0], directory ? 0x1234 : 0);
    r[12] = UInt8(std::strlen(name));
    std::memcpy(&r[13], name, r[12]);
    WriteBE32(&r[148], dataLength);
    WriteBE32(&r[212], 77);
    WriteBE32(&r[216], 88);
    WriteBE32(&r[220], entries);
    return r;
}

void Append(std::vector<UInt8>& to, const std::vector<UInt8>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// This format has no header block: the stream starts with the descriptor and the records follow at
// 2048. The root promises two entries, so Folder and top.txt are read first and inner.txt, the one
// entry of Folder, comes after both.
TEST(SavedTreeFormats, FirstFormatOpensWithNamesFromTheStoredStrings) {
    std::vector<UInt8> s = Descriptor();
    Append(s, V1Node("Old Disc", true, 2, 0));
    Append(s, V1Node("Folder", true, 1, 0));
    Append(s, V1Node("top.txt", false, 0, 1234));
    Append(s, V1Node("inner.txt", false, 0, 5));
    CISOBuilder builder;
    MemorySaver reader(s);
    builder.Open(reader);
    EXPECT_EQ(reader.fPosition, s.size());
    std::vector<std::string> names;
    CISORootDir* root = builder.GetRoot();
    EXPECT_EQ(Text(root->OwnNode().macName), "Old Disc");
    ASSERT_EQ(root->GetNumItems(), 2);
    EXPECT_EQ(Text(root->GetNodePtr(1)->macName), "Folder");
    EXPECT_EQ(Text(root->GetNodePtr(2)->macName), "top.txt");
    EXPECT_EQ(root->GetNodePtr(2)->dataLength.Value(), 1234);
    // The record keeps no encoding, so the application's own is assumed.
    EXPECT_EQ(root->GetNodePtr(2)->nameEncoding, GetApplicationTextEncoding());
    CISODir* folder = root->GetSubDir(1);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->fSourceDirID, 77u);
    EXPECT_EQ(folder->fCatalogID, 88u);
    ASSERT_EQ(folder->GetNumItems(), 1);
    EXPECT_EQ(Text(folder->GetNodePtr(1)->macName), "inner.txt");
}

// A record of format 2 with the given revision and saved-node bytes.
std::vector<UInt8> V2Record(UInt32 revision, const std::vector<UInt8>& saved) {
    // The 16-byte head holds the magic, format 2, the revision and the length of the node, each a
    // big-endian word.
    std::vector<UInt8> r(16, 0);
    WriteBE32(&r[0], 'KNDE');
    WriteBE32(&r[4], 2);
    WriteBE32(&r[8], revision);
    WriteBE32(&r[12], UInt32(saved.size()));
    Append(r, saved);
    return r;
}

std::vector<UInt8> Header(UInt32 version = 1) {
    std::vector<UInt8> h(2048, 0);
    WriteBE32(&h[0], 'KISO');
    WriteBE32(&h[4], version);
    WriteBE32(&h[8], 1);
    return h;
}

// A revision 2 node ends at 236 bytes, before the place of the Unicode name, so the short name at
// 12 is all there is. The entry count is at 232.
std::vector<UInt8> Rev2Node(const char* name, bool directory, UInt32 entries) {
    std::vector<UInt8> r(236, 0);
    WriteBE32(&r[0], directory ? 1 : 0);
    r[12] = UInt8(std::strlen(name));
    std::memcpy(&r[13], name, r[12]);
    // Set on purpose, so that the test can see the flag being cleared on opening and not merely
    // absent.
    r[58] = kISONodeUTCDates;
    WriteBE32(&r[232], entries);
    return r;
}

TEST(SavedTreeFormats, RevisionTwoOpensWithoutUTCDatesInTheApplicationsEncoding) {
    std::vector<UInt8> s = Header();
    Append(s, Descriptor());
    Append(s, V2Record(2, Rev2Node("Disc", true, 1)));
    Append(s, V2Record(2, Rev2Node("file", false, 0)));
    CISOBuilder builder;
    MemorySaver reader(s);
    builder.Open(reader);
    tISONode* node = builder.GetRoot()->GetNodePtr(1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Text(node->macName), "file");
    EXPECT_EQ(node->flagsA & kISONodeUTCDates, 0);
    EXPECT_EQ(node->nameEncoding, GetApplicationTextEncoding());
}

// A current stream of a root with one file, made by a builder.
std::vector<UInt8> SmallStream() {
    CISOBuilder builder;
    builder.GetPrivate()->fRoot = new CISORootDir(0, 0, TCFString("Disc"), nullptr);
    Handle data = NewHandle(1);
    EXPECT_EQ(builder.AddMemoryFile(0, TCFString("file"), data, 1, nullptr), noErr);
    MemorySaver saver;
    builder.Save(saver);
    return saver.fStream;
}

// Turns the outcome of an opening into a code, with noErr for success. Exceptions of other types
// pass through and fail the test.
OSErr OpenError(const std::vector<UInt8>& stream) {
    CISOBuilder builder;
    MemorySaver reader(stream);
    try {
        builder.Open(reader);
    } catch (const LException& e) {
        return OSErr(e.GetErrorCode());
    }
    return noErr;
}

TEST(SavedTreeFormats, DamagedStreamsFailWithACode) {
    const size_t root = 4096, saved = root + 16;
    // Each case spoils one thing in a fresh stream; the intact one proves that the failures come
    // from the damage. The root's node is 308 bytes long, so a name of 100 units would end at 298
    // + 200 = 498, past its record. Contradictions within the data give paramErr, while data that
    // runs out gives eofErr, as when the root claims more entries than the one that follows.
    struct Case {
        const char* what;
        std::function<void(std::vector<UInt8>&)> damage;
        OSErr expected;
    } cases[] = {
        {"intact", [](std::vector<UInt8>&) {}, noErr},
        {"stream version 2", [](std::vector<UInt8>& s) { WriteBE32(&s[4], 2); }, paramErr},
        {"no CD001", [](std::vector<UInt8>& s) { s[2049] = 'X'; }, paramErr},
        {"node magic", [=](std::vector<UInt8>& s) { s[root] = 'X'; }, paramErr},
        {"node format 3", [=](std::vector<UInt8>& s) { WriteBE32(&s[root + 4], 3); }, paramErr},
        {"length 200", [=](std::vector<UInt8>& s) { WriteBE32(&s[root + 12], 200); }, paramErr},
        {"length 3000", [=](std::vector<UInt8>& s) { WriteBE32(&s[root + 12], 3000); }, paramErr},
        {"length 0xFFFFFFFF", [=](std::vector<UInt8>& s) { WriteBE32(&s[root + 12], 0xFFFFFFFF); }, paramErr},
        {"name of 256 units", [=](std::vector<UInt8>& s) { WriteBE16(&s[saved + 296], 256); }, paramErr},
        {"name past the record", [=](std::vector<UInt8>& s) { WriteBE16(&s[saved + 296], 100); }, paramErr},
        {"cut short", [](std::vector<UInt8>& s) { s.resize(s.size() - 10); }, eofErr},
        {"entry count beyond the stream", [=](std::vector<UInt8>& s) { WriteBE32(&s[saved + 232], 0xFFFFFFFF); },
         eofErr},
        {"empty", [](std::vector<UInt8>& s) { s.clear(); }, eofErr},
    };
    for (const Case& c : cases) {
        std::vector<UInt8> stream = SmallStream();
        c.damage(stream);
        EXPECT_EQ(OpenError(stream), c.expected) << c.what;
    }
}

TEST(SavedTreeFormats, PointersAndPointerFlagsAreNeverTakenFromAFile) {
    std::vector<UInt8> s = SmallStream();
    // Steps over the root's record and the head of the next: 4096 + 16 + 308 + 16 = 4436, the
    // start of the file's node.
    size_t file = 4096 + 16 + ReadBE32(&s[4096 + 12]) + 16;
    WriteBE32(&s[file + 148], 0xDEADBEEF);
    // The flags claim that the made-up word refers to live memory. If they were believed, the
    // builder could later use or release an address that came from the file.
    s[file + 58] |= kISONodeVirtualFile | kISONodeBorrowed;
    s[file + 61] |= kISONodeMemoryFile | kISONodeOwnedHandle;
    CISOBuilder builder;
    MemorySaver reader(s);
    builder.Open(reader);
    tISONode* node = builder.GetRoot()->GetNodePtr(1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->dataSource, nullptr);
    EXPECT_EQ(node->subdirectory, nullptr);
    EXPECT_EQ(node->flagsA & (kISONodeVirtualFile | kISONodeBorrowed), 0);
    EXPECT_EQ(node->flagsC & (kISONodeMemoryFile | kISONodeOwnedHandle), 0);
}

TEST(SavedTreeFormats, TooDeepATreeIsRefused) {
    std::vector<UInt8> s = Header();
    Append(s, Descriptor());
    // Every folder promises one entry, so the stream also ends one record short. Without a depth
    // limit the result would be eofErr; paramErr shows that the limit was met first.
    for (int level = 0; level < 200; ++level) Append(s, V2Record(2, Rev2Node("d", true, 1)));
    EXPECT_EQ(OpenError(s), paramErr);
}

TEST(SavedConfiguration, RecordLayoutAndNamingThree) {
    EXPECT_EQ(sizeof(tISOBuilderConfiguration), 876u);
    CISOBuilder builder;
    builder.SetNaming(CISOBuilder::kNamingJoliet);
    builder.SetLanguage(2);
    builder.SetAppendVersionNumbers(1);
    builder.SetUseAppleExtensions(0);
    builder.SetWritePregap(1);
    builder.SetResolveAliasOption(2);
    std::memcpy(builder.GetPrivate()->fSessionDescription, "session!", 8);
    tISOBuilderConfiguration config;
    // The filler makes untouched bytes visible: byte 511 must be cleared, while 512, where the
    // volume table starts, must still hold 0xEE.
    std::memset(config.bytes, 0xEE, sizeof config.bytes);
    builder.GetConfiguration(config, 1);
    const UInt8* c = config.bytes;
    EXPECT_EQ(ReadBE32(c), UInt32('ISOC'));
    EXPECT_EQ(ReadBE32(c + 4), 1u);
    EXPECT_EQ(c[8], 1);  // naming 3 is stored as 1 with the Joliet byte
    EXPECT_EQ(c[21], 1);
    EXPECT_EQ(c[10], 2);
    EXPECT_EQ(ReadBE16(c + 12), UInt16(builder.GetSectorSize()));
    EXPECT_EQ(c[16], 1);
    EXPECT_EQ(c[17], 0);
    EXPECT_EQ(c[18], 1);
    EXPECT_EQ(c[20], 2);
    EXPECT_EQ(std::memcmp(c + 44, "session!", 8), 0);
    EXPECT_EQ(c[511], 0);
    EXPECT_EQ(c[512], 0xEE) << "the volume table is the document saver's";

    CISOBuilder other;
    other.SetConfiguration(config, 1);
    EXPECT_EQ(other.GetNaming(), CISOBuilder::kNamingJoliet);
    EXPECT_EQ(other.GetLanguage(), 2);
    EXPECT_EQ(other.GetAppendVersionNumbers(), 1);
    EXPECT_EQ(other.GetUseAppleExtensions(), 0);
    EXPECT_EQ(other.GetWritePregap(), 1);
    EXPECT_EQ(other.GetResolveAliasOption(), 2);
    EXPECT_EQ(std::memcmp(other.GetPrivate()->fSessionDescription, "session!", 8), 0);

    // c still points into the same record, so the text stored there a moment ago must now be wiped
    // and not just left alone.
    builder.GetConfiguration(config, 0);
    EXPECT_EQ(c[44], 0) << "no session description unless asked for";
}

TEST(SavedConfiguration, ARecordWithoutTheMagicRaisesOnlyWhenAsked) {
    tISOBuilderConfiguration config = {};
    CISOBuilder builder;
    builder.SetLanguage(5);
    // The zeroed record lacks the magic but carries another language. If it were applied all the
    // same, the language would change from 5 to 1.
    config.bytes[10] = 1;
    EXPECT_NO_THROW(builder.SetConfiguration(config, 0));
    EXPECT_EQ(builder.GetLanguage(), 5);
    try {
        builder.SetConfiguration(config, 1);
        ADD_FAILURE() << "no failure raised";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
}

} // namespace
