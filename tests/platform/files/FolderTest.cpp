// The Folder Manager: private temporary folders, names nobody can guess, the
// Trash and the preferences of the freedesktop.org layout.
#include "FilesTestSupport.h"

#include "files/folders/Folders.h"

#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FolderTest : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        Keep("TMPDIR");
        Keep("XDG_DATA_HOME");
        Keep("XDG_CONFIG_HOME");
        setenv("TMPDIR", Path().c_str(), 1);
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    }
    void TearDown() override {
        for (auto& [name, value] : fSaved)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        ScratchFolder::TearDown();
    }
    void Keep(const char* name) {
        const char* value = getenv(name);
        fSaved.emplace_back(name, value ? value : "");
    }
    std::string PathOf(const FSRef& ref) {
        UInt8 path[4096];
        EXPECT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
        return reinterpret_cast<char*>(path);
    }
    std::vector<std::pair<std::string, std::string>> fSaved;
};

TEST_F(FolderTest, TemporaryItemsArePrivateToTheUser) {
    FSRef ref;
    EXPECT_EQ(FSFindFolder(kOnSystemDisk, kTemporaryFolderType, kDontCreateFolder, &ref), fnfErr);
    ASSERT_EQ(FSFindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &ref), noErr);
    std::string path = PathOf(ref);
    EXPECT_EQ(path, Path("Kavor-" + std::to_string(geteuid())));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(FolderTest, AFolderSomebodyElsePlantedIsNotUsed) {
    std::string planted = Path("Kavor-" + std::to_string(geteuid()));
    mkdir(Path("elsewhere").c_str(), 0777);
    symlink(Path("elsewhere").c_str(), planted.c_str());
    FSRef ref;
    ASSERT_EQ(FSFindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &ref), noErr);
    std::string path = PathOf(ref);
    EXPECT_NE(path, Path("elsewhere"));
    EXPECT_EQ(path.rfind(Path("Kavor-"), 0), 0u);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FolderTest, FreeTemporaryNamesAreUniqueAndFree) {
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        FSRef folder;
        HFSUniStr255 name;
        ASSERT_EQ(FindFreeTemporaryName(kOnSystemDisk, &folder, &name), noErr);
        std::string text = NameOf(name);
        EXPECT_FALSE(Exists("Kavor-" + std::to_string(geteuid()) + "/" + text));
        names.insert(text);
        FSRef made;
        ASSERT_EQ(FSCreateFileUnicode(&folder, name.length, name.unicode, 0, nullptr, &made, nullptr), noErr);
    }
    EXPECT_EQ(names.size(), 20u);
}

TEST_F(FolderTest, TrashAndPreferencesFollowXDG) {
    FSRef trash, prefs;
    EXPECT_EQ(FSFindFolder(kOnAppropriateDisk, kTrashFolderType, kDontCreateFolder, &trash), fnfErr);
    ASSERT_EQ(FSFindFolder(kOnAppropriateDisk, kTrashFolderType, kCreateFolder, &trash), noErr);
    EXPECT_EQ(PathOf(trash), Path("data/Trash/files"));
    EXPECT_TRUE(Exists("data/Trash/info"));
    ASSERT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &prefs), noErr);
    EXPECT_EQ(PathOf(prefs), Path("config"));
    short vRefNum = 0;
    long dirID = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &vRefNum, &dirID), noErr);
    EXPECT_GE(dirID, 16);
    EXPECT_EQ(FSFindFolder(kOnSystemDisk, 'zzzz', kCreateFolder, &prefs), fnfErr);
}

} // namespace
