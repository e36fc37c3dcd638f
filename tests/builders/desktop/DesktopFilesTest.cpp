// Desktop files at the root of a data disc's tree: the empty pair from the
// bundle, a cleaned copy of a volume's database, and their removal after a
// build.
#include "DesktopDBFixture.h"

#include "../../support/ScratchFolderTest.h"
#include "src/builders/desktop/CDesktopDB.h"
#include "src/builders/desktop/CDesktopDBIterator.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISOVolumeRef.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/files/TFSSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Desktop files are put into a data disc's tree and taken out again. SetUp adds a real folder as
// the root's content, so the tree has one Mac volume; the tests then add either the empty pair,
// through FixupDesktopFiles with the collected volumes, or a cleaned copy of a given database,
// through AddDesktopFiles. They look the files up in the root by name and read the file behind the
// node from disk. DoneBuilding comes last, as it removes the desktop files from the tree.
class DesktopFilesTest : public ScratchFolderTest {
protected:
    DesktopFilesTest() : ScratchFolderTest("desktop-files") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(mkdir(Path("Disc").c_str(), 0755), 0);
        WriteFile("Disc/kept.txt", "kept");
        TCFString name("Disc");
        ASSERT_EQ(fBuilder.AddHFSNode(0, TFSSpec(Path("Disc").c_str()), &name, 1, nullptr, nullptr), noErr);
    }

    // Gives 0 when the root has no such name, so a node that is present has a positive index.
    long Index(const char* name) { return fBuilder.GetRoot()->FindMacName(TCFString(name)); }

    std::string PathOf(const FSSpec& spec) {
        char buffer[4096];
        return TFSSpec(spec).GetFullPath(kCFURLPOSIXPathStyle).UTF8(sizeof buffer - 1, buffer);
    }

    CISOBuilder fBuilder;
};

TEST_F(DesktopFilesTest, TheEmptyPairIsAddedInvisibleAndGoesAfterTheBuild) {
    ASSERT_TRUE(fBuilder.GetUseEmptyDesktopFiles()) << "the default";
    // An empty desktop folder is added beforehand to see that DoneBuilding removes it as well.
    ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Desktop Folder"), nullptr, nullptr), noErr);
    CArray volumes(sizeof(tISOVolumeRef), 4);
    fBuilder.GetVolumeRefs(volumes);
    ASSERT_EQ(volumes.GetNumItems(), 1);
    fBuilder.FixupDesktopFiles(volumes);

    for (const char* name : {"Desktop DB", "Desktop DF"}) {
        long index = Index(name);
        ASSERT_GT(index, 0) << name;
        EXPECT_TRUE(fBuilder.IsInvisible(0, index)) << name;
    }
    // The bundle's empty database is a tree our reader opens, with no records.
    FSSpec db;
    ASSERT_EQ(fBuilder.GetRoot()->GetFSSpec(Index("Desktop DB"), &db), noErr);
    std::ifstream in(PathOf(db), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Handle data = NewHandle(Size(bytes.size()));
    // CDesktopDB works on a handle, so the file's bytes are copied into one. The inner block ends
    // the reader's life before the handle is disposed.
    std::copy(bytes.begin(), bytes.end(), *data);
    {
        CDesktopDB empty(data);
        CDesktopDBIterator records(&empty, 1);
        EXPECT_FALSE(records.GetNextRecord(nullptr, nullptr));
    }
    DisposeHandle(data);

    fBuilder.DoneBuilding();
    EXPECT_EQ(Index("Desktop DB"), 0);
    EXPECT_EQ(Index("Desktop DF"), 0);
    EXPECT_EQ(Index("Desktop Folder"), 0) << "an empty desktop folder goes too";
    EXPECT_GT(Index("kept.txt"), 0);
}

TEST_F(DesktopFilesTest, ATreeWithoutMacVolumesGetsNone) {
    CISOBuilder memoryOnly;
    UInt32 dir = 0;
    long index = 0;
    ASSERT_EQ(memoryOnly.ResolvePathWithCreate(0, TCFString("Vol"), &dir, &index), noErr);
    ASSERT_EQ(memoryOnly.AddMemoryFile(0, TCFString("note"), NewHandle(3), 1, nullptr), noErr);
    CArray volumes(sizeof(tISOVolumeRef), 4);
    memoryOnly.GetVolumeRefs(volumes);
    // The tree holds nothing that came from a disk, so there is no volume to collect and
    // FixupDesktopFiles has nothing to add files for.
    EXPECT_EQ(volumes.GetNumItems(), 0);
    memoryOnly.FixupDesktopFiles(volumes);
    EXPECT_EQ(memoryOnly.GetRoot()->FindMacName(TCFString("Desktop DB")), 0);
    // The one node is the note. The path Vol resolved without adding a node of its own to the
    // root.
    EXPECT_EQ(memoryOnly.GetNumSubnodes(0), 1);
}

TEST_F(DesktopFilesTest, ACleanedCopyKeepsTheRecordsOfFilesOnTheDiscAndIsDeletedAfterwards) {
    UInt32 keptID = TFSSpec(Path("Disc/kept.txt").c_str()).GetNodeID();
    ASSERT_NE(keptID, 0u);
    // This id belongs to no file added to the disc, so its record has to be blanked. Being larger
    // than keptID, it also keeps the records in ascending order along the chain.
    UInt32 goneID = keptID + 1000;
    DesktopDBFixture fixture;
    fixture.Leaf(1, 2, {DesktopDBFixture::FileID(keptID, 10)});
    fixture.Leaf(2, 0, {DesktopDBFixture::FileID(goneID, 10)});
    // Both sources lie beside the Disc folder, not in it, so they can enter the tree only through
    // AddDesktopFiles.
    WriteFile("Desktop DB", std::string(fixture.fBytes.begin(), fixture.fBytes.end()));
    WriteFile("Desktop DF", "icons");
    FSSpec db = TFSSpec(Path("Desktop DB").c_str()).GetFSSpec();
    FSSpec df = TFSSpec(Path("Desktop DF").c_str()).GetFSSpec();
    fBuilder.SetUseEmptyDesktopFiles(false);
    ASSERT_EQ(fBuilder.AddDesktopFiles(db, df), noErr);

    long index = Index("Desktop DB");
    ASSERT_GT(index, 0);
    EXPECT_TRUE(fBuilder.IsInvisible(0, index));
    EXPECT_GT(Index("Desktop DF"), 0);
    FSSpec copy;
    ASSERT_EQ(fBuilder.GetRoot()->GetFSSpec(index, &copy), noErr);
    std::string copyPath = PathOf(copy);
    // The node must point at the copy. If it named the source, cleaning and the later deletion
    // would hit the volume's own database.
    EXPECT_NE(copyPath, Path("Desktop DB"));
    std::ifstream in(copyPath, std::ios::binary);
    std::vector<UInt8> cleaned((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(cleaned.size(), fixture.fBytes.size());
    EXPECT_TRUE(std::equal(cleaned.begin() + 512, cleaned.begin() + 512 + 16, fixture.Node(1)));
    std::vector<UInt8> blanked = DesktopDBFixture::FileID(goneID, 10);
    std::fill(blanked.begin() + 6, blanked.end(), 0);
    // Node 2 begins at 1024 and its first record follows the 14-byte descriptor. Its key and id
    // are still there, with zeros for the payload.
    EXPECT_TRUE(std::equal(blanked.begin(), blanked.end(), cleaned.begin() + 1024 + 14));

    fBuilder.DoneBuilding();
    EXPECT_EQ(Index("Desktop DB"), 0);
    // Unlike the plain cleaning call, which leaves its copy to the caller, the builder keeps track
    // of the copy and deletes it in DoneBuilding.
    EXPECT_FALSE(TFSSpec(copy).Exists()) << "the temporary copy is deleted";
    EXPECT_TRUE(TFSSpec(Path("Desktop DB").c_str()).Exists()) << "the source stays";
}

TEST_F(DesktopFilesTest, ADamagedDatabaseIsRefusedWithoutLeavingACopy) {
    DesktopDBFixture fixture;
    // Node 1 now links to node 77 in a database of four nodes.
    WriteBE32(fixture.Node(1), 77);
    WriteFile("Desktop DB", std::string(fixture.fBytes.begin(), fixture.fBytes.end()));
    WriteFile("Desktop DF", "icons");
    FSSpec db = TFSSpec(Path("Desktop DB").c_str()).GetFSSpec();
    FSSpec df = TFSSpec(Path("Desktop DF").c_str()).GetFSSpec();
    // AddDesktopFiles returns the failure as a code, where CleanDesktopDatabase raises it. The
    // tree must be left without a database node.
    EXPECT_EQ(fBuilder.AddDesktopFiles(db, df), -26200);
    EXPECT_EQ(Index("Desktop DB"), 0);
    EXPECT_EQ(PathOf(db), Path("Desktop DB")) << "no copy was made";
}

} // namespace
