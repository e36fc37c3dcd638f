// Editing a tree made by program: addressing by directory id and index,
// duplicates, moves, paths, flags and the write count.
#include "TreeTestSupport.h"

#include "base/MacMemory.h"
#include "src/builders/iso/VirtualFileContents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {
std::string Text(const TCFString& s) {
    char buffer[1024];
    return s.UTF8(sizeof buffer - 1, buffer);
}

// The handle belongs to the caller until a builder accepts it; tests that expect a refusal dispose
// of it themselves.
Handle MakeHandle(long size, UInt8 fill = 0) {
    Handle h = NewHandle(size);
    std::memset(*h, fill, size_t(size));
    return h;
}

// Vol / Docs (folder) / Docs/Sub (folder), and files a, b, c in the root.
class TreeEditTest : public ::testing::Test {
protected:
    // The first directory added becomes the root, and from then on directory id 0 stands for it.
    // The order of the calls fixes the root's indexes, which the tests count on: Docs 1, a 2, b 3,
    // c 4. Sub is entry 1 of Docs.
    void SetUp() override {
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Vol"), nullptr, &fRoot), noErr);
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Docs"), nullptr, &fDocs), noErr);
        ASSERT_EQ(fBuilder.AddDirectory(fDocs, TCFString("Sub"), nullptr, &fSub), noErr);
        for (const char* name : {"a", "b", "c"})
            ASSERT_EQ(fBuilder.AddMemoryFile(0, TCFString(name), MakeHandle(10), 1, nullptr), noErr);
    }

    std::string NameAt(UInt32 dir, long index) {
        TCFString name;
        EXPECT_EQ(fBuilder.GetName(dir, index, name), noErr);
        return Text(name);
    }

    TreeBuilder fBuilder;
    UInt32 fRoot = 0, fDocs = 0, fSub = 0;
};
} // namespace

TEST_F(TreeEditTest, FirstDirectoryBecomesTheRootAndIndexZeroNamesTheDirectoryItself) {
    CISORootDir* root = fBuilder.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetID(), fRoot);
    EXPECT_EQ(root->GetParent(), nullptr);
    // The root has no parent to hold an entry for it, so its own node 0 points back at it.
    EXPECT_EQ(root->GetNodePtr(0)->subdirectory, root);
    // Remove on the root directory itself succeeds and leaves it in place; dropping the tree takes
    // the builder's Remove with index 0.
    EXPECT_EQ(root->Remove(), noErr);
    EXPECT_EQ(fBuilder.GetRoot(), root);

    tISO9660Node info;
    ASSERT_EQ(fBuilder.GetNodeInfo(0, 0L, info), noErr);
    EXPECT_EQ(info.dirID, 0u);
    EXPECT_EQ(info.index, 0);
    // Index 0 with Sub's own id leads to its entry in the parent: the answer names Docs as the
    // directory and 1 as the index.
    ASSERT_EQ(fBuilder.GetNodeInfo(fSub, 0L, info), noErr);
    EXPECT_EQ(info.dirID, fDocs);
    EXPECT_EQ(info.index, 1);
    EXPECT_EQ(info.subdirectoryID, fSub);
    EXPECT_TRUE(info.flags & kISO9660Directory);
    EXPECT_EQ(NameAt(fSub, 0), "Sub");
    EXPECT_EQ(NameAt(0, 0), "Vol");
}

TEST_F(TreeEditTest, NamesArePerDirectoryAndDuplicatesIgnoreCase) {
    UInt32 again = 0;
    // A folder docs inside Docs is no clash, since names are compared among siblings.
    EXPECT_EQ(fBuilder.AddDirectory(fDocs, TCFString("docs"), nullptr, &again), noErr);
    EXPECT_EQ(fBuilder.AddDirectory(0, TCFString("DOCS"), nullptr, &again), dupFNErr);
    // The successful call before had stored an id here, so 0 shows that a refusal clears it.
    EXPECT_EQ(again, 0u);
    // A refused handle stays the caller's.
    Handle refused = MakeHandle(1);
    EXPECT_EQ(fBuilder.AddMemoryFile(0, TCFString("A"), refused, 1, nullptr), dupFNErr);
    DisposeHandle(refused);
    // Index 2 is a; its new name B meets the sibling b.
    EXPECT_EQ(fBuilder.Rename(0, 2L, TCFString("B")), dupFNErr);
    EXPECT_EQ(fBuilder.AddDirectory(0, TCFString(""), nullptr, &again), paramErr);
}

TEST_F(TreeEditTest, UnknownDirectoryIdsAndIndexesAreRefused) {
    const UInt32 unknown = 0x7FFFFFF0;
    tISO9660Node info;
    EXPECT_EQ(fBuilder.GetNodeInfo(unknown, 1L, info), paramErr);
    EXPECT_EQ(fBuilder.Remove(unknown, 1L), paramErr);
    Handle refused = MakeHandle(1);
    EXPECT_EQ(fBuilder.AddMemoryFile(unknown, TCFString("x"), refused, 1, nullptr), paramErr);
    DisposeHandle(refused);
    // A count has no error code to return, so -1 tells an unknown directory from an empty one,
    // which gives 0.
    EXPECT_EQ(fBuilder.GetNumSubnodes(unknown), -1);
    // The root has four entries, so 5 is the first index past the end.
    for (long index : {-1L, 5L, 100L}) {
        EXPECT_EQ(fBuilder.GetNodeInfo(0, index, info), paramErr) << index;
        EXPECT_EQ(fBuilder.Remove(0, index), paramErr) << index;
        EXPECT_EQ(fBuilder.SetIsExecutable(0, index, 1), paramErr) << index;
        EXPECT_EQ(fBuilder.Rename(0, index, TCFString("z")), paramErr) << index;
        EXPECT_EQ(fBuilder.MoveNode(0, index, fDocs, TCFString()), paramErr) << index;
    }
    // A directory of another builder's tree is not this builder's.
    TreeBuilder other;
    UInt32 otherRoot = 0;
    ASSERT_EQ(other.AddDirectory(0, TCFString("Other"), nullptr, &otherRoot), noErr);
    // CISODir::ID2Dir finds directories of different trees, so it is not enough that an id exists:
    // it must belong to this builder's tree.
    EXPECT_EQ(fBuilder.GetNodeInfo(otherRoot, 0L, info), paramErr);
    // A name that is not there gives fnfErr, while a bad id or index gives paramErr.
    EXPECT_EQ(fBuilder.GetNodeInfo(0, TCFString("missing"), info), fnfErr);
}

TEST_F(TreeEditTest, IndexesShiftWhenEntriesGo) {
    // Root: Docs, a, b, c.
    ASSERT_EQ(fBuilder.Remove(0, 2L), noErr);
    // With a gone the root holds Docs, b, c, so an index kept from before now names another entry.
    EXPECT_EQ(NameAt(0, 2), "b");
    // An empty new name keeps the old one.
    ASSERT_EQ(fBuilder.MoveNode(0, TCFString("b"), fDocs, TCFString()), noErr);
    EXPECT_EQ(NameAt(0, 2), "c");
    EXPECT_EQ(fBuilder.GetNumSubnodes(0), 2);
    // Docs already held Sub at 1; the moved entry goes behind it.
    EXPECT_EQ(NameAt(fDocs, 2), "b");
}

TEST_F(TreeEditTest, MovingAFolderIntoItselfOrBelowIsRefused) {
    // Sub lies inside Docs, so this move would make a ring cut off from the root.
    EXPECT_EQ(fBuilder.MoveNode(0, TCFString("Docs"), fSub, TCFString()), paramErr);
    EXPECT_EQ(fBuilder.MoveNode(fDocs, 0L, fDocs, TCFString()), paramErr); // into itself
    EXPECT_EQ(fBuilder.MoveNode(fDocs, 0L, 0, TCFString()), noErr);         // already there
    // Entry 1 of Docs is Sub, moved to where it already is: it must not count as its own
    // duplicate, nor be entered twice.
    EXPECT_EQ(fBuilder.MoveNode(fDocs, 1L, fDocs, TCFString()), noErr);
    EXPECT_EQ(fBuilder.GetNumSubnodes(fDocs), 1);
    EXPECT_EQ(fBuilder.GetParent(fSub)->GetID(), fDocs);
    EXPECT_EQ(fBuilder.MoveNode(0, 0L, fDocs, TCFString()), paramErr); // the root has no parent

    // A move with a new name keeps the subtree; a namesake refuses it.
    ASSERT_EQ(fBuilder.MoveNode(fDocs, TCFString("Sub"), 0, TCFString("Moved")), noErr);
    // The id fSub stays valid across the move and the rename, because the directory keeps its
    // identity under the new parent.
    EXPECT_EQ(fBuilder.GetParent(fSub), fBuilder.GetRoot());
    EXPECT_EQ(NameAt(fSub, 0), "Moved");
    EXPECT_EQ(fBuilder.MoveNode(0, TCFString("a"), fDocs, TCFString()), noErr);
    EXPECT_EQ(fBuilder.AddMemoryFile(0, TCFString("a"), MakeHandle(1), 1, nullptr), noErr);
    // Docs now holds the first a, so the second cannot follow. The refused move must leave it in
    // the root under its name, which the next line checks.
    EXPECT_EQ(fBuilder.MoveNode(0, TCFString("a"), fDocs, TCFString()), dupFNErr);
    EXPECT_EQ(NameAt(0, fBuilder.GetRoot()->FindMacName(TCFString("a"))), "a");
}

TEST_F(TreeEditTest, PathsResolveFromTheVolumeOrADirectory) {
    UInt32 dir = 0;
    long index = -1;
    // With directory 0 the path begins with the volume name, and case is ignored. A path that ends
    // in a folder gives that folder's id and index 0; one that ends in a file gives the directory
    // holding it and the file's index, so Vol:c gives the root and 4.
    EXPECT_EQ(fBuilder.ResolvePath(0, TCFString("vol:docs:sub"), &dir, &index), noErr);
    EXPECT_EQ(dir, fSub);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(fBuilder.ResolvePath(0, TCFString("Vol:c"), &dir, &index), noErr);
    EXPECT_EQ(dir, fRoot);
    EXPECT_EQ(index, 4);
    // With another directory the path is relative to it and leaves out its name.
    EXPECT_EQ(fBuilder.ResolvePath(fDocs, TCFString("Sub"), &dir, &index), noErr);
    EXPECT_EQ(dir, fSub);
    for (const char* bad : {"Vol:c:more", "Other:Docs", "Vol:Docs:nothing"}) {
        // The three paths go through a file, start at another volume and end in a missing item.
        EXPECT_EQ(fBuilder.ResolvePath(0, TCFString(bad), &dir, &index), fnfErr) << bad;
        // The id of Sub was still in dir from the lookup above, so 0 shows that a failure clears
        // it.
        EXPECT_EQ(dir, 0u);
    }
    EXPECT_EQ(fBuilder.ResolvePathWithCreate(0, TCFString("Vol:Docs:New:Deeper"), &dir, &index), noErr);
    // Two levels up from the deepest folder is Docs, so both New and Deeper were made.
    EXPECT_EQ(fBuilder.GetParent(dir)->GetParent()->GetID(), fDocs);
    // Missing folders are created, but a is a file and nothing can be made below it.
    EXPECT_EQ(fBuilder.ResolvePathWithCreate(0, TCFString("Vol:a:x"), &dir, &index), fnfErr);

    TreeBuilder empty;
    EXPECT_EQ(empty.ResolvePath(0, TCFString("Vol:A"), &dir, &index), fnfErr);
    // Without a tree the first part of the path becomes the root, so Vol is made along with A and
    // B.
    ASSERT_EQ(empty.ResolvePathWithCreate(0, TCFString("Vol:A:B"), &dir, &index), noErr);
    TCFString name;
    empty.GetName(0, 0, name);
    EXPECT_EQ(Text(name), "Vol");
    EXPECT_EQ(empty.ResolvePath(0, TCFString("Vol:A:B"), &dir, &index), noErr);
}

TEST_F(TreeEditTest, TrackReferencesAreUpdatedByName) {
    ASSERT_EQ(fBuilder.AddTrackReference(0, TCFString("Track 2"), 1000, 10, -1), noErr);
    // The name matches the first reference apart from case, so that entry takes the new values and
    // no duplicate error comes up. The root therefore has 5 entries, not 6.
    ASSERT_EQ(fBuilder.AddTrackReference(0, TCFString("track 2"), 2000, 20, 5), noErr);
    tISO9660Node info;
    ASSERT_EQ(fBuilder.GetNodeInfo(0, TCFString("Track 2"), info), noErr);
    EXPECT_EQ(info.dataStart, 2000u);
    // The length is counted in raw sectors: 20 * 2352 = 47040 bytes.
    EXPECT_EQ(info.dataLength, Int64(20 * 2352));
    EXPECT_EQ(info.subheader, 5u);
    EXPECT_TRUE(info.flags & kISO9660RealTime);
    EXPECT_EQ(fBuilder.GetNumSubnodes(0), 5);
    // A memory file named a is in the way; unlike a track reference it is not updated.
    EXPECT_EQ(fBuilder.AddTrackReference(0, TCFString("a"), 1, 1, 0), dupFNErr);
}

// The limit is 16 sectors: 16 * 2048 = 32768 bytes, or 16 * 2352 = 37632 raw. 34816 bytes would be
// 17 sectors and 2049 is no whole number of them. Two plain sectors, 4096 bytes, are accepted, but
// a single raw one is not.
TEST(TreeOptions, SystemSectorsAreChecked) {
    TreeBuilder builder;
    struct Case {
        long size;
        unsigned char raw;
        OSErr result;
    } cases[] = {
        {2049, 0, paramErr}, {32768, 0, noErr}, {34816, 0, paramErr},
        {2352, 1, paramErr}, {37632, 1, noErr}, {4096, 0, noErr},
    };
    for (const Case& c : cases) {
        Handle h = MakeHandle(c.size);
        EXPECT_EQ(builder.SetSystemSectors(h, c.raw), c.result) << c.size;
        // An accepted handle is now held by the builder, as the check of kept shows; disposing of
        // it here would leave the builder with a dead one.
        if (c.result != noErr) DisposeHandle(h);
        Handle kept = nullptr;
        // 2 is neither raw value, so the getter must have written the one compared below.
        unsigned char raw = 2;
        builder.GetSystemSectors(&kept, &raw);
        if (c.result == noErr) {
            EXPECT_EQ(kept, h);
            EXPECT_EQ(raw, c.raw);
        }
    }
}

TEST(TreeOptions, NamingThreeIsRelaxedNamesPlusJoliet) {
    TreeBuilder builder;
    EXPECT_EQ(builder.GetNaming(), 2);
    builder.SetNaming(3);
    EXPECT_EQ(builder.GetNaming(), 3);
    // 3 is not stored as such: fNaming becomes 1 and Joliet is kept apart as flag 0x40, from which
    // GetNaming puts the 3 together again.
    EXPECT_EQ(builder.GetPrivate()->fNaming, 1);
    EXPECT_EQ(builder.GetPrivate()->GetJolietFlags() & 0x40, 0x40);
    builder.SetNaming(7);
    // 7 ends as plain 1, without the Joliet part that would make the answer 3.
    EXPECT_EQ(builder.GetNaming(), 1);
    builder.SetNaming(2);
    EXPECT_EQ(builder.GetNaming(), 2);
    EXPECT_EQ(builder.GetPrivate()->fJoliet, 0);
}

TEST(TreeOptions, DiscTypeSetsTheSystemIdentifier) {
    TreeBuilder builder;
    // The system identifier of an ISO 9660 volume descriptor is 32 characters at offset 8, padded
    // with blanks and without an end zero, so it is copied by length.
    auto identifier = [&] { return std::string(reinterpret_cast<char*>(builder.GetPrivate()->fPVD + 8), 32); };
    EXPECT_EQ(identifier(), "APPLE COMPUTER, INC., TYPE: 0002");
    builder.SetDiscType(4);
    EXPECT_EQ(identifier(), "CD-RTOS CD-BRIDGE               ");
    // Going back to type 0 must also put the first identifier back, not leave the one of type 4.
    builder.SetDiscType(0);
    EXPECT_EQ(identifier(), "APPLE COMPUTER, INC., TYPE: 0002");
}

TEST_F(TreeEditTest, RemovingTheRootLeavesNoTree) {
    ASSERT_EQ(fBuilder.Remove(0, 0L), noErr);
    EXPECT_EQ(fBuilder.GetRoot(), nullptr);
    // The ids go with their directories, subfolders included, so a stale id gives null and not a
    // deleted object.
    EXPECT_EQ(CISODir::ID2Dir(fDocs), nullptr);
    EXPECT_EQ(CISODir::ID2Dir(fSub), nullptr);
    // Removing a folder entry deletes its subtree.
    UInt32 a = 0, b = 0;
    ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("V"), nullptr, &a), noErr);
    ASSERT_EQ(fBuilder.AddDirectory(a, TCFString("F"), nullptr, &b), noErr);
    // F is named by its own id and index 0; its entry in the root goes with it, which leaves the
    // root empty.
    ASSERT_EQ(fBuilder.Remove(b, 0L), noErr);
    EXPECT_EQ(CISODir::ID2Dir(b), nullptr);
    EXPECT_EQ(fBuilder.GetNumSubnodes(0), 0);
}

TEST_F(TreeEditTest, WriteCountCountsStructureAndNameEditsOnly) {
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool bumps;
    } cases[] = {
        {"AddDirectory", [&] { fBuilder.AddDirectory(0, TCFString("N"), nullptr, nullptr); }, true},
        {"AddMemoryFile", [&] { fBuilder.AddMemoryFile(0, TCFString("m"), MakeHandle(1), 1, nullptr); }, true},
        {"AddTrackReference", [&] { fBuilder.AddTrackReference(0, TCFString("t"), 1, 1, 0); }, true},
        {"Rename", [&] { fBuilder.Rename(0, TCFString("a"), TCFString("aa")); }, true},
        {"MoveNode", [&] { fBuilder.MoveNode(0, TCFString("b"), fDocs, TCFString()); }, true},
        {"Remove", [&] { fBuilder.Remove(0, TCFString("c")); }, true},
        {"SetIsRTF", [&] { fBuilder.SetIsRTF(0, TCFString("aa"), 0, 0); }, true},
        {"SetMacRefNum", [&] { fBuilder.SetMacRefNum(0); }, true},
        {"SortByMacNames", [&] { fBuilder.SortByMacNames(0, 1); }, true},
        {"UpdateNames", [&] { fBuilder.UpdateNames(0, 1); }, true},
        {"SetIsLocked", [&] { fBuilder.SetIsLocked(0, 1, 1); }, false},
        {"SetIsInvisible", [&] { fBuilder.SetIsInvisible(0, 1L, 1); }, false},
        {"SetIsExecutable", [&] { fBuilder.SetIsExecutable(0, 1L, 1); }, false},
        {"SetUserFlags", [&] { fBuilder.SetUserFlags(0, 1, 7); }, false},
        {"SetSubheader", [&] { fBuilder.SetSubheader(0, 1L, 7); }, false},
        {"SetISOName", [&] {
             // Both are Pascal strings: XYZ with length 3, and an extension of length 0, which
             // means none.
             const unsigned char name[] = "\x03XYZ";
             const unsigned char ext[] = "\x00";
             fBuilder.SetISOName(0, 1L, name, ext);
         }, false},
        {"CreateISONames", [&] { fBuilder.CreateISONames(0, 1); }, false},
    };
    // The edits run in table order on one tree and build on each other: SetIsRTF looks for aa, the
    // name that Rename gave to a. Moving a row can make a later edit fail.
    for (const Case& c : cases) {
        UInt32 before = fBuilder.GetWriteCount();
        c.edit();
        // The difference is compared, so the count that SetUp and earlier rows have left does not
        // matter.
        EXPECT_EQ(fBuilder.GetWriteCount() - before, c.bumps ? 1u : 0u) << c.what;
    }
    EXPECT_NE(fBuilder.GetPrivate()->fLastWriteTime, 0u);
}

TEST_F(TreeEditTest, FlagsOfADirectoryAndItsEntries) {
    CISORootDir* root = fBuilder.GetRoot();
    // For locking, index 0 means all entries of the directory and not the directory itself, which
    // stays unlocked.
    ASSERT_EQ(fBuilder.SetIsLocked(0, 0, 1), noErr);
    for (long i = 1; i <= root->GetNumItems(); ++i) EXPECT_TRUE(fBuilder.IsLocked(0, i));
    EXPECT_FALSE(fBuilder.IsLocked(0, 0));
    // Invisibility at index 0 goes into the entry in the parent, and the root has none.
    EXPECT_EQ(fBuilder.SetIsInvisible(0, 0L, 1), paramErr);
    ASSERT_EQ(fBuilder.SetIsInvisible(fDocs, 0L, 1), noErr);
    // Docs is entry 1 of the root. The flag is kept twice, in that entry and in the directory's
    // fInvisible, and both must agree.
    EXPECT_TRUE(fBuilder.IsInvisible(0, 1));
    EXPECT_EQ(CISODir::ID2Dir(fDocs)->fInvisible, 1);
    // User flags of index 0 live in the parent's entry, the root's in its own node.
    ASSERT_EQ(fBuilder.SetUserFlags(fDocs, 0, 42), noErr);
    long value = 0;
    ASSERT_EQ(fBuilder.GetUserFlags(0, 1, value), noErr);
    EXPECT_EQ(value, 42);
    ASSERT_EQ(fBuilder.SetUserFlags(0, 0, 9), noErr);
    EXPECT_EQ(root->GetNodePtr(0)->userFlags, 9u);
    EXPECT_EQ(fBuilder.SetSubheader(0, 0L, 1), paramErr);
}

namespace {
// Contents whose bytes count up from 0 and start again at each Read, so a byte tells its offset
// modulo 256. The destructor sets the caller's flag, which must outlive the object.
class TestContents : public VirtualFileContents {
public:
    explicit TestContents(bool* deleted) : fDeleted(deleted) {}
    ~TestContents() override { *fDeleted = true; }
    void Open() override {}
    void Read(void* buffer, long count) override {
        for (long i = 0; i < count; ++i) static_cast<UInt8*>(buffer)[i] = UInt8(i);
    }
    void Close() override {}

private:
    bool* fDeleted;
};
} // namespace

TEST_F(TreeEditTest, RealTimeFilesTakeTheSubheaderOfTheFirstSector) {
    ASSERT_EQ(fBuilder.AddMemoryFile(0, TCFString("short"), MakeHandle(4000), 1, nullptr), noErr);
    // 4000 bytes are no whole number of 2352-byte sectors; the 4704 used next are exactly two.
    EXPECT_EQ(fBuilder.SetIsRTF(0, TCFString("short"), 1, 0), paramErr);
    // A raw sector begins with 12 sync bytes and a 4-byte header, so its subheader starts at
    // offset 16.
    Handle raw = MakeHandle(4704);
    (*raw)[16] = 1;
    (*raw)[17] = 2;
    (*raw)[18] = 0x20;
    (*raw)[19] = 3;
    ASSERT_EQ(fBuilder.AddMemoryFile(0, TCFString("raw"), raw, 1, nullptr), noErr);
    // Type 0 is set first so that the change to 1, checked below, is seen to come from SetIsRTF.
    fBuilder.SetDiscType(0);
    ASSERT_EQ(fBuilder.SetIsRTF(0, TCFString("raw"), 1, 1), noErr);
    tISO9660Node info;
    ASSERT_EQ(fBuilder.GetNodeInfo(0, TCFString("raw"), info), noErr);
    // The bytes 1, 2, 0x20 and 3 read as one big-endian word.
    EXPECT_EQ(info.subheader, 0x01022003u);
    EXPECT_EQ(info.flags & (kISO9660RealTime | kISO9660MixedForm | kISO9660CommonData),
              kISO9660RealTime | kISO9660MixedForm);
    EXPECT_EQ(info.resourceLength, 0);
    EXPECT_EQ(fBuilder.GetDiscType(), 1);
    EXPECT_EQ(fBuilder.GetPrivate()->fRawSectors, 1);

    bool deleted = false;
    ASSERT_EQ(fBuilder.AddVirtualFile(0, TCFString("virtual"), Int64(2352), new TestContents(&deleted), nullptr),
              noErr);
    ASSERT_EQ(fBuilder.SetIsRTF(0, TCFString("virtual"), 1, 0), noErr);
    ASSERT_EQ(fBuilder.GetNodeInfo(0, TCFString("virtual"), info), noErr);
    // Bytes 16 to 19 of the counting contents are 0x10 to 0x13: the builder has read the virtual
    // file itself to get them.
    EXPECT_EQ(info.subheader, 0x10111213u);
    ASSERT_EQ(fBuilder.Remove(0, TCFString("virtual")), noErr);
    // The builder owns the contents object it was given and deletes it along with the entry.
    EXPECT_TRUE(deleted);
}

TEST_F(TreeEditTest, BorrowedDirectoriesAreGivenBack) {
    // Another tree's folder, borrowed into this one as an adopted entry.
    TreeBuilder lender;
    UInt32 lenderRoot = 0, lent = 0;
    ASSERT_EQ(lender.AddDirectory(0, TCFString("Other"), nullptr, &lenderRoot), noErr);
    ASSERT_EQ(lender.AddDirectory(0, TCFString("Lent"), nullptr, &lent), noErr);
    // Copies the entry but not the folder: both nodes now point at the same directory.
    tISONode node = *lender.GetRoot()->GetNodePtr(1);
    // The copied name pointer is the lender's, so the new node gets a reference of its own to
    // release.
    node.macName = TCFString("Lent").Retain();
    // This flag makes the later removal hand the directory back instead of deleting it with its
    // entry.
    node.flagsA |= kISONodeBorrowed;
    ASSERT_EQ(fBuilder.GetRoot()->AdoptNode(node), noErr);
    // While it is lent, the directory's parent is the borrower's root.
    EXPECT_EQ(CISODir::ID2Dir(lent)->GetParent(), fBuilder.GetRoot());

    ASSERT_EQ(fBuilder.Remove(0, TCFString("Lent")), noErr);
    ASSERT_NE(CISODir::ID2Dir(lent), nullptr);
    // Giving back restores the old parent; otherwise the lender's folder would still point into
    // this tree.
    EXPECT_EQ(CISODir::ID2Dir(lent)->GetParent(), lender.GetRoot());
}

TEST_F(TreeEditTest, SessionStateOfEntries) {
    CISORootDir* root = fBuilder.GetRoot();
    long a = root->FindMacName(TCFString("a"));
    long b = root->FindMacName(TCFString("b"));
    // The flags are set by hand, so no session has to be imported.
    root->GetNodePtr(a)->flagsB |= kISONodeEarlierSession;
    root->GetNodePtr(b)->flagsB |= kISONodeEarlierSession;
    root->GetNodePtr(b)->flagsC |= kISONodeMatched;
    // 1 is an entry of the earlier session, 2 one that is also matched, and 0 one with neither
    // flag. Index 0, the root itself, gives 0 as well.
    EXPECT_EQ(fBuilder.GetSessionState(0, a), 1);
    EXPECT_EQ(fBuilder.GetSessionState(0, b), 2);
    EXPECT_EQ(fBuilder.GetSessionState(0, root->FindMacName(TCFString("c"))), 0);
    EXPECT_EQ(fBuilder.GetSessionState(0, 0), 0);
}
