// Project bundles of another DVD authoring application: where the project
// description must lie, the sizes it may have, and the list of its media.
#include "src/assets/model/CIDVDProject.h"
#include "tests/support/ScratchFolderTest.h"

#include <string>

namespace {

// Builds project bundles in a scratch folder and checks what CIDVDProject makes of them. Child and
// Plist compose the description text, and Bundle writes it to Contents/Resources/ProjectData and
// returns the bundle's path. The tests then either open the bundle and ask for its media by
// number, counted from 1, or only ask whether it is valid.
class ProjectBundleTest : public ScratchFolderTest {
protected:
    ProjectBundleTest() : ScratchFolderTest("kavor-bundle") {}

    // A bundle whose ProjectData is the given text; padded with a comment
    // to at least pad bytes.
    std::string Bundle(const std::string& name, const std::string& plist, size_t pad = 0) {
        Run("mkdir -p '" + Path(name + "/Contents/Resources") + "'");
        std::string text = plist;
        // The comment's marks take 7 bytes, so a text of 58 bytes padded to 100 gets 35 filler
        // characters and comes out at exactly 100. A text that needs padding must be at least 7
        // bytes short and must contain "<plist". The comment goes in there because an XML
        // declaration has to stay first in the file.
        if (text.size() < pad) text.insert(text.find("<plist"), "<!--" + std::string(pad - text.size() - 7, 'x') + "-->");
        WriteFile(name + "/Contents/Resources/ProjectData", text);
        return Path(name);
    }
    static std::string Plist(const std::string& children) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Asset folder</key><dict>"
               "<key>Base info</key><dict><key>Children</key><dict>" + children + "</dict></dict></dict></dict></plist>\n";
    }
    static std::string Child(int n, const std::string& file) {
        return "<key>" + std::to_string(n) + "</key><dict><key>Asset filename</key><string>" + file + "</string></dict>";
    }
};

TEST_F(ProjectBundleTest, ListsTheMediaInOrder) {
    WriteFile("a.mov", "x");
    WriteFile("b c.mpg", "x");
    // One child is a plain path, one a file URL whose %20 must become a space, and one names a
    // file that does not exist, whose path must still be given.
    const std::string bundle = Bundle("p", Plist("<key>Count</key><string>3</string>" + Child(1, Path("a.mov")) +
                                                 Child(2, "file://" + Path("b%20c.mpg")) + Child(3, "/no/such/d.mov")));
    CIDVDProject project{TFSSpec(bundle.c_str())};
    ASSERT_EQ(project.NumAssets(), 3);
    TFSSpec where;
    ASSERT_TRUE(project.GetNthAssetLocation(1, where));
    EXPECT_EQ(where.GetPosixPath(), Path("a.mov"));
    ASSERT_TRUE(project.GetNthAssetLocation(2, where));
    EXPECT_EQ(where.GetPosixPath(), Path("b c.mpg"));
    std::string path;
    ASSERT_TRUE(project.GetNthAssetPath(3, path));
    EXPECT_EQ(path, "/no/such/d.mov");
    EXPECT_FALSE(project.GetNthAssetPath(4, path));
    EXPECT_FALSE(project.GetNthAssetLocation(0, where));
}

TEST_F(ProjectBundleTest, AGapInTheChildrenGivesNoLocation) {
    const std::string bundle =
        Bundle("gap", Plist("<key>Count</key><string>3</string>" + Child(1, "/m/a.mov") + Child(3, "/m/c.mov")));
    CIDVDProject project{TFSSpec(bundle.c_str())};
    std::string path;
    // The number comes from the Count entry, not from the two children present, so a caller must
    // expect a number within range to fail.
    EXPECT_EQ(project.NumAssets(), 3);
    EXPECT_TRUE(project.GetNthAssetPath(1, path));
    EXPECT_FALSE(project.GetNthAssetPath(2, path));
    EXPECT_TRUE(project.GetNthAssetPath(3, path));
}

TEST_F(ProjectBundleTest, InvalidBundles) {
    const std::string good = Plist("<key>Count</key><string>1</string>" + Child(1, "/m/a.mov"));
    struct Case {
        std::string bundle;
        bool valid;
    };
    // The sizes sit at the limits: 99 bytes is refused and 100 accepted, while 10485761 is one
    // byte over 10 * 1024 * 1024. The array and broken cases are long enough, so their content has
    // to be what refuses them: the top level must be a dictionary, and the XML must be complete.
    const Case cases[] = {
        {Bundle("fine", good), true},
        {Bundle("short", "<plist><dict/></plist>" + std::string(99 - 22, ' ')), false},
        {Bundle("hundred", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict/></plist>", 100), true},
        {Bundle("huge", good, 10485761), false},
        {Bundle("array", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><array/></plist>", 120), false},
        {Bundle("broken", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>x", 120), false},
        {Path("nothing"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(CIDVDProject::IsValidIDVDProject(TFSSpec(c.bundle.c_str())), c.valid) << c.bundle;
    // Here ProjectData exists but is a folder, so finding something at the path is not enough.
    Run("mkdir -p '" + Path("folderdata/Contents/Resources/ProjectData") + "'");
    EXPECT_FALSE(CIDVDProject::IsValidIDVDProject(TFSSpec(Path("folderdata").c_str())));
    CIDVDProject none{TFSSpec(Bundle("nochildren", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict/></plist>", 120).c_str())};
    EXPECT_EQ(none.NumAssets(), 0);
}

} // namespace
