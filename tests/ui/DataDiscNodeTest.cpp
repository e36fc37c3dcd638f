// The rows of a data disc's tree over a real builder and a small folder on
// disk. After every edit the rows must say what the builder holds: one row
// per visible entry in tree order, each naming its entry by directory id and
// index, with the flags the builder keeps for it.
#include "carbon/events/Events.h"
#include "resources/Resources.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/ui/datadisc/CISOBuilderManager.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Each test gets a fresh builder and manager, with no pane behind the manager. Loose/a.txt shares
// its name with Disc/a.txt so that a clash can be provoked. Rows count from 0 with the volume
// first; entries inside a folder count from 1, and index 0 means the folder itself.
class DataDiscNodeTest : public ScratchFolderTest {
protected:
    DataDiscNodeTest() : ScratchFolderTest("datadisc") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        // Default names are looked up by number, as in TCFString(700, 12), so the resource file
        // has to be open first. A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fManager = std::make_unique<CISOBuilderManager>(nullptr, &fBuilder);
        for (const char* folder : {"Disc", "Disc/Sub", "Disc/Sub/Deep", "Disc/Empty", "Loose"})
            ASSERT_EQ(mkdir(Path(folder).c_str(), 0755), 0);
        // 5000 = 2 * 2048 + 904, so this file needs three sectors, which SizesAreWholeSectors
        // relies on.
        WriteFile("Disc/a.txt", std::string(5000, 'a'));
        WriteFile("Disc/b.txt", "b");
        WriteFile("Disc/Sub/c.txt", "c");
        WriteFile("Disc/Sub/Deep/d.txt", "d");
        WriteFile("Loose/a.txt", "other a");
        WriteFile("Loose/x.txt", "x");
        WriteFile("Loose/y.txt", "y");
    }

    void TearDown() override {
        // The manager holds a pointer to fBuilder and goes first, while the builder and the
        // resources are still there.
        fManager.reset();
        CloseResFile(fResources);
        ScratchFolderTest::TearDown();
    }

    TFSSpec Spec(const std::string& name) { return TFSSpec(Path(name).c_str()); }

    // The disc made of the folder Disc, listed with its volume row closed.
    void MakeDisc(unsigned char naming = CISOBuilder::kNamingMac) {
        fBuilder.SetNaming(naming);
        long row = -1;
        fManager->ShowRoot();
        // row is read and written: -1 names no target going in, and the new entry's row comes
        // back, here 0 because the folder became the volume.
        fManager->DoAddFSSpec(Spec("Disc"), row);
        ASSERT_EQ(row, 0);
        fManager->CloseNode(0, false);
        ExpectInStep();
    }

    // Takes the first match in row order. -1 also comes back for an entry inside a closed folder,
    // which the tests use to show that a row is gone.
    long RowNamed(const std::string& name) {
        for (long r = 0; r < fManager->CountNodes(); ++r)
            if (Utf8(fManager->GetNodeMacName(r)) == name) return r;
        return -1;
    }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (long r = 0; r < fManager->CountNodes(); ++r) names.push_back(Utf8(fManager->GetNodeMacName(r)));
        return names;
    }

    // What the rows must be: the tree walked in order, entering a folder only
    // when its stored flags say open.
    void Expected(UInt32 dir, std::vector<tISOManagerNode>& rows) {
        long flags = 0;
        fBuilder.GetUserFlags(dir, 0, flags);
        rows.push_back({UInt16(flags), dir, 0});
        if (!(flags & kNodeOpen)) return;
        for (long i = 1; i <= fBuilder.GetNumSubnodes(dir); ++i) {
            tISO9660Node info{};
            ASSERT_EQ(fBuilder.GetNodeInfo(dir, i, info), noErr);
            // A subfolder's row carries its own id with index 0, not its place in dir, so the
            // recursive call writes that row; a file's row carries dir and i.
            if (info.subdirectoryID) {
                Expected(info.subdirectoryID, rows);
            } else {
                fBuilder.GetUserFlags(dir, i, flags);
                rows.push_back({UInt16(flags), dir, SInt32(i)});
            }
        }
    }

    void ExpectInStep() {
        std::vector<tISOManagerNode> expected;
        if (fBuilder.GetRoot()) Expected(fBuilder.GetRoot()->GetID(), expected);
        // The counts have to agree before the loop, since expected[r] is not bounds checked. A
        // disc without a root expects no rows.
        ASSERT_EQ(fManager->CountNodes(), long(expected.size()));
        for (long r = 0; r < fManager->CountNodes(); ++r) {
            tISOManagerNode row;
            fManager->GetNode(row, r);
            EXPECT_EQ(row.dirID, expected[r].dirID) << "row " << r;
            EXPECT_EQ(row.index, expected[r].index) << "row " << r;
            EXPECT_EQ(fManager->GetNodeFlags(r), expected[r].flags) << "row " << r;
        }
    }

    short fResources = -1;
    CISOBuilder fBuilder;
    std::unique_ptr<CISOBuilderManager> fManager;
};

TEST_F(DataDiscNodeTest, OneFolderOnAnEmptyDiscIsTheVolume) {
    MakeDisc();
    EXPECT_EQ(Utf8(fBuilder.GetVolumeName()), "Disc");
    fManager->OpenNode(0, false);
    // With false as its second argument, OpenNode leaves Sub closed, so Deep and c.txt have no
    // rows.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "a.txt", "b.txt", "Empty", "Sub"}));
    ExpectInStep();
}

TEST_F(DataDiscNodeTest, AFileOnAnEmptyDiscGetsADefaultNamedVolume) {
    fManager->ShowRoot();
    long row = -1;
    fManager->DoAddFSSpec(Spec("Loose/x.txt"), row);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{Utf8(TCFString(700, 12)), "x.txt"}));
    // Without this, a missing string would let the comparison above hold for an empty name.
    EXPECT_FALSE(Utf8(TCFString(700, 12)).empty());
    ExpectInStep();
}

// Only a plain folder becomes the volume; a package is a file, and Control
// asks for a volume of its own around the folder.
TEST_F(DataDiscNodeTest, DropsOnAnEmptyDisc) {
    ASSERT_EQ(mkdir(Path("Tool.app").c_str(), 0755), 0);
    // Taken for a plain folder, Tool.app would become the volume and this file would get a row, as
    // the files of Loose do.
    WriteFile("Tool.app/inside", "i");
    const std::string volume = Utf8(TCFString(700, 12));
    struct Case {
        const char* item;
        bool control;
        long row;
        std::vector<std::string> names;
    } cases[] = {
        {"Disc", true, 1, {volume, "Disc"}},
        {"Tool.app", false, 1, {volume, "Tool.app"}},
        {"Loose", false, 0, {"Loose", "a.txt", "x.txt", "y.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CISOBuilder builder;
        builder.SetNaming(CISOBuilder::kNamingMac);
        CISOBuilderManager manager(nullptr, &builder);
        manager.ShowRoot();
        KeyboardSetKeyDown(kVK_Control, c.control);
        long row = -1;
        manager.DoAddFSSpec(Spec(c.item), row);
        // The key state outlives the case, so Control is let go before the next drop.
        KeyboardSetKeyDown(kVK_Control, false);
        EXPECT_EQ(row, c.row);
        std::vector<std::string> names;
        for (long r = 0; r < manager.CountNodes(); ++r) names.push_back(Utf8(manager.GetNodeMacName(r)));
        EXPECT_EQ(names, c.names);
        EXPECT_TRUE(manager.IsOpen(0));
    }
}

TEST_F(DataDiscNodeTest, FolderMovedOntoItsOwnParentStaysPut) {
    MakeDisc();
    fManager->OpenNode(0, true);
    long sub = RowNamed("Sub");
    std::vector<std::string> before = Names();
    // Row 0 is the volume, which holds Sub already; the move hands back the row it was given.
    EXPECT_EQ(fManager->MoveNode(sub, 0), sub);
    EXPECT_EQ(Names(), before);
    ExpectInStep();
}

TEST_F(DataDiscNodeTest, ReopenedFolderShowsItsOpenSubfolderUntilClosedWithAll) {
    MakeDisc();
    fManager->OpenNode(0, true);
    ExpectInStep();
    long sub = RowNamed("Sub");
    ASSERT_GE(RowNamed("d.txt"), 0);

    // Deep keeps its own open flag while Sub is closed, so reopening Sub brings d.txt back at
    // once.
    fManager->CloseNode(sub, false);
    ExpectInStep();
    EXPECT_LT(RowNamed("d.txt"), 0);
    fManager->OpenNode(sub, false);
    EXPECT_GE(RowNamed("d.txt"), 0);
    ExpectInStep();

    // With true the folders inside are closed too: afterwards Sub shows Deep, but Deep no longer
    // shows d.txt.
    fManager->CloseNode(sub, true);
    fManager->OpenNode(sub, false);
    EXPECT_LT(RowNamed("d.txt"), 0);
    EXPECT_GE(RowNamed("Deep"), 0);
    ExpectInStep();
}

TEST_F(DataDiscNodeTest, EmptyFolderOpensWithNoRowsAndStaysOpen) {
    MakeDisc();
    fManager->OpenNode(0, false);
    long empty = RowNamed("Empty");
    long rows = fManager->CountNodes();
    fManager->OpenNode(empty, false);
    EXPECT_EQ(fManager->CountNodes(), rows);
    EXPECT_TRUE(fManager->IsOpen(empty));
    ExpectInStep();
}

// Mac and Joliet naming count the bare name as the first, so the second folder ends in " 2". ISO
// and relaxed naming number the copies after it: the second ISO folder ends in " 1", the eleventh
// relaxed one in "10". A two-digit number takes the place of the space.
TEST_F(DataDiscNodeTest, NewFoldersAreNumberedByNaming) {
    const TCFString base(700, 11);
    struct Case {
        unsigned char naming;
        int count;
        std::string last;
    } cases[] = {
        {CISOBuilder::kNamingMac, 1, ""},       {CISOBuilder::kNamingMac, 2, " 2"},
        {CISOBuilder::kNamingJoliet, 9, " 9"},  {CISOBuilder::kNamingJoliet, 10, "10"},
        {CISOBuilder::kNamingISO, 2, " 1"},     {CISOBuilder::kNamingISO, 10, " 9"},
        {CISOBuilder::kNamingRelaxed, 11, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.naming));
        SCOPED_TRACE(c.count);
        CISOBuilder builder;
        builder.SetNaming(c.naming);
        CISOBuilderManager manager(nullptr, &builder);
        manager.ShowRoot();
        long row = -1;
        manager.NewContainerNode(row); // the volume first
        ASSERT_EQ(row, 0);
        manager.OpenNode(0, false);
        for (int i = 0; i < c.count; ++i) {
            // row names the target going in and the new folder coming out, so it is set back to
            // the volume; otherwise the next folder would be aimed at the last one.
            row = 0;
            manager.NewContainerNode(row);
            ASSERT_GT(row, 0);
        }
        EXPECT_EQ(Utf8(manager.GetNodeMacName(row)), Utf8(base) + c.last);
        EXPECT_EQ(manager.CountNodes(), c.count + 1);
    }
}

TEST_F(DataDiscNodeTest, MoveFromAboveTheTargetKeepsTheTargetRow) {
    MakeDisc();
    fManager->OpenNode(0, false);
    long sub = RowNamed("Sub");
    fManager->OpenNode(sub, false);
    // Before the move the rows are Disc 0, a.txt 1, b.txt 2, Empty 3, Sub 4. Taking a.txt out
    // moves Sub up to 3, so the returned row has to be counted after the removal.
    long moved = fManager->MoveNode(RowNamed("a.txt"), sub);
    ExpectInStep();
    EXPECT_EQ(Utf8(fManager->GetNodeMacName(moved)), "a.txt");
    EXPECT_EQ(fManager->FindParentNode(moved), RowNamed("Sub"));

    // A refused move changes nothing.
    long b = RowNamed("b.txt");
    // This goes straight to the builder, so the list has no row for the folder until Sub is closed
    // and opened again. Its name clashes with the b.txt moved below, which makes the manager
    // refuse.
    fBuilder.AddDirectory(fManager->GetDirectoryID(RowNamed("Sub")), TCFString("b.txt"), nullptr, nullptr);
    fManager->CloseNode(RowNamed("Sub"), false);
    fManager->OpenNode(RowNamed("Sub"), false);
    ExpectInStep();
    b = RowNamed("b.txt");
    long rows = fManager->CountNodes();
    EXPECT_EQ(fManager->MoveNode(b, RowNamed("Sub")), b);
    EXPECT_EQ(fManager->CountNodes(), rows);
    ExpectInStep();
}

TEST_F(DataDiscNodeTest, RemovedRowsRenumberTheirSiblings) {
    MakeDisc();
    fManager->OpenNode(0, true);
    // Files are named by their index in the folder, so removing an entry shifts the index of those
    // after it; the check after each removal catches a stale one.
    fManager->RemoveNode(RowNamed("Empty"));
    ExpectInStep();
    fManager->RemoveNode(RowNamed("a.txt"));
    ExpectInStep();
    // Sub is open here, and the rows of Deep, d.txt and c.txt have to go with it.
    fManager->RemoveNode(RowNamed("Sub"));
    ExpectInStep();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "b.txt"}));
}

TEST_F(DataDiscNodeTest, AddedItemsAndClashes) {
    MakeDisc();
    fManager->OpenNode(0, false);
    std::vector<TFSSpec> none{Spec("Loose/x.txt"), Spec("Loose/y.txt")};
    std::vector<TFSSpec> one{Spec("Loose/x.txt"), Spec("Loose/a.txt")};
    std::vector<TFSSpec> two{Spec("Loose/a.txt"), Spec("Loose/x.txt"), Spec("Disc/b.txt")};
    EXPECT_EQ(fManager->PreflightInsertion(none, 0), 0);
    // A single clash gives the position of the clashing item counted from 1, here a.txt in second
    // place; two clashes give -1 and none gives 0.
    EXPECT_EQ(fManager->PreflightInsertion(one, 0), 2);
    EXPECT_EQ(fManager->PreflightInsertion(two, 0), -1);

    long row = 0;
    fManager->DoAddFSSpec(Spec("Loose/x.txt"), row);
    EXPECT_EQ(Utf8(fManager->GetNodeMacName(row)), "x.txt");
    ExpectInStep();
    // The user agreed to replace a.txt: the old entry and its row go.
    row = 0;
    fManager->DoAddFSSpec(Spec("Loose/a.txt"), row);
    ExpectInStep();
    // The new a.txt holds 7 bytes and takes one sector where the old one took three, so the size
    // proves the replacement.
    EXPECT_EQ(fManager->GetNodeSize(row), 2048);
    row = RowNamed("Sub");
    fManager->DoAddFSSpec(Spec("Loose/y.txt"), row); // into a closed folder: no row
    EXPECT_EQ(row, -1);
    ExpectInStep();
}

TEST_F(DataDiscNodeTest, SizesAreWholeSectors) {
    MakeDisc();
    fManager->OpenNode(0, false);
    EXPECT_EQ(fManager->GetNodeSize(RowNamed("a.txt")), 3 * 2048);
    EXPECT_EQ(fManager->GetNodeSize(RowNamed("b.txt")), 2048);
    // The volume row reports the sectors of the whole disc. Widening before the multiplication
    // keeps the product in 64 bits.
    EXPECT_EQ(fManager->GetNodeSize(0), Int64(fBuilder.GetNumSectors()) * 2048);
    EXPECT_EQ(fManager->SetIsRTF(RowNamed("Sub"), 1, 0), paramErr);
}

TEST_F(DataDiscNodeTest, DescendingListsAFolderAndGoingBackShowsTheVolume) {
    MakeDisc();
    fManager->OpenNode(0, true);
    fManager->DescendIntoNode(RowNamed("Deep"));
    // The path counts the volume, Sub and Deep, and its names are numbered from 1, so 2 is Sub.
    EXPECT_EQ(fManager->Depth(), 3);
    EXPECT_EQ(Utf8(fManager->GetDescentListNodeName(2)), "Sub");
    EXPECT_EQ(Names(), (std::vector<std::string>{"d.txt"}));
    // Going back to Sub lists its contents without a row for Sub itself; Deep was opened earlier
    // and still shows d.txt.
    fManager->GotoLevel(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Deep", "d.txt", "c.txt"}));
    fManager->GotoLevel(0);
    EXPECT_EQ(fManager->Depth(), 0);
    ExpectInStep();
}

TEST_F(DataDiscNodeTest, ParentsOfTheVolumeRowEnd) {
    MakeDisc();
    fManager->OpenNode(0, true);
    CArray parents(sizeof(SInt32), 3);
    fManager->FindParentNodes(parents, 0);
    EXPECT_EQ(parents.GetNumItems(), 0);
    // The same array is filled again, nearest parent first and ending with the volume at row 0.
    fManager->FindParentNodes(parents, RowNamed("d.txt"));
    std::vector<SInt32> rows;
    for (long i = 1; i <= parents.GetNumItems(); ++i) {
        SInt32 r = 0;
        parents.GetArrayItem(&r, i);
        rows.push_back(r);
    }
    EXPECT_EQ(rows, (std::vector<SInt32>{SInt32(RowNamed("Deep")), SInt32(RowNamed("Sub")), 0}));
    EXPECT_TRUE(fManager->NodeIsInList(parents, 0));
}

} // namespace
