// Merging a session this program wrote into a new tree: which files are
// referenced where they lie, which are written anew, what the old session
// brings back, and how RemoveOldSession undoes it.
#include "SessionTestSupport.h"
#include "builders/iso/IsoTestSupport.h"

#include "base/Clock.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/sessions/tISOScannerInfo.h"
#include "support/FailureCode.h"

#include <gtest/gtest.h>

#include <map>

using namespace sessiontest;

namespace {

// The LL suffixes make this a 64-bit product; 1700000000 times 1000000000 would overflow a 32-bit
// int.
constexpr SInt64 kStill = 1700000000LL * 1000000000LL;

TCFString Name(const char* utf8) { return TCFString(utf8, kCFStringEncodingUTF8); }

// Both sessions of a test are made under one clock that stands still, so a file put into both
// trees gets the same date in each. NewTree moves the clock once, which makes newer.txt the one
// file told apart by its date.
class SessionMergeTest : public ::testing::Test {
protected:
    void SetUp() override { SetCurrentClock(&fClock); }
    // The clock set in SetUp is a member of the fixture and goes away with it, so the global
    // pointer has to be cleared first.
    void TearDown() override { SetCurrentClock(nullptr); }

    // The first folder added under parent 0 becomes the root itself; from then on 0 stands for
    // that root. Hence a tree needs its Folder(builder, 0, ...) call before any File call, and
    // neither "OLD" nor "NEW" shows up as an entry.
    static UInt32 Folder(CISOBuilder& builder, UInt32 parent, const char* name) {
        UInt32 id = 0;
        EXPECT_EQ(builder.AddDirectory(parent, Name(name), nullptr, &id), 0);
        return id;
    }

    // The contents are zero bytes throughout, so files of one name can differ in length and date
    // but not in what they hold. A failed ASSERT leaves this helper, not the test that called it.
    static void File(CISOBuilder& builder, UInt32 dir, const char* name, size_t length) {
        Handle h = NewHandleClear(Size(length));
        ASSERT_EQ(builder.AddMemoryFile(dir, Name(name), h, 1, nullptr), 0);
    }

    // The first session: four files and a folder with one more.
    std::string OldSession() {
        CISOBuilder old;
        UInt32 root = Folder(old, 0, "OLD");
        (void)root;
        File(old, 0, "same.txt", 100);
        File(old, 0, "longer.txt", 200);
        File(old, 0, "newer.txt", 50);
        File(old, 0, "gone.txt", 300);
        UInt32 dir = Folder(old, 0, "dir");
        File(old, dir, "inner.txt", 10);
        old.UpdateNames(0, 1);
        std::string image = isotest::BuildToMemory(old);
        // Start sectors are read after the build, so they belong to the finished image. These two
        // are the root's files whose old data a full merge goes on using.
        fOldStarts.clear();
        for (const char* name : {"same.txt", "gone.txt"}) {
            long start = 0;
            Int64 length;
            old.GetNodePosition(0, Name(name), start, length);
            fOldStarts[name] = start;
        }
        return image;
    }

    // The new tree: one file unchanged, one longer, one changed later, one
    // added, and a file of its own in the same folder.
    UInt32 NewTree(CISOBuilder& fresh) {
        Folder(fresh, 0, "NEW");
        File(fresh, 0, "same.txt", 100);
        // One byte more than the old 200 must be enough to count as changed, though both lengths
        // fit in a single sector.
        File(fresh, 0, "longer.txt", 201);
        File(fresh, 0, "added.txt", 1);
        UInt32 dir = Folder(fresh, 0, "dir");
        File(fresh, dir, "mine.txt", 20);
        // newer.txt keeps its old length of 50, so its date alone must give it away. 100 seconds
        // is far more than the one-second steps in which a directory record holds its time.
        fClock.Advance(100LL * 1000000000LL);
        File(fresh, 0, "newer.txt", 50);
        fresh.UpdateNames(0, 1);
        return dir;
    }

    // The reader holds its own copy of the image and is gone when this returns; whatever a test
    // does with the merged tree afterwards works without it.
    static void Append(CISOBuilder& builder, const std::string& image, UInt8 flags) {
        MemoryReader reader(image);
        tISOScannerInfo info;
        info.sessionNumber = 1;
        info.flags = flags;
        builder.AppendTo(reader, info, 0, 1);
    }

    // Each entry's name and session state.
    static std::map<std::string, short> States(CISOBuilder& builder, UInt32 dir) {
        std::map<std::string, short> states;
        CISODir* d = builder.FindDir(dir, true);
        // Entries count from 1, so the last index equals GetNumItems().
        for (long i = 1; i <= d->GetNumItems(); ++i) {
            TCFString name;
            d->GetMacName(name, i);
            char text[256] = "";
            name.UTF8(255, text);
            states[text] = d->GetSessionState(i);
        }
        return states;
    }

    VirtualClock fClock{kStill};
    // Filled by OldSession, so a test has to call that before it compares positions.
    std::map<std::string, long> fOldStarts;
};

} // namespace

TEST_F(SessionMergeTest, UnchangedFilesAreReferencedAndOldOnesComeBack) {
    std::string image = OldSession();
    CISOBuilder fresh;
    UInt32 dir = NewTree(fresh);
    Append(fresh, image, tISOScannerInfo::kEarlierSession);

    // State 0 is an entry of the new tree, 1 one that only the old session has, 2 a new file found
    // unchanged there. longer.txt (201 bytes against 200) and newer.txt (100 seconds later) fail
    // the match and stay 0. The folder dir is 0 too, although both sessions have it: its contents
    // are merged one by one, as the next check shows.
    EXPECT_EQ(States(fresh, 0), (std::map<std::string, short>{{"added.txt", 0},
                                                              {"dir", 0},
                                                              {"gone.txt", 1},
                                                              {"longer.txt", 0},
                                                              {"newer.txt", 0},
                                                              {"same.txt", 2}}));
    EXPECT_EQ(States(fresh, dir), (std::map<std::string, short>{{"inner.txt", 1}, {"mine.txt", 0}}));
    // States 1 and 2 must both point at the data where the old session put it, so the start
    // sectors are those of the old image.
    for (const auto& [name, start] : fOldStarts) {
        long now = 0;
        Int64 length;
        fresh.GetNodePosition(0, Name(name.c_str()), now, length);
        EXPECT_EQ(now, start) << name;
    }
    // The root's own entry is marked too.
    EXPECT_TRUE(fresh.GetRoot()->OwnNode().flagsB & kISONodeEarlierSession);
}

TEST_F(SessionMergeTest, MergeOnlyBringsNothingBack) {
    std::string image = OldSession();
    CISOBuilder fresh;
    UInt32 dir = NewTree(fresh);
    // kMergeOnly still matches unchanged files, so same.txt gets state 2, but adds no entry the
    // new tree lacks: gone.txt and dir's inner.txt stay out.
    Append(fresh, image, tISOScannerInfo::kEarlierSession | tISOScannerInfo::kMergeOnly);
    EXPECT_EQ(States(fresh, 0).count("gone.txt"), 0u);
    EXPECT_EQ(States(fresh, 0)["same.txt"], 2);
    EXPECT_EQ(States(fresh, dir), (std::map<std::string, short>{{"mine.txt", 0}}));
}

TEST_F(SessionMergeTest, ResourceLengthsCountOnlyWithAppleExtensions) {
    std::string image = OldSession();
    for (unsigned char apple : {0, 1}) {
        SCOPED_TRACE(int(apple));
        CISOBuilder fresh;
        NewTree(fresh);
        fresh.SetUseAppleExtensions(apple);
        CISODir* root = fresh.GetRoot();
        // The node is changed in place, and before the merge, since AppendTo is where files are
        // compared. With Apple extensions off the 10 bytes are ignored and same.txt is still
        // matched (2); with them on it counts as changed and is written anew (0).
        root->GetNodePtr(root->FindMacName(Name("same.txt")))->resourceLength = 10;
        Append(fresh, image, tISOScannerInfo::kEarlierSession);
        EXPECT_EQ(States(fresh, 0)["same.txt"], apple ? 0 : 2);
    }
}

TEST_F(SessionMergeTest, RemoveOldSessionLeavesTheNewTree) {
    std::string image = OldSession();
    CISOBuilder fresh;
    UInt32 dir = NewTree(fresh);
    Append(fresh, image, tISOScannerInfo::kEarlierSession);
    ASSERT_TRUE(fresh.ReferencesExistingSession());
    // Entries of state 1 go away, inside dir as well, while same.txt falls back from 2 to 0 and is
    // a file to be written again.
    fresh.RemoveOldSession();
    EXPECT_FALSE(fresh.ReferencesExistingSession());
    EXPECT_EQ(States(fresh, 0), (std::map<std::string, short>{{"added.txt", 0},
                                                              {"dir", 0},
                                                              {"longer.txt", 0},
                                                              {"newer.txt", 0},
                                                              {"same.txt", 0}}));
    EXPECT_EQ(States(fresh, dir), (std::map<std::string, short>{{"mine.txt", 0}}));
    // It builds as a plain tree again.
    EXPECT_FALSE(isotest::BuildToMemory(fresh).empty());
}

TEST_F(SessionMergeTest, RemovingAnOldSessionAloneEmptiesTheTree) {
    std::string image = OldSession();
    CISOBuilder fresh;
    Folder(fresh, 0, "NEW");
    Append(fresh, image, tISOScannerInfo::kEarlierSession);
    EXPECT_GT(fresh.GetRoot()->GetNumItems(), 0);
    fresh.RemoveOldSession();
    // With no entry of its own the root goes too, so GetRoot() may be null after RemoveOldSession;
    // in the test before, the new tree's files keep it.
    EXPECT_EQ(fresh.GetRoot(), nullptr);
}

TEST_F(SessionMergeTest, FilesOfAnEarlierSessionAreMarkedInAVolumeAtSectorZero) {
    // Built at session start 0, old files are recorded 0x1000000 further on;
    // an import knows them for old ones again.
    std::string image = OldSession();
    CISOBuilder fresh;
    NewTree(fresh);
    Append(fresh, image, tISOScannerInfo::kEarlierSession);
    std::string merged = isotest::BuildToMemory(fresh);
    ASSERT_FALSE(merged.empty());

    CISOBuilder again;
    tISOScannerInfo info;
    MemoryReader reader(merged);
    ASSERT_EQ(CodeOf([&] { again.Import(reader, info); }), 0);
    auto states = States(again, 0);
    EXPECT_EQ(states["gone.txt"], 1);
    // same.txt was 2 in the merged tree but is 1 here: an import has no new file to match it with
    // and goes by the recorded location alone.
    EXPECT_EQ(states["same.txt"], 1);
    EXPECT_EQ(states["added.txt"], 0);
    long start = 0;
    Int64 length;
    again.GetNodePosition(0, Name("gone.txt"), start, length);
    // The added 0x1000000 is taken off again on import, which gives back the sector number of the
    // first image.
    EXPECT_EQ(start, fOldStarts["gone.txt"]);
}
