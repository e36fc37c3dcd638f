// Text listings of a tree: every item with its disc name, the changed names
// with the folders on their way, and the file layout.
#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/UISOBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds one small tree in memory and compares the text listings that UISOBuilder writes for it.
// MakeTree sets the naming, adds folders and files and creates the disc names, which has to happen
// before an export. Each export fills the handle fText, and Lines cuts it at the carriage returns
// for comparison. The tree is never sorted, so listings show entries in the order they were added.
std::vector<std::string> Lines(Handle text) {
    std::string all(*text, size_t(GetHandleSize(text)));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = all.find('\r', start)) != std::string::npos; start = at + 1)
        lines.push_back(all.substr(start, at - start));
    EXPECT_EQ(start, all.size()) << "every line ends with a carriage return";
    return lines;
}

// The length test must come first, as the subtraction would wrap around for a shorter s.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Disc/
//   Keep/plain.txt
//   Deep/Inner/bad name+.text, Deep/ok.txt
//   readme.txt
class TreeExportTest : public ::testing::Test {
protected:
    void MakeTree(unsigned char naming, const char* oddName = "bad name+.text") {
        fBuilder.SetNaming(naming);
        // The root is put in place directly, because no folder from disk is added that would
        // supply one.
        fBuilder.GetPrivate()->fRoot = new CISORootDir(0, 0, TCFString("Disc"), nullptr);
        UInt32 keep = 0, deep = 0, inner = 0;
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Keep"), nullptr, &keep), noErr);
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Deep"), nullptr, &deep), noErr);
        ASSERT_EQ(fBuilder.AddDirectory(deep, TCFString("Inner"), nullptr, &inner), noErr);
        File(keep, "plain.txt");
        File(inner, oddName);
        File(deep, "ok.txt");
        File(0, "readme.txt");
        // Runs last so that every entry added above gets its name.
        ASSERT_EQ(fBuilder.CreateISONames(0, 1), noErr);
    }
    void File(UInt32 dir, const char* name) {
        ASSERT_EQ(fBuilder.AddMemoryFile(dir, TCFString(name), NewHandle(1), 1, nullptr), noErr);
    }

    CISOBuilder fBuilder;
    // The fixture owns this handle for the whole test and disposes of it in the destructor.
    Handle fText = NewHandle(0);
    ~TreeExportTest() override { DisposeHandle(fText); }
};

TEST_F(TreeExportTest, ISONamesShowTheOwnNameWhenTheyDiffer) {
    MakeTree(CISOBuilder::kNamingRelaxed);
    UISOBuilder::ExportText(fText, fBuilder);
    std::vector<std::string> lines = Lines(fText);
    // One root, three folders and four files.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "DISC");
    EXPECT_EQ(lines[1], "\tKEEP");
    // A change to capitals alone is not marked: plain.txt has no arrow behind it.
    EXPECT_EQ(lines[2], "\t\tPLAIN.TXT");
    EXPECT_EQ(lines[3], "\tDEEP");
    EXPECT_EQ(lines[4], "\t\tINNER");
    // Only the depth and the marked ending are checked, which leaves the exact replacement name
    // open.
    EXPECT_EQ(lines[5].rfind("\t\t\t", 0), 0u);
    EXPECT_TRUE(EndsWith(lines[5], " <- bad name+.text")) << lines[5];
    EXPECT_EQ(lines[6], "\t\tOK.TXT");
    EXPECT_EQ(lines[7], "\tREADME.TXT");
}

// Of the eight lines four remain. Keep goes because nothing below it changed, while Deep and Inner
// stay only to lead to the marked file.
TEST_F(TreeExportTest, ChangedNamesKeepOnlyMarkedLinesAndTheFoldersOnTheirWay) {
    MakeTree(CISOBuilder::kNamingRelaxed);
    UISOBuilder::ExportChangedNames(fText, fBuilder);
    std::vector<std::string> lines = Lines(fText);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "DISC");
    EXPECT_EQ(lines[1], "\tDEEP");
    EXPECT_EQ(lines[2], "\t\tINNER");
    EXPECT_TRUE(EndsWith(lines[3], " <- bad name+.text")) << lines[3];
}

TEST_F(TreeExportTest, NothingChangedGivesAnEmptyListing) {
    MakeTree(CISOBuilder::kNamingRelaxed, "fine.txt");
    UISOBuilder::ExportChangedNames(fText, fBuilder);
    // Without a marked name even the root line is left out.
    EXPECT_EQ(GetHandleSize(fText), 0);
}

TEST_F(TreeExportTest, JolietNamingMarksNamesThatAreNotJolietNames) {
    MakeTree(CISOBuilder::kNamingJoliet, "star*name\rwith return");
    UISOBuilder::ExportText(fText, fBuilder);
    std::vector<std::string> lines = Lines(fText);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Disc");
    // The return inside the name must be written as a space, or Lines would cut the entry in two.
    // Here the mark is three exclamation marks instead of an arrow with the own name.
    EXPECT_EQ(lines[5], "\t\t\tstar*name with return !!!");
    EXPECT_EQ(lines[7], "\treadme.txt");

    // Emptied so that nothing of the first listing can be mistaken for part of the second.
    SetHandleSize(fText, 0);
    UISOBuilder::ExportChangedNames(fText, fBuilder);
    EXPECT_EQ(Lines(fText), (std::vector<std::string>{"Disc", "\tDeep", "\t\tInner", "\t\t\tstar*name with return !!!"}));
}

TEST_F(TreeExportTest, LayoutListsEveryFileByItsPath) {
    MakeTree(CISOBuilder::kNamingJoliet);
    CISOLayout* layout = fBuilder.CreateLayout();
    ASSERT_NE(layout, nullptr);
    long count = UISOBuilder::ExportLayout(fText, *layout);
    std::vector<std::string> lines = Lines(fText);
    // The returned count covers files only; the four folders, root included, get no lines of their
    // own.
    EXPECT_EQ(count, 4);
    ASSERT_EQ(lines.size(), 4u);
    // Sorting keeps the test independent of the order in which the layout places the files.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"/Deep/Inner/bad name+.text", "/Deep/ok.txt", "/Keep/plain.txt",
                                                "/readme.txt"}));
}

} // namespace
