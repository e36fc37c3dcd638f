// Forks read ahead on worker threads must give a build the very bytes and
// errors that reading them in turn gives, whatever the plan says.
#include "files/Files.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/sectors/CForkReadAhead.h"
#include "src/images/sectors/CMemSectorizer.h"
#include "src/images/sectors/CReadAheadFork.h"
#include "src/images/sectors/UChangedFiles.h"
#include "tests/images/sectors/ListPlan.h"
#include "support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

struct MemOutput {
    MemOutput() : buffer(16 * 2048), out(8 << 20, '\0'), sectorizer(out.data(), buffer.data(), 16, 2048) {}
    std::string Written() const { return out.substr(0, size_t(sectorizer.BytesOutput())); }

    std::vector<char> buffer;
    std::string out;
    CMemSectorizer sectorizer;
};

struct Copy {
    FSSpec spec;
    bool resourceFork;
    Int64 length;
};

std::string Pattern(size_t length, int seed) {
    std::string s(length, '\0');
    for (size_t i = 0; i < length; ++i)
        s[i] = char((i * 13 + seed) ^ (i >> 9));
    return s;
}

int OpenDescriptors() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

// The bytes the copies give, and the error code of the first that failed (0).
struct Result {
    std::string bytes;
    SInt32 error = 0;
};

Result CopyAll(const std::vector<Copy>& copies, CForkReadPlan* plan) {
    MemOutput m;
    Result result;
    std::unique_ptr<CForkReadAhead> readAhead;
    if (plan) readAhead = std::make_unique<CForkReadAhead>(&m.sectorizer, *plan);
    try {
        for (Copy copy : copies) {
            if (copy.resourceFork)
                m.sectorizer.CopyResFork(&copy.spec, copy.length);
            else
                m.sectorizer.CopyDataFork(&copy.spec, copy.length, 0);
        }
    } catch (const LException& e) {
        result.error = e.GetErrorCode();
    }
    readAhead.reset();
    result.bytes = m.Written();
    return result;
}

class ForkReadAheadTest : public ScratchFolderTest {
protected:
    ForkReadAheadTest() : ScratchFolderTest("readahead") {}

    FSSpec File(const std::string& name, const std::string& data) {
        WriteFile(name, data);
        return TFSSpec(Path(name).c_str()).GetFSSpec();
    }
    FSSpec WithResourceFork(const std::string& name, const std::string& resources) {
        FSSpec spec = File(name, "data of " + name);
        FSRef ref;
        EXPECT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
        HFSUniStr255 fork;
        FSGetResourceForkName(&fork);
        FSIORefNum refNum = 0;
        EXPECT_EQ(FSOpenFork(&ref, fork.length, fork.unicode, fsRdWrPerm, &refNum), noErr);
        EXPECT_EQ(FSWriteFork(refNum, fsFromStart, 0, ByteCount(resources.size()), resources.data(), nullptr),
                  noErr);
        FSCloseFork(refNum);
        return spec;
    }
    static std::vector<CForkReadPlan::Fork> PlanOf(const std::vector<Copy>& copies) {
        std::vector<CForkReadPlan::Fork> forks;
        for (const Copy& copy : copies)
            forks.push_back({copy.spec, copy.resourceFork, copy.length});
        return forks;
    }
};

// Small forks read whole, big ones only opened ahead, a resource fork, a
// fork of unknown length and one copied in part: the same bytes as copying
// each in turn, also from a plan in another order, with gaps, or naming
// forks never copied.
TEST_F(ForkReadAheadTest, AnyPlanGivesTheBytesOfCopyingInTurn) {
    std::vector<Copy> copies;
    for (int i = 0; i < 300; ++i) {
        FSSpec spec = File("small " + std::to_string(i), Pattern(size_t(i * 37 % 3000), i));
        copies.push_back({spec, false, Int64(long(i * 37 % 3000))});
    }
    std::string big = Pattern(size_t(CForkReadAhead::kSmallFork) * 3 + 5, 1);
    FSSpec bigSpec = File("big", big);
    copies.insert(copies.begin() + 7, {bigSpec, false, Int64(long(big.size()))});
    copies.insert(copies.begin() + 9, {bigSpec, false, Int64(0)});
    copies.insert(copies.begin() + 11, {bigSpec, false, Int64(100000)});
    FSSpec resourceSpec = WithResourceFork("resources", Pattern(5000, 2));
    copies.insert(copies.begin() + 13, {resourceSpec, true, Int64(5000)});
    copies.insert(copies.begin() + 14, {resourceSpec, false, Int64(0)});

    Result inTurn = CopyAll(copies, nullptr);
    ASSERT_EQ(inTurn.error, 0);

    std::vector<CForkReadPlan::Fork> same = PlanOf(copies);
    std::vector<CForkReadPlan::Fork> reversed(same.rbegin(), same.rend());
    std::vector<CForkReadPlan::Fork> gaps, extra;
    for (size_t i = 0; i < same.size(); ++i) {
        if (i % 3) gaps.push_back(same[i]);
        extra.push_back(same[i]);
        if (i % 5 == 0) extra.push_back({copies[(i * 7) % copies.size()].spec, true, Int64(10)});
    }
    const char* names[] = {"same", "reversed", "with gaps", "with extra forks"};
    int which = 0;
    for (auto* forks : {&same, &reversed, &gaps, &extra}) {
        SCOPED_TRACE(names[which++]);
        ListPlan plan(*forks);
        Result ahead = CopyAll(copies, &plan);
        EXPECT_EQ(ahead.error, 0);
        ASSERT_EQ(ahead.bytes.size(), inTurn.bytes.size());
        size_t at = 0;
        while (at < inTurn.bytes.size() && ahead.bytes[at] == inTurn.bytes[at])
            ++at;
        EXPECT_EQ(at, inTurn.bytes.size());
    }
}

// A file gone before its turn, and one shorter than the build counted on,
// fail with the error of reading them in turn, after the same bytes.
TEST_F(ForkReadAheadTest, FailuresComeAtTheirTurnAsWithoutReadingAhead) {
    struct Case {
        const char* what;
        size_t onDisk;
        long counted;
        bool remove;
    } cases[] = {
        {"gone", 100, 100, true},
        {"shrunk small", 1000, 3000, false},
        {"shrunk big", size_t(CForkReadAhead::kSmallFork) * 2, CForkReadAhead::kSmallFork * 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Copy> copies;
        copies.push_back({File(std::string(c.what) + " before", Pattern(5000, 3)), false, Int64(5000)});
        FSSpec spec = File(c.what, Pattern(c.onDisk, 4));
        copies.push_back({spec, false, Int64(c.counted)});
        copies.push_back({File(std::string(c.what) + " after", Pattern(10, 5)), false, Int64(10)});
        if (c.remove) {
            // Known to the file system's records, then removed before any read.
            FSRef ref;
            ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
            ASSERT_EQ(std::remove(Path(c.what).c_str()), 0);
        }
        Result inTurn = CopyAll(copies, nullptr);
        ListPlan plan(PlanOf(copies));
        Result ahead = CopyAll(copies, &plan);
        EXPECT_NE(inTurn.error, 0);
        EXPECT_EQ(ahead.error, inTurn.error);
        EXPECT_TRUE(ahead.bytes == inTurn.bytes);
    }
}

// A build stopped half way leaves no fork open behind it.
TEST_F(ForkReadAheadTest, AStoppedBuildClosesWhatWasReadAhead) {
    std::vector<Copy> copies;
    std::string big = Pattern(size_t(CForkReadAhead::kSmallFork) * 2, 6);
    for (int i = 0; i < 40; ++i) {
        FSSpec spec = i % 2 ? File("big " + std::to_string(i), big) : File("small " + std::to_string(i), "x");
        copies.push_back({spec, false, Int64(i % 2 ? long(big.size()) : 1L)});
    }
    int before = OpenDescriptors();
    {
        MemOutput m;
        ListPlan plan(PlanOf(copies));
        CForkReadAhead readAhead(&m.sectorizer, plan);
        for (int i = 0; i < 3; ++i)
            m.sectorizer.CopyDataFork(&copies[size_t(i)].spec, copies[size_t(i)].length, 0);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

// A small fork is read whole when it is opened, long before its turn: a file
// rewritten (to the same length), truncated, replaced or removed while it waits still shows as
// changed against its state after the copy.
TEST_F(ForkReadAheadTest, AFileChangedAfterItWasReadAheadIsNoted) {
    struct Case {
        const char* what;
        void (*change)(const std::string& path);
        bool noted;
    } cases[] = {
        {"left alone", [](const std::string&) {}, false},
        {"rewritten", [](const std::string& path) { std::ofstream(path, std::ios::trunc) << Pattern(3000, 8); }, true},
        {"removed", [](const std::string& path) { std::remove(path.c_str()); }, true},
        {"truncated", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 1000), 0); }, true},
        {"replaced by another of the same length",
         [](const std::string& path) {
             std::ofstream(path + ".new") << Pattern(3000, 7);
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         true},
    };
    UChangedFiles::Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FSSpec spec = File(c.what, Pattern(3000, 7));
        CReadAheadFork fork;
        fork.Open(spec, false, Int64(3000), CForkReadAhead::kSmallFork);
        ASSERT_TRUE(fork.Opened());
        // The file's date moves on with the clock's tick, which may be coarse.
        usleep(20000);
        c.change(Path(c.what));
        UChangedFiles::Check(spec, fork.Before(), UChangedFiles::StateOf(spec, false), Int64(3000));
        EXPECT_EQ(UChangedFiles::Take().size(), c.noted ? 1u : 0u);
    }
}


// The looks after the copies are made off the build's thread, in batches: once
// the read-ahead is gone every copy that took other bytes than its file holds
// is noted, each once, in the order of the copies, as without reading ahead.
TEST_F(ForkReadAheadTest, ChangedFilesAreNotedInTheOrderOfTheirCopies) {
    std::vector<Copy> copies;
    std::vector<std::string> expected;
    // More copies than a batch of looks, and not a whole number of batches.
    for (int i = 0; i < 150; ++i) {
        std::string name = "file " + std::to_string(i);
        FSSpec spec = File(name, Pattern(3000, i));
        // A copy shorter than its file leaves bytes out.
        bool cut = i % 7 == 3 || i == 149;
        copies.push_back({spec, false, Int64(long(cut ? 2000 : 3000))});
        if (cut) expected.push_back(Path(name));
    }
    // A file copied twice, the second time cut, is noted once.
    copies.push_back({copies[3].spec, false, Int64(1000)});
    UChangedFiles::Take();
    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "in turn");
        ListPlan plan(PlanOf(copies));
        ASSERT_EQ(CopyAll(copies, readAhead ? &plan : nullptr).error, 0);
        std::vector<std::string> noted;
        for (const TFSSpec& file : UChangedFiles::Take())
            noted.push_back(file.GetPosixPath());
        EXPECT_EQ(noted, expected);
    }
}

} // namespace
