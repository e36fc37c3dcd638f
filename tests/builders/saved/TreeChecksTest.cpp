// Checking a tree against the disk, and the choice of forks for the
// hard-disk cache.
#include "MemorySaver.h"

#include "../../support/ScratchFolderTest.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CCacheCounter.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISOMissingItem.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds small folder trees on disk, adds them to a CISOBuilder, then changes the disk or the tree
// and checks what Verify lists as missing and which sizes it stores. Entries are sorted before any
// test names one by its position. The larger fixture walks the tree with ForEachFile in the order
// Verify takes its steps, so expected answers are computed from file names instead of being
// written out. StepCounter goes in as the progress argument and can count, stop the check or alter
// the tree halfway. The cache test stands apart and feeds fork sizes to a CCacheCounter.
class TreeChecksTest : public ScratchFolderTest {
protected:
    TreeChecksTest() : ScratchFolderTest("tree-checks") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(mkdir(Path("Disc").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(Path("Disc/Sub").c_str(), 0755), 0);
        WriteFile("Disc/gone.txt", "x");
        WriteFile("Disc/Sub/grows.txt", "12");
        TCFString name("Disc");
        ASSERT_EQ(fBuilder.AddHFSNode(0, TFSSpec(Path("Disc").c_str()), &name, 1, nullptr, nullptr), noErr);
        ASSERT_EQ(fBuilder.AddMemoryFile(0, TCFString("memory"), NewHandle(4), 1, nullptr), noErr);
        ASSERT_EQ(fBuilder.SortByMacNames(0, 1), noErr); // gone.txt, memory, Sub
    }

    // Runs a check from the root and copies the records into a vector. Verify must return noErr
    // even when files are gone, since their errors travel in the records.
    std::vector<tISOMissingItem> Missing(CISOBuilder& builder) {
        CArray missing(sizeof(tISOMissingItem), 4);
        // A leftover record proves that Verify empties the array first; if it only appended, each
        // caller would see one item too many.
        tISOMissingItem stale = {1, 2, 3};
        missing.Add(&stale);
        EXPECT_EQ(builder.Verify(missing, nullptr, 0, 1), noErr);
        std::vector<tISOMissingItem> items(size_t(missing.GetNumItems()));
        // CArray counts items from 1, the vector from 0.
        for (long i = 1; i <= missing.GetNumItems(); ++i) missing.GetArrayItem(&items[size_t(i - 1)], i);
        return items;
    }

    CISOBuilder fBuilder;
};

TEST_F(TreeChecksTest, GoneFilesAreListedAndChangedOnesTakeTheirNewSize) {
    ASSERT_EQ(unlink(Path("Disc/gone.txt").c_str()), 0);
    WriteFile("Disc/Sub/grows.txt", "grown to twenty bytes");
    std::vector<tISOMissingItem> missing = Missing(fBuilder);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].dirID, fBuilder.GetRoot()->GetID());
    EXPECT_EQ(missing[0].index, 1);
    EXPECT_EQ(missing[0].result, fnfErr);
    // Sub is entry 3 in the sorted root, after gone.txt and memory.
    CISODir* sub = fBuilder.GetRoot()->GetSubDir(3);
    ASSERT_NE(sub, nullptr);
    // The text written above is 21 bytes long, against 2 when the tree was built.
    EXPECT_EQ(sub->GetNodePtr(1)->dataLength.Value(), 21);
    EXPECT_EQ(fBuilder.Verify(0, 2), noErr) << "a memory file is left alone";
    // The root has three entries, so index 9 names nothing.
    EXPECT_EQ(fBuilder.Verify(0, 9), paramErr);
}

// Both disk files still exist, so the single record must be the memory file, entry 2 of the sorted
// root. The same entry passes in the builder that still holds its data.
TEST_F(TreeChecksTest, AMemoryFileReadBackFromADocumentIsReportedMissing) {
    MemorySaver saver;
    fBuilder.Save(saver);
    CISOBuilder reopened;
    MemorySaver reader(saver.fStream);
    reopened.Open(reader);
    std::vector<tISOMissingItem> missing = Missing(reopened);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].index, 2);
    EXPECT_EQ(missing[0].result, fnfErr);
}

// Counts the check's steps and stops it at a chosen one, as the user's stop
// in the progress dialog does.
class StepCounter : public CProgressIndicator {
public:
    void UpdateProgress(long amount) override {
        steps += amount;
        // The step is counted before the throw, so steps equals stopAt after a stop. The
        // comparison is for equality: an amount that jumped past stopAt would not stop the check.
        if (steps == stopAt) LException::Throw(1);
        // Testing act first matters because calling an empty std::function throws.
        if (steps == actAt && act) act();
    }
    void UpdateCounter(long amount) override { counted += amount; }
    // With -1 neither trigger fires, as steps starts at 0 and counts upwards.
    long steps = 0, counted = 0, stopAt = -1, actAt = -1;
    std::function<void()> act;
};

// Trees big enough that the files are looked at ahead on other threads: the
// answers come back in the check's own order, and a stop leaves no thread.
class TreeChecksAheadTest : public ScratchFolderTest {
protected:
    TreeChecksAheadTest() : ScratchFolderTest("tree-checks-ahead") {}

    static constexpr int kFilesAFolder = 150;

    // Three digits with leading zeros make name order equal number order, and let the tests read
    // the number back from the last three characters.
    static std::string FileName(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        return name;
    }

    void SetUp() override {
        ScratchFolderTest::SetUp();
        // Parents come before their children, because mkdir creates one level only. Disc itself
        // gets no files, which leaves 3 * 150 = 450 in all, with lengths from 0 to 6 bytes.
        for (const char* folder : {"Disc", "Disc/A", "Disc/A/Deep", "Disc/B"}) {
            ASSERT_EQ(mkdir(Path(folder).c_str(), 0755), 0);
            if (std::string(folder) == "Disc") continue;
            for (int i = 0; i < kFilesAFolder; ++i)
                WriteFile(std::string(folder) + "/" + FileName(i), std::string(size_t(i % 7), 'x'));
        }
        TCFString name("Disc");
        ASSERT_EQ(fBuilder.AddHFSNode(0, TFSSpec(Path("Disc").c_str()), &name, 1, nullptr, nullptr), noErr);
        ASSERT_EQ(fBuilder.SortByMacNames(0, 1), noErr);
    }

    // Every file entry in the check's order (a folder's files, then its
    // subfolders' depth first), with its path below the added folder.
    void ForEachFile(CISODir* dir, const std::string& path,
                     const std::function<void(CISODir*, long, const std::string&)>& visit) {
        // Two passes are needed: the files of a folder are visited before any subfolder, wherever
        // the subfolder sorts among them.
        for (long i = 1; i <= dir->GetNumItems(); ++i) {
            TCFString name;
            ASSERT_EQ(dir->GetMacName(name, i), noErr);
            char text[256];
            std::string item = path + "/" + name.UTF8(sizeof text - 1, text);
            if (!dir->GetNodePtr(i)->subdirectory) visit(dir, i, item);
        }
        for (long i = 1; i <= dir->GetNumItems(); ++i) {
            TCFString name;
            ASSERT_EQ(dir->GetMacName(name, i), noErr);
            char text[256];
            if (CISODir* sub = dir->GetNodePtr(i)->subdirectory)
                ForEachFile(sub, path + "/" + name.UTF8(sizeof text - 1, text), visit);
        }
    }

    // Matches Deep as well, since its paths also contain /A/. Numbers 0, 11, 22 up to 143 qualify,
    // 14 in each of the two folders and 28 in total.
    static bool Removed(const std::string& item) {
        return item.find("/A/") != std::string::npos && std::stoi(item.substr(item.size() - 3)) % 11 == 0;
    }
    // Touches only B, so no file is both removed and grown. Numbers 0, 13, 26 up to 143 give 12
    // files.
    static bool Grown(const std::string& item) {
        return item.find("/B/") != std::string::npos && std::stoi(item.substr(item.size() - 3)) % 13 == 0;
    }

    CISOBuilder fBuilder;
};

TEST_F(TreeChecksAheadTest, ManyFilesGiveTheSameAnswersInTheCheckOrder) {
    std::vector<std::string> files;
    ForEachFile(fBuilder.GetRoot(), "", [&](CISODir*, long, const std::string& item) {
        files.push_back(item);
        if (Removed(item)) {
            ASSERT_EQ(unlink(Path("Disc" + item).c_str()), 0) << item;
        }
        if (Grown(item)) WriteFile("Disc" + item, std::string(1000, 'g'));
    });
    ASSERT_EQ(files.size(), size_t(3 * kFilesAFolder));

    StepCounter progress;
    CArray missing(sizeof(tISOMissingItem), 4);
    ASSERT_EQ(fBuilder.Verify(missing, &progress, 0, 1), noErr);
    EXPECT_EQ(progress.steps, long(files.size()));
    EXPECT_EQ(progress.counted, long(files.size()));

    // Position of the next unread record. It moves on only at removed files, so the records must
    // come in exactly the walk's order to match.
    long next = 1;
    ForEachFile(fBuilder.GetRoot(), "", [&](CISODir* dir, long index, const std::string& item) {
        Int64 length = dir->GetNodePtr(index)->dataLength;
        if (!Removed(item)) {
            // An untouched file keeps its number modulo 7 as length: f010 has 3 bytes.
            EXPECT_EQ(length.Value(), Grown(item) ? 1000 : std::stoi(item.substr(item.size() - 3)) % 7)
                << item;
            return;
        }
        // Guards the read below; on failure it leaves this visit only, and the walk goes on.
        ASSERT_LE(next, missing.GetNumItems()) << item;
        tISOMissingItem record{};
        missing.GetArrayItem(&record, next++);
        EXPECT_EQ(record.dirID, dir->GetID()) << item;
        EXPECT_EQ(record.index, index) << item;
        EXPECT_EQ(record.result, fnfErr) << item;
    });
    EXPECT_EQ(next - 1, missing.GetNumItems()) << "only the removed files are listed";
}

TEST_F(TreeChecksAheadTest, AStopInTheMiddleEndsTheCheckWithWhatWasFoundUpToThere) {
    std::vector<std::string> removedFirst;
    long step = 0;
    constexpr long kStop = 200;
    // Removes files on both sides of the stop but remembers only those up to step 200. With
    // entries in name order, that is all of A and f000 to f049 of Deep, so 14 + 5 = 19 records are
    // expected.
    ForEachFile(fBuilder.GetRoot(), "", [&](CISODir*, long, const std::string& item) {
        ++step;
        if (!Removed(item)) return;
        ASSERT_EQ(unlink(Path("Disc" + item).c_str()), 0);
        if (step <= kStop) removedFirst.push_back(item);
    });
    StepCounter progress;
    progress.stopAt = kStop;
    CArray missing(sizeof(tISOMissingItem), 4);
    // The exception thrown by the progress object has to come out of Verify, and the records
    // gathered before it must stay in the array.
    EXPECT_THROW(fBuilder.Verify(missing, &progress, 0, 1), LException);
    // Files looked at ahead of the stop must not show up as steps.
    EXPECT_EQ(progress.steps, kStop);
    EXPECT_EQ(missing.GetNumItems(), long(removedFirst.size()));
    // Checked again without a stop, the tree gives the whole answer.
    StepCounter again;
    ASSERT_EQ(fBuilder.Verify(missing, &again, 0, 1), noErr);
    EXPECT_EQ(again.steps, 3 * kFilesAFolder);
}

// An entry removed while the check runs (a script, say, between two of its
// steps) was named to the workers already: every other entry still takes its
// own file's answer.
TEST_F(TreeChecksAheadTest, AnEntryRemovedDuringTheCheckLeavesTheOthersTheirOwnAnswers) {
    // Grown files make a mix-up visible, because their length differs from their neighbours'.
    ForEachFile(fBuilder.GetRoot(), "", [&](CISODir*, long, const std::string& item) {
        if (Grown(item)) WriteFile("Disc" + item, std::string(1000, 'g'));
    });
    CISODir* b = nullptr;
    for (long i = 1; i <= fBuilder.GetRoot()->GetNumItems(); ++i) {
        TCFString name;
        ASSERT_EQ(fBuilder.GetRoot()->GetMacName(name, i), noErr);
        if (name.CompareTo(TCFString("B"), 0) == 0) b = fBuilder.GetRoot()->GetSubDir(i);
    }
    ASSERT_NE(b, nullptr);
    StepCounter progress;
    progress.actAt = 5;
    // Step 5 falls among the files of A, before the check reaches B. Entry 3 of B is f002, and
    // removing it moves all later entries down by one. Answers matched by position would then give
    // f013 the 5 bytes of f012 instead of its own 1000.
    progress.act = [&] { ASSERT_EQ(fBuilder.Remove(b->GetID(), 3), noErr); };
    CArray missing(sizeof(tISOMissingItem), 4);
    ASSERT_EQ(fBuilder.Verify(missing, &progress, 0, 1), noErr);
    EXPECT_EQ(missing.GetNumItems(), 0);
    // The removed entry takes no step, leaving 449.
    EXPECT_EQ(progress.steps, 3 * kFilesAFolder - 1);
    ForEachFile(fBuilder.GetRoot(), "", [&](CISODir* dir, long index, const std::string& item) {
        EXPECT_EQ(dir->GetNodePtr(index)->dataLength.Value(),
                  Grown(item) ? 1000 : std::stoi(item.substr(item.size() - 3)) % 7)
            << item;
    });
}

// The cache decision of the builder: a fork up to the limit always, else as
// the counter allows; each fork is then remembered.
bool Consider(CCacheCounter& counter, long size, long limit = 4096) {
    bool taken = size <= limit || counter.CacheNextItem(Int64(size));
    counter.AddItem(Int64(size), taken ? 1 : 0);
    return taken;
}

TEST(CacheCounter, SmallForksAlwaysLargeNeverMiddleOnesWhileTheWindowAllows) {
    CCacheCounter counter;
    // Refused by a fresh counter, so the size alone decides here.
    EXPECT_FALSE(Consider(counter, 20000));
    EXPECT_TRUE(Consider(counter, 4000));

    // Middle-sized forks until the cache holds more than 81,920 of the last ten.
    CCacheCounter middle;
    std::vector<bool> taken;
    // Before the ninth fork 80,000 bytes are cached, still within the limit. Before the tenth and
    // eleventh it is 90,000, so both are refused. By the twelfth the first fork has left the
    // window of ten, which brings it back to 80,000.
    for (int i = 0; i < 12; ++i) taken.push_back(Consider(middle, 10000));
    EXPECT_EQ(taken, (std::vector<bool>{true, true, true, true, true, true, true, true, true, false, false, true}));

    // Ten large forks fill the window past 163,840 bytes.
    CCacheCounter full;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(Consider(full, 20000));
    // A middle-sized fork is refused although nothing has been cached: the ten refused forks still
    // add up to 200,000 bytes.
    EXPECT_FALSE(Consider(full, 10000));
    EXPECT_TRUE(Consider(full, 4000));
}

} // namespace
