// The comparers on real folders: every kind of difference as one mismatch,
// the listing options, the job's scaling, and what vanishes under them.
// Python's filecmp reads the same trees as a second opinion.
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/ui/compare/CCompareReporter.h"
#include "src/ui/compare/CFileComparer.h"
#include "src/ui/compare/CFolderComparer.h"
#include "tests/support/ScratchFolderTest.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A mismatch flattened to plain values, so whole lists can be compared with one equality check. In
// the rows expected here, fork is 1 for the data fork, 2 for the resource fork and 0 when the item
// itself is missing, extra or of another kind.
struct Row {
    SInt32 code;
    SInt16 number;
    std::string name;
    SInt32 fork;
    bool operator==(const Row&) const = default;
};

// GoogleTest picks this up when an expectation fails and prints the fields instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.code << ", " << row.number << ", " << row.name << ", " << row.fork << "}";
}

// Stands in for the user interface during a comparison. Progress increments are summed, while the
// total and the item counts keep only the last values given.
class Recorder : public CCompareReporter {
public:
    void SetTotalToDo(long total) override { fTotal = total; }
    void UpdateProgress(long increment) override { fProgress += increment; }
    bool UserRequestedStop() const override { return fStop; }
    void SetCurrentFile(const TFSSpec& item) override {
        ++fFilesShown;
        // The hook runs inside the comparison, which lets a test change the disk between two steps
        // of a running job.
        if (fOnFile) fOnFile(item);
    }
    void SetItemsCompleted(long done, long total) override {
        fDone = done;
        fItems = total;
    }
    void AddMismatch(const tMismatch& m) override {
        // The path is taken as text at once, so a row stays valid when the item is deleted later.
        fRows.push_back({m.code, m.number, m.item.GetPosixPath(), m.fork});
    }

    // The total starts at -1, which tells a total never announced from one of zero.
    long fTotal = -1, fProgress = 0, fDone = 0, fItems = 0, fFilesShown = 0;
    bool fStop = false;
    std::function<void(const TFSSpec&)> fOnFile;
    std::vector<Row> fRows;
};

// Folder a is the original and b the copy. Each test fills them, runs a comparer that reports to
// fRecorder, and then reads the rows and counters left there.
class CompareEngineTest : public ScratchFolderTest {
protected:
    CompareEngineTest() : ScratchFolderTest("compare-engine") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        std::filesystem::create_directories(Path("a"));
        std::filesystem::create_directories(Path("b"));
    }

    void Write(const std::string& name, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        WriteFile(name, content);
    }

    // The resource fork as the program keeps it beside the data fork.
    void WriteResourceFork(const std::string& name, const std::string& content) {
        // An existing data fork is left alone; only a missing file is created first, empty.
        if (!Exists(name)) Write(name, "");
        CBigFile file(TFSSpec(Path(name).c_str()), false);
        file.OpenFork(fsRdWrPerm, true);
        // Emptying the fork first keeps a shorter rewrite from leaving the tail of an earlier one.
        file.SetLength(Int64(0));
        file.Write(const_cast<char*>(content.data()), long(content.size()), Int64(0));
        file.Close();
    }

    // Returns a copy of all rows in fRecorder, which is not cleared here. A second run in the same
    // test needs a fresh Recorder first, or the rows of the first run are counted again. An
    // LException from the comparer passes through to the caller.
    std::vector<Row> CompareFolders(unsigned long options = 0) {
        CFolderComparer comparer(&fRecorder, TFSSpec(Path("a").c_str()), TFSSpec(Path("b").c_str()), options);
        comparer.GetJobDone();
        return fRecorder.fRows;
    }

    // filecmp's verdict on the two trees: whether it finds them equal,
    // contents read in full.
    bool FilecmpSaysEqual() {
        // The empty ignore list matters because dircmp skips some names by default, and
        // shallow=False because matching size and time would otherwise pass as equal content.
        // Sub-folders are checked by recursion.
        std::string script =
            "import filecmp,sys\n"
            "def same(d):\n"
            "    if d.left_only or d.right_only or d.funny_files: return False\n"
            "    m,x,e=filecmp.cmpfiles(d.left,d.right,d.common_files,shallow=False)\n"
            "    if x or e: return False\n"
            "    return all(same(s) for s in d.subdirs.values())\n"
            "sys.exit(0 if same(filecmp.dircmp(sys.argv[1],sys.argv[2],ignore=[])) else 1)\n";
        // The script lies beside a and b, not in them, so it never becomes part of the compared
        // trees.
        WriteFile("tree_verdict.py", script);
        // Only exit status 0 means equal; the start value of -1 reads as different.
        int status = -1;
        RunCommand("/usr/bin/python3 '" + Path("tree_verdict.py") + "' '" + Path("a") + "' '" + Path("b") + "'", &status);
        return status == 0;
    }

    Recorder fRecorder;
};

TEST_F(CompareEngineTest, DifferencesOfDataForksAndNames) {
    // One kind of difference: make builds both trees and expected gives the rows. Expected is a
    // function because it is called after the comparison, when one case looks at the recorded
    // order.
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<std::vector<Row>()> expected;
        // filecmp matches names exactly and sees a folder and a file of one
        // name as neither equal nor different.
        bool filecmpAgrees = true;
    };
    const std::vector<Case> cases = {
        {"identical trees", [this] {
             this->Write("a/x.txt", "same"), this->Write("b/x.txt", "same");
             this->Write("a/sub/y", std::string(400000, 'y')), this->Write("b/sub/y", std::string(400000, 'y'));
         }, [] { return std::vector<Row>{}; }},
        {"byte 0 differs", [this] {
             this->Write("a/x", "abc"), this->Write("b/x", "xbc");
         }, [this] { return std::vector<Row>{{12, 0, this->Path("a/x"), 1}}; }},
        {"a byte in a later block differs", [this] {
             std::string big(400000, 'z');
             // The commas run left to right, so a/x gets the unchanged text and b/x the one with
             // byte 300001 altered. Both stay 400000 bytes long, so only reading the content can
             // tell them apart.
             this->Write("a/x", big), big[300001] = 'Q', this->Write("b/x", big);
         }, [this] { return std::vector<Row>{{12, 0, this->Path("a/x"), 1}}; }},
        {"lengths differ", [this] {
             // Unequal lengths give a single row with code 11; no second row with code 12 follows
             // for the content.
             this->Write("a/x", "abc"), this->Write("b/x", "abcd");
         }, [this] { return std::vector<Row>{{11, 0, this->Path("a/x"), 1}}; }},
        {"names differ only in case", [this] {
             this->Write("a/Read Me", "r"), this->Write("b/read me", "r");
         }, [] { return std::vector<Row>{}; }, false},
        {"a file missing in the copy", [this] {
             // The row names the item in a that has no partner, and its number is the File
             // Manager's "file not found", -43.
             this->Write("a/gone", "g"), this->Write("a/kept", "k"), this->Write("b/kept", "k");
         }, [this] { return std::vector<Row>{{7, -43, this->Path("a/gone"), 0}}; }},
        {"a file and a folder only in the copy", [this] {
             this->Write("b/new", "n"), this->Write("b/dir/f", "f");
         }, [this] {
             // A folder found only in the copy counts as one row; the file f inside it gets none
             // of its own.
             auto rows = std::vector<Row>{{8, 0, this->Path("b/new"), 0}, {10, 0, this->Path("b/dir"), 0}};
             // The listing's order is the file system's.
             if (this->fRecorder.fRows.size() == 2 && this->fRecorder.fRows[0].code == 10) std::swap(rows[0], rows[1]);
             return rows;
         }},
        {"a folder in one, a file of its name in the other", [this] {
             this->Write("a/both/inner", "i"), this->Write("b/both", "file");
         }, [this] {
             // Both sides are reported, the folder in a first with the "directory not found"
             // number -120, then the file in b as an extra one. The file inside the folder adds no
             // row.
             return std::vector<Row>{{9, -120, this->Path("a/both"), 0}, {8, 0, this->Path("b/both"), 0}};
         }, false},
        {"a difference in a sub-folder", [this] {
             this->Write("a/d/e/f", "1"), this->Write("b/d/e/f", "2");
         }, [this] { return std::vector<Row>{{12, 0, this->Path("a/d/e/f"), 1}}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Path("a")), std::filesystem::remove_all(Path("b"));
        std::filesystem::create_directories(Path("a")), std::filesystem::create_directories(Path("b"));
        // Assigning in place clears rows, counters, stop flag and hook while the recorder keeps
        // its address.
        fRecorder = Recorder();
        c.make();
        std::vector<Row> rows = CompareFolders();
        EXPECT_EQ(rows, c.expected());
        if (c.filecmpAgrees) {
            // Only the yes or no verdict is compared, since filecmp knows nothing of the codes.
            EXPECT_EQ(rows.empty(), FilecmpSaysEqual());
        }
    }
}

TEST_F(CompareEngineTest, ResourceForksPastTheirHeader) {
    std::string fork(600, 'r');
    Write("a/f", "data"), Write("b/f", "data");
    WriteResourceFork("a/f", fork);
    std::string header = fork;
    // Byte 10 lies within the 144 bytes that are skipped, so this change must go unnoticed; byte
    // 200 below lies past them and must be reported for fork 2.
    header[10] = 'H';
    WriteResourceFork("b/f", header);
    EXPECT_TRUE(CompareFolders().empty()) << "the first 144 bytes are the system's";

    std::string body = fork;
    body[200] = 'B';
    WriteResourceFork("b/f", body);
    fRecorder = Recorder();
    EXPECT_EQ(CompareFolders(), (std::vector<Row>{{12, 0, Path("a/f"), 2}}));
}

// Data forks of 5 and 6 bytes beside equal resource forks must give one row, for fork 1 only.
TEST_F(CompareEngineTest, DataLengthsDifferWithEqualResourceForks) {
    Write("a/f", "short"), Write("b/f", "longer");
    WriteResourceFork("a/f", std::string(300, 'q'));
    WriteResourceFork("b/f", std::string(300, 'q'));
    EXPECT_EQ(CompareFolders(), (std::vector<Row>{{11, 0, Path("a/f"), 1}}));
}

// The same trees are compared twice: without the option the extra file is an ordinary missing
// item, with it no row remains.
TEST_F(CompareEngineTest, DSStoreIsIgnoredOnlyWhenAsked) {
    Write("a/.DS_Store", "finder"), Write("a/k", "k"), Write("b/k", "k");
    EXPECT_EQ(CompareFolders(), (std::vector<Row>{{7, -43, Path("a/.DS_Store"), 0}}));
    fRecorder = Recorder();
    EXPECT_TRUE(CompareFolders(CFolderComparer::kIgnoreDSStore).empty());
}

TEST_F(CompareEngineTest, ProgressIsScaledBelow32768) {
    Write("a/f", std::string(100000, 'p')), Write("b/f", std::string(100000, 'p'));
    CFileComparer comparer(&fRecorder, TFSSpec(Path("a/f").c_str()), TFSSpec(Path("b/f").c_str()));
    comparer.GetJobDone();
    // Halving 100000 once gives 50000, still not below 32768; halving twice gives 25000, so the
    // shift is 2 and the total 25000.
    EXPECT_EQ(comparer.GetShift(), 2);
    EXPECT_EQ(comparer.GetReportStep(), 12);
    EXPECT_EQ(fRecorder.fTotal, 25000);
    EXPECT_LE(fRecorder.fProgress, 25000);
    // Progress may end short of the total by at most one report step: 24988 is the lowest value
    // that passes, 12 below 25000.
    EXPECT_GT(fRecorder.fProgress, 25000 - 13);
    EXPECT_TRUE(fRecorder.fRows.empty());
}

TEST_F(CompareEngineTest, FolderProgressCountsEveryFile) {
    for (int i = 0; i < 5; ++i) Write("a/f" + std::to_string(i), std::string(50000, 'x'));
    for (int i = 0; i < 3; ++i) Write("b/f" + std::to_string(i), std::string(50000, 'x'));
    CompareFolders();
    // Files without a partner count as done too: b holds only three of the five.
    EXPECT_EQ(fRecorder.fDone, 5);
    EXPECT_EQ(fRecorder.fItems, 5);
    // If the total covers all five equal files, progress from the three pairs alone would stop at
    // 60 percent and fail here.
    EXPECT_GT(fRecorder.fProgress, fRecorder.fTotal * 9 / 10);
}

TEST_F(CompareEngineTest, SingleFiles) {
    Write("a/empty", ""), Write("b/empty", "");
    CFileComparer same(&fRecorder, TFSSpec(Path("a/empty").c_str()), TFSSpec(Path("b/empty").c_str()));
    same.GetJobDone();
    EXPECT_TRUE(fRecorder.fRows.empty());

    Write("a/one", "1"), Write("b/two", "2");
    // Two files picked directly are compared by content whatever their names, and the row carries
    // the path of the first.
    CFileComparer different(&fRecorder, TFSSpec(Path("a/one").c_str()), TFSSpec(Path("b/two").c_str()));
    different.GetJobDone();
    EXPECT_EQ(fRecorder.fRows, (std::vector<Row>{{12, 0, Path("a/one"), 1}}));

    fRecorder = Recorder();
    // Unlike in a folder comparison, a missing file here ends the job with an exception instead of
    // a row.
    CFileComparer missing(&fRecorder, TFSSpec(Path("a/one").c_str()), TFSSpec(Path("b/none").c_str()));
    try {
        missing.GetJobDone();
        ADD_FAILURE() << "a file that is not there compared";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -43);
    }
}

TEST_F(CompareEngineTest, FoldersThatAreNotFoldersAndStops) {
    Write("a/f", "1"), Write("b/f", "1");
    CFolderComparer notFolders(&fRecorder, TFSSpec(Path("a/f").c_str()), TFSSpec(Path("b").c_str()), 0);
    try {
        notFolders.GetJobDone();
        ADD_FAILURE() << "a file compared as a folder";
    } catch (const LException& e) {
        // The File Manager's parameter error, -50, is expected when one side is a file.
        EXPECT_EQ(e.GetErrorCode(), -50);
    }
    Write("a/big", std::string(200000, 'b')), Write("b/big", std::string(200000, 'b'));
    // Set before the job starts, so the request is already there at the first poll. A stop leaves
    // the comparer as an LException with code 1, not as a normal return with partial rows.
    fRecorder.fStop = true;
    try {
        CompareFolders();
        ADD_FAILURE() << "a stop was not seen";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1);
    }
}

// What goes away while the comparison runs is never reported as equal.
TEST_F(CompareEngineTest, ItemsThatVanishMidway) {
    Write("a/one", "1"), Write("b/one", "1");
    Write("a/sub/two", "2"), Write("b/sub/two", "2");
    // Fires at the first file shown, after the job has begun. Later calls do no harm, because
    // removing a path that is already gone is not an error.
    fRecorder.fOnFile = [this](const TFSSpec&) {
        std::filesystem::remove_all(Path("b/sub"));
        std::filesystem::remove(Path("b/one"));
    };
    // The lost sub-folder may end the run with an exception or not; either way the row for a/one
    // must have been recorded first.
    bool threw = false;
    try {
        CompareFolders();
    } catch (const LException& e) {
        threw = true;
        EXPECT_NE(e.GetErrorCode(), 0);
    }
    EXPECT_TRUE(threw || !fRecorder.fRows.empty());
    EXPECT_FALSE(fRecorder.fRows.empty()) << "the file that went was not reported";
    // EXPECT_FALSE does not end the test, so the first row is read only if there is one.
    if (!fRecorder.fRows.empty()) {
        EXPECT_EQ(fRecorder.fRows[0], (Row{7, -43, Path("a/one"), 0}));
    }

    // A whole side gone before the listing is an error, not two empty
    // folders.
    std::filesystem::remove_all(Path("b"));
    // The folder exists again while the comparer is constructed and goes before GetJobDone, so the
    // error has to come from the job itself.
    std::filesystem::create_directories(Path("b"));
    fRecorder = Recorder();
    fRecorder.fOnFile = nullptr;
    CFolderComparer comparer(&fRecorder, TFSSpec(Path("a").c_str()), TFSSpec(Path("b").c_str()), 0);
    std::filesystem::remove_all(Path("b"));
    EXPECT_THROW(comparer.GetJobDone(), LException);
}

} // namespace
