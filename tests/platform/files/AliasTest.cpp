// The Alias Manager: records that find a moved item again, and alias files
// (symbolic links) with their chains.
#include "FilesTestSupport.h"

#include "base/MacMemory.h"
#include "files/Aliases.h"
#include "files/MoreFilesExtras.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using AliasTest = ScratchFolder;

std::string PathOf(const FSRef& ref) {
    UInt8 path[4096];
    EXPECT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    return reinterpret_cast<char*>(path);
}

TEST_F(AliasTest, ARecordFindsItsTargetAndMovesWithItsDocument) {
    mkdir(Path("project").c_str(), 0755);
    WriteFile("project/doc", "d");
    WriteFile("project/track.aif", "t");
    FSRef doc = Ref("project/doc"), track = Ref("project/track.aif");
    AliasHandle alias = nullptr;
    ASSERT_EQ(FSNewAlias(&doc, &track, &alias), noErr);
    EXPECT_EQ(GetAliasSize(alias), GetHandleSize(reinterpret_cast<Handle>(alias)));
    SetAliasUserType(alias, 'KAVR');
    EXPECT_EQ(GetAliasUserType(alias), OSType('KAVR'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(*alias), 4), "KAVR") << "the record is big-endian";

    FSRef found;
    Boolean changed = true;
    ASSERT_EQ(FSResolveAlias(&doc, alias, &found, &changed), noErr);
    EXPECT_EQ(PathOf(found), Path("project/track.aif"));
    EXPECT_FALSE(changed);

    ASSERT_EQ(rename(Path("project").c_str(), Path("moved").c_str()), 0);
    FSRef movedDoc = Ref("moved/doc");
    ASSERT_EQ(FSResolveAlias(&movedDoc, alias, &found, &changed), noErr);
    EXPECT_EQ(PathOf(found), Path("moved/track.aif"));
    EXPECT_TRUE(changed);
    EXPECT_EQ(FSResolveAlias(nullptr, alias, &found, &changed), fnfErr);
    DisposeHandle(reinterpret_cast<Handle>(alias));
}

TEST_F(AliasTest, AVolumeAliasResolvesToTheVolume) {
    FSRef root;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/"), &root, nullptr), noErr);
    AliasHandle alias = nullptr;
    ASSERT_EQ(FSNewAliasMinimal(&root, &alias), noErr);
    FSSpec spec;
    Boolean changed;
    ASSERT_EQ(ResolveAlias(nullptr, alias, &spec, &changed), noErr);
    FSCatalogInfo info{};
    FSGetCatalogInfo(&root, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr);
    EXPECT_EQ(spec.vRefNum, info.volume);
    DisposeHandle(reinterpret_cast<Handle>(alias));
}

TEST_F(AliasTest, AliasFilesAreSymbolicLinksResolvedTenDeep) {
    WriteFile("target", "t");
    std::string previous = "target";
    for (int i = 1; i <= 11; ++i) {
        std::string link = "link" + std::to_string(i);
        symlink(previous.c_str(), Path(link).c_str());
        previous = link;
    }
    struct Case {
        const char* name;
        Boolean chains;
        OSErr result;
        const char* resolved;
    } cases[] = {
        {"target", true, noErr, "target"}, {"link1", true, noErr, "target"},
        {"link10", true, noErr, "target"}, {"link11", true, fnfErr, nullptr},
        {"link3", false, noErr, "link2"},
    };
    for (const Case& c : cases) {
        FSRef ref = Ref(c.name);
        Boolean folder = true, aliased = false;
        OSErr err = FSResolveAliasFile(&ref, c.chains, &folder, &aliased);
        EXPECT_EQ(err, c.result) << c.name;
        if (err == noErr) {
            EXPECT_EQ(PathOf(ref), Path(c.resolved)) << c.name;
            EXPECT_EQ(aliased, std::string(c.name) != "target") << c.name;
            EXPECT_FALSE(folder);
        }
    }
    symlink("nowhere", Path("dangling").c_str());
    FSRef dangling = Ref("dangling");
    EXPECT_EQ(FSResolveAliasFile(&dangling, true, nullptr, nullptr), fnfErr);
}

TEST_F(AliasTest, MoreFilesResolvesAliasesBySpec) {
    mkdir(Path("dir").c_str(), 0755);
    symlink("dir", Path("dirlink").c_str());
    FSSpec spec;
    FSRef link = Ref("dirlink");
    FSGetCatalogInfo(&link, 0, nullptr, nullptr, &spec, nullptr);
    Boolean isAlias = false, folder = true;
    ASSERT_EQ(MyIsAliasFile(&spec, &isAlias, &folder), noErr);
    EXPECT_TRUE(isAlias);
    EXPECT_FALSE(folder);
    Boolean targetIsFolder = false, wasAliased = false;
    ASSERT_EQ(ResolveAliasFileMountOption(&spec, true, &targetIsFolder, &wasAliased, false), noErr);
    EXPECT_TRUE(targetIsFolder);
    EXPECT_TRUE(wasAliased);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "dir");
}

} // namespace
