// Trees read from folders on disk: aliases (symbolic links) under the three
// alias options, bundles, forks, special files and the items a volume keeps
// for itself.
#include "TreeTestSupport.h"

#include "../../support/ScratchFolderTest.h"
#include "base/MacMemory.h"
#include "files/forks/FSAppleDouble.h"
#include "src/framework/navigation/CNavigationFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// The size passed is 1023, one less than the buffer holds, so a closing zero still fits. The
// result is a std::string of its own and does not depend on the local buffer.
std::string Text(const TCFString& s) {
    char buffer[1024];
    return s.UTF8(sizeof buffer - 1, buffer);
}

// Disc/
//   file.txt           5 bytes
//   withfork.txt       3 bytes, a resource fork of 100 bytes
//   Sub/inner.txt      7 bytes
//   link-to-inner  ->  Sub/inner.txt
//   link-to-disc   ->  .  (the folder that encloses it)
//   dangling       ->  nowhere
//   fifo, sock         a FIFO and a socket
//   Thing.app/link-in-bundle -> ../Sub/inner.txt
class TreeFoldersTest : public ScratchFolderTest {
protected:
    TreeFoldersTest() : ScratchFolderTest("tree-folders") {}

    // The base class goes first, since each path used here lies in its scratch folder. Parents are
    // made before their children because mkdir creates a single level at a time.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        for (const char* dir : {"Disc", "Disc/Sub", "Disc/Thing.app"}) ASSERT_EQ(mkdir(Path(dir).c_str(), 0755), 0);
        WriteFile("Disc/file.txt", "hello");
        WriteFile("Disc/withfork.txt", "abc");
        UInt8 finderInfo[FSAppleDouble::kFinderInfoSize] = {};
        std::vector<UInt8> fork(100, 0x5A);
        // The fork goes to disk as an AppleDouble file whose name is the owner's with "._" in
        // front. The reader has to join the two: withfork.txt must report 100 resource bytes and
        // the partner must not show up as an entry.
        std::vector<UInt8> partner = FSAppleDouble::Build(finderInfo, fork);
        WriteFile("Disc/._withfork.txt", std::string(partner.begin(), partner.end()));
        WriteFile("Disc/Sub/inner.txt", "inner!!");
        // symlink stores its text unchecked, and the text is later resolved from the folder that
        // holds the link, not from the working directory. So "." means Disc, the link in Thing.app
        // needs "../" to reach Sub, and "nowhere" can be written although it does not exist.
        ASSERT_EQ(symlink("Sub/inner.txt", Path("Disc/link-to-inner").c_str()), 0);
        ASSERT_EQ(symlink(".", Path("Disc/link-to-disc").c_str()), 0);
        ASSERT_EQ(symlink("nowhere", Path("Disc/dangling").c_str()), 0);
        ASSERT_EQ(symlink("../Sub/inner.txt", Path("Disc/Thing.app/link-in-bundle").c_str()), 0);
        ASSERT_EQ(mkfifo(Path("Disc/fifo").c_str(), 0644), 0);
        MakeSocket(Path("Disc/sock"));
    }

    // Returns void because the ASSERT macros leave the function with a plain return. A failed one
    // ends only this helper, not the test that called it.
    static void MakeSocket(const std::string& path) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // sun_path is a short fixed array. The comparison is strict so that the zero which strcpy
        // writes after the path fits as well; a deep scratch folder fails here instead of running
        // over.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        // It is bind that creates the socket file. Closing the descriptor afterwards does not
        // remove it, so the item is still there when the tree is read.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }

    TFSSpec Spec(const std::string& name) { return TFSSpec(Path(name).c_str()); }

    // Adds the folder as the tree's root, named "Disc".
    void AddDisc(unsigned char aliasOption, unsigned char recursive) {
        // The option has to be set before the add, because AddHFSNode reads the folder and treats
        // its links during that call.
        fBuilder.SetResolveAliasOption(aliasOption);
        TCFString name("Disc");
        // Parent 0 in an empty builder makes the folder the root; once a root exists, 0 addresses
        // that root. Links that could not be resolved are collected in fUnresolved.
        ASSERT_EQ(fBuilder.AddHFSNode(0, Spec("Disc"), &name, recursive, &fUnresolved, nullptr), noErr);
    }

    // Only the result code counts here; the info that was filled in is dropped.
    bool Has(UInt32 dir, const char* name) {
        tISO9660Node info;
        return fBuilder.GetNodeInfo(dir, TCFString(name), info) == noErr;
    }

    // Uses EXPECT because a function with a return value cannot use ASSERT. The info starts out
    // zeroed, so a failed lookup does not hand back stray stack contents.
    tISO9660Node Info(UInt32 dir, const char* name) {
        tISO9660Node info = {};
        EXPECT_EQ(fBuilder.GetNodeInfo(dir, TCFString(name), info), noErr) << name;
        return info;
    }

    // Looks in the root only. For an entry that is no folder the result is 0, which the other
    // calls would take for the root.
    UInt32 DirOf(const char* name) { return Info(0, name).subdirectoryID; }

    // Puts the first four Finder info bytes together with the first one highest: 's', 'l', 'n',
    // 'k' give 0x736C6E6B, which equals the constant 'slnk'. Each byte is widened before its
    // shift.
    static OSType FileType(const tISO9660Node& info) {
        return OSType(info.finderInfo[0]) << 24 | OSType(info.finderInfo[1]) << 16 | OSType(info.finderInfo[2]) << 8 |
               info.finderInfo[3];
    }

    // GoogleTest constructs a new fixture for each test, so tree and list start empty every time.
    TreeBuilder fBuilder;
    TFSSpecList fUnresolved;
};
} // namespace

TEST_F(TreeFoldersTest, AliasesAreKeptUnderOptionZero) {
    AddDisc(0, 1);
    // Disc holds ten items on disk. The "._" partner, the FIFO and the socket drop out, which
    // leaves 7.
    EXPECT_EQ(fBuilder.GetNumSubnodes(0), 7);
    for (const char* name : {"file.txt", "withfork.txt", "Sub", "link-to-inner", "link-to-disc", "dangling",
                             "Thing.app"})
        EXPECT_TRUE(Has(0, name)) << name;
    // Pipes and sockets are never part of a tree.
    EXPECT_FALSE(Has(0, "fifo"));
    EXPECT_FALSE(Has(0, "sock"));
    EXPECT_EQ(FileType(Info(0, "link-to-inner")), OSType('slnk'));
    // With option 0 no link is followed, so even the dangling one is not reported as unresolved.
    EXPECT_TRUE(fUnresolved.empty());

    tISO9660Node file = Info(0, "file.txt");
    EXPECT_EQ(file.dataLength, Int64(5));
    EXPECT_TRUE(file.flags & kISO9660FileReference);
    // The name in a file reference is a Pascal string: byte 0 is the length and the characters
    // start at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.fileRef.name + 1), file.fileRef.name[0]), "file.txt");
    EXPECT_EQ(Info(0, "withfork.txt").resourceLength, 100);
    EXPECT_EQ(Info(DirOf("Sub"), "inner.txt").dataLength, Int64(7));
    EXPECT_TRUE(fBuilder.GetRoot()->IsBundle(fBuilder.GetRoot()->FindMacName(TCFString("Thing.app"))));
}

TEST_F(TreeFoldersTest, OptionOneTakesTheTargetAndItsName) {
    AddDisc(1, 1);
    // The link's own name is gone: the 7-byte target stands in the root as inner.txt, besides the
    // inner.txt in Sub.
    EXPECT_FALSE(Has(0, "link-to-inner"));
    tISO9660Node target = Info(0, "inner.txt");
    EXPECT_EQ(target.dataLength, Int64(7));
    // A link to an enclosing folder is not followed: the tree would be endless.
    EXPECT_EQ(FileType(Info(0, "link-to-disc")), OSType('slnk'));
    // An ID of 0 shows that the entry has no directory behind it, so nothing can descend into Disc
    // again.
    EXPECT_EQ(Info(0, "link-to-disc").subdirectoryID, 0u);
    // A link that leads nowhere stays as it is and is reported.
    EXPECT_TRUE(Has(0, "dangling"));
    // Only the dangling link counts as unresolved. The link to the enclosing folder and the one in
    // the bundle are kept on purpose and are not listed.
    ASSERT_EQ(fUnresolved.size(), 1u);
    EXPECT_EQ(Text(fUnresolved[0].GetName()), "dangling");
    // Inside a bundle links are not resolved.
    EXPECT_EQ(FileType(Info(DirOf("Thing.app"), "link-in-bundle")), OSType('slnk'));
}

TEST_F(TreeFoldersTest, OptionTwoTakesTheTargetUnderTheAliasName) {
    AddDisc(2, 1);
    tISO9660Node link = Info(0, "link-to-inner");
    EXPECT_EQ(link.dataLength, Int64(7));
    // The entry is called link-to-inner, but its file reference names the target, so the data is
    // read from inner.txt.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(link.fileRef.name + 1), link.fileRef.name[0]), "inner.txt");
    EXPECT_FALSE(Has(0, "inner.txt"));
}

TEST_F(TreeFoldersTest, ParseReadsOneLevelAndParseAllEvery) {
    // With recursive set to 0 only Disc itself is read. Sub gets an ID and a directory object, but
    // its table stays empty until it is parsed.
    AddDisc(0, 0);
    CISODir* sub = CISODir::ID2Dir(DirOf("Sub"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetNumItems(), 0);
    // Index 0 is the directory's entry for itself; its items start at 1. The to-parse flag on it
    // marks a folder whose contents have not been read yet.
    const tISONode* node = sub->GetNodePtr(0);
    EXPECT_TRUE(node->flagsB & kISONodeToParse);
    EXPECT_TRUE(node->flagsC & kISONodeDirectoryEntry);
    sub->ParseAll(0, 0, nullptr);
    EXPECT_EQ(sub->GetNumItems(), 1);
}

TEST_F(TreeFoldersTest, AddingItemsToATree) {
    // A file cannot start a tree.
    EXPECT_EQ(fBuilder.AddHFSNode(0, Spec("Disc/file.txt"), nullptr, 1, nullptr, nullptr), paramErr);
    AddDisc(0, 1);
    TCFString used;
    TCFString upper("SUB");
    // "SUB" collides with the existing "Sub", so names within a folder are compared without regard
    // to case.
    EXPECT_EQ(fBuilder.AddHFSNode(0, Spec("Disc/Sub"), &upper, 1, nullptr, &used), dupFNErr);
    EXPECT_EQ(fBuilder.AddHFSNode(0, Spec("Disc/fifo"), nullptr, 1, nullptr, &used), fnfErr);
    // The same folder on disk may appear twice in a tree. No name is given, so the item's own is
    // taken and handed back in used.
    ASSERT_EQ(fBuilder.AddHFSNode(DirOf("Sub"), Spec("Disc/Sub"), nullptr, 1, nullptr, &used), noErr);
    EXPECT_EQ(Text(used), "Sub");
    UInt32 copy = Info(DirOf("Sub"), "Sub").subdirectoryID;
    // The copy is read from disk, where Sub holds just inner.txt. The entry added to the tree's
    // Sub does not exist there, so the count is 1 and there is no endless nesting.
    EXPECT_EQ(fBuilder.GetNumSubnodes(copy), 1);
    TCFString name;
    fBuilder.GetName(0, 0, name);
    EXPECT_EQ(Text(name), "Disc");
}

TEST_F(TreeFoldersTest, FilesOnTheMacVolumeAreCommonData) {
    AddDisc(0, 1);
    // The memory file serves as the counterexample: it comes from no volume, so it must not count
    // as common data whatever volume is set.
    ASSERT_EQ(fBuilder.AddMemoryFile(0, TCFString("memory"), NewHandle(4), 1, nullptr), noErr);
    fBuilder.SetMacRefNum(Spec("Disc").GetVolume());
    EXPECT_TRUE(fBuilder.IsCommonData(0, fBuilder.GetRoot()->FindMacName(TCFString("file.txt"))));
    EXPECT_FALSE(fBuilder.IsCommonData(0, fBuilder.GetRoot()->FindMacName(TCFString("memory"))));
    EXPECT_TRUE(fBuilder.GetRoot()->HasMacReferences());
    // Any number other than the volume's own will do. The cast is needed because the subtraction
    // yields an int.
    fBuilder.SetMacRefNum(short(Spec("Disc").GetVolume() - 1));
    EXPECT_FALSE(fBuilder.GetRoot()->HasMacReferences());
}

TEST_F(TreeFoldersTest, CatalogParameterBlockOfAnItem) {
    CInfoPBRec pb;
    TFSSpec file = Spec("Disc/file.txt");
    ASSERT_EQ(CNavigationFilter::GetInfoPBRecFromFSSpec(file, pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioVRefNum, file.GetVolume());
    // For a file the parent ID is the node ID of the enclosing folder, and ioDirID carries the
    // file's own ID.
    EXPECT_EQ(pb.hFileInfo.ioFlParID, SInt32(Spec("Disc").GetNodeID()));
    EXPECT_EQ(UInt32(pb.hFileInfo.ioDirID), file.GetNodeID());
    EXPECT_EQ(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pb.hFileInfo.ioNamePtr + 1), pb.hFileInfo.ioNamePtr[0]),
              "file.txt");
    ASSERT_EQ(CNavigationFilter::GetInfoPBRecFromFSSpec(Spec("Disc/Sub"), pb), noErr);
    EXPECT_NE(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask, 0);
    // CInfoPBRec is a union: the attributes read through hFileInfo and the directory ID read
    // through dirInfo belong to the same filled-in block.
    EXPECT_EQ(UInt32(pb.dirInfo.ioDrDirID), Spec("Disc/Sub").GetNodeID());
    EXPECT_EQ(CNavigationFilter::GetInfoPBRecFromFSSpec(Spec("Disc/missing"), pb), fnfErr);
    EXPECT_FALSE(CISODir::Filter(Spec("Disc/file.txt")));
}

TEST(TreeSpecialItems, OnlyTheTopOfAVolumeHasSpecialItems) {
    FileInfo visible = {};
    FileInfo invisible = {};
    invisible.finderFlags = kIsInvisible;
    // Copied from invisible, so it differs from it only in the file type. That pair shows the type
    // deciding: "DB file!" is special with this info, while "Other" is not with plain invisible
    // info.
    FileInfo desktopDB = invisible;
    desktopDB.fileType = 'BTFL';
    FileInfo visibleDB = {};
    visibleDB.fileType = 'DTFL';
    struct Case {
        // Directory ID 2 is the root of a Mac volume. With parents 5 and 7 the same sort of names
        // must not count as special.
        long parent;
        // Pascal strings with the length in front. Some literals are split after the length
        // because a hex escape takes in every hex digit that follows: "\x08DB" would be read as
        // one number.
        const char* name;
        const FileInfo& finder;
        bool folder;
        bool special;
    } cases[] = {
        {2, "\x0aVM Storage", visible, false, true},
        {5, "\x0avm storage", visible, false, false},
        {2, "\x05Trash", visible, true, true},
        {7, "\x05Trash", visible, true, false},
        {2, "\x0e\x03\x02\x01Move&Rename", visible, true, true},
        {2, "\x08" "DB file!", desktopDB, false, true},
        {2, "\x08" "DB file!", visibleDB, false, false},
        {2, "\x07" "Desktop", invisible, false, true},
        {2, "\x07" "Desktop", visible, false, false},
        {2, "\x0e" "AppleShare PDS", invisible, false, true},
        {2, "\x05Other", invisible, false, false},
    };
    // The -1 and the 1000 are the same for every case, so only parent, name, Finder info and the
    // folder flag can change the outcome.
    for (const Case& c : cases)
        EXPECT_EQ(CISODir::Filter(-1, c.parent, reinterpret_cast<const unsigned char*>(c.name), 1000, c.finder,
                                  c.folder),
                  c.special)
            << c.name + 1 << " in " << c.parent;
}

namespace {
// Sorted, since the order in which a folder is read from disk is not fixed. Duplicates are kept
// and would make a comparison fail.
std::vector<std::string> Names(const TFSSpecList& list) {
    std::vector<std::string> names;
    for (const TFSSpec& item : list) names.push_back(Text(item.GetName()));
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// What the disc cannot hold as it is stays known until it is taken, once.
TEST_F(TreeFoldersTest, LeftOutItemsAndUnfollowedLinksAreKeptForWhoAddedThem) {
    struct Case {
        unsigned char option;
        std::vector<std::string> links;
    };
    // Option 1 follows link-to-inner, so just that name leaves the list. The link in the bundle
    // stays in both, as links there are not followed.
    for (const Case& c : {Case{0, {"dangling", "link-in-bundle", "link-to-disc", "link-to-inner"}},
                          Case{1, {"dangling", "link-in-bundle", "link-to-disc"}}}) {
        SCOPED_TRACE(int(c.option));
        // Empties the tree between rounds; otherwise the second AddDisc would put Disc into the
        // first tree instead of making a root. The long selects the overload that takes an index.
        fBuilder.Remove(0, long(0));
        AddDisc(c.option, 1);
        TFSSpecList leftOut, links;
        fBuilder.TakeReadNotes(leftOut, links);
        EXPECT_EQ(Names(leftOut), (std::vector<std::string>{"fifo", "sock"}));
        EXPECT_EQ(Names(links), c.links);
        // The lists still hold the names from the first call, so finding them empty also proves
        // that the call replaces their contents.
        fBuilder.TakeReadNotes(leftOut, links);
        EXPECT_TRUE(leftOut.empty());
        EXPECT_TRUE(links.empty());
    }
}

// A followed link takes its target's name only where that name is free: a
// link beside its target keeps its own, and no folder holds a name twice.
TEST_F(TreeFoldersTest, OptionOneNeverGivesAFolderTheSameNameTwice) {
    // Both links must exist before AddDisc reads the folder. The first points to a file beside it,
    // the second to one whose name is still free in Sub.
    ASSERT_EQ(symlink("inner.txt", Path("Disc/Sub/also-inner").c_str()), 0);
    ASSERT_EQ(symlink("../file.txt", Path("Disc/Sub/file-link").c_str()), 0);
    AddDisc(1, 1);
    const UInt32 sub = DirOf("Sub");
    // inner.txt, also-inner under its own name, and file-link turned into file.txt make 3. The
    // length of 7 for also-inner shows that the link was followed although it kept its name.
    EXPECT_EQ(fBuilder.GetNumSubnodes(sub), 3);
    EXPECT_EQ(Info(sub, "inner.txt").dataLength, Int64(7));
    EXPECT_EQ(Info(sub, "also-inner").dataLength, Int64(7));
    EXPECT_EQ(Info(sub, "file.txt").dataLength, Int64(5));
    EXPECT_FALSE(Has(sub, "file-link"));
}
