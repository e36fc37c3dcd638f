// An HFS volume built from items of two volumes: items of the second volume
// may repeat the first one's catalog ids, and its root folder holds id 2;
// every item gets an id of its own, so sleuthkit reads every file.
#include "MacVolumeFixture.h"

#include "src/builders/hfs/CHFSBuilder.h"
#include "src/builders/iso/CISORootDir.h"

#include <map>
#include <set>
#include <sstream>

namespace {

class CatalogIDsTest : public MacVolumeFixture {};

TEST_F(CatalogIDsTest, ItemsOfAnotherVolumeGetIDsOfTheirOwn) {
    if (!MountScratchVolume()) return;
    RunCommand("mkdir -p '" + Path("src/Sub") + "' '" + Path("vol/Inner") + "'");
    WriteFile("src/a.txt", "first volume\n");
    WriteFile("src/Sub/b.txt", "first volume, folder\n");
    WriteFile("vol/c.txt", "second volume\n");
    WriteFile("vol/Inner/d.txt", "second volume, folder\n");
    CHFSBuilder builder;
    builder.SetFileSystemType(CHFSBuilder::kHFSPlus);
    builder.SetCreatePartitionMap(false);
    ASSERT_EQ(isotest::AddFolder(builder, Path("src"), "Joined"), noErr);
    // The second volume's root: a folder whose id on its volume is 2.
    TCFString name("Second");
    ASSERT_EQ(builder.AddHFSNode(builder.GetRoot()->GetID(), TFSSpec(Path("vol").c_str()), &name, 1, nullptr,
                                 nullptr),
              noErr);
    isotest::WriteImage(builder, Path("joined.img"));

    const std::string image = "'" + Path("joined.img") + "'";
    EXPECT_NE(Run("fsstat " + image).find("HFS+"), std::string::npos);
    std::istringstream lines(Run("fls -r -p " + image));
    std::map<std::string, std::string> inodes;
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':'), tab = line.find('\t');
        if (colon == std::string::npos || tab == std::string::npos) continue;
        const std::string inode = line.substr(line.find(' ') + 1, colon - line.find(' ') - 1);
        const std::string path = line.substr(tab + 1);
        if (path.rfind("$", 0) == 0 || path.find("/$") != std::string::npos) continue;
        EXPECT_TRUE(seen.insert(inode).second) << "id " << inode << " is repeated: " << path;
        inodes[path] = inode;
    }
    const std::map<std::string, std::string> files = {{"a.txt", "src/a.txt"},
                                                      {"Sub/b.txt", "src/Sub/b.txt"},
                                                      {"Second/c.txt", "vol/c.txt"},
                                                      {"Second/Inner/d.txt", "vol/Inner/d.txt"}};
    for (const auto& [path, source] : files) {
        ASSERT_EQ(inodes.count(path), 1u) << path;
        EXPECT_EQ(Run("icat " + image + " " + inodes[path]), ReadFile(source)) << path;
    }
    EXPECT_NE(inodes.count("Second"), 0u);
    EXPECT_NE(inodes["Second"], "2");
}

} // namespace
