// The Alias Manager: records that find a moved item again, and alias files
// (symbolic links) with their chains.
#include "FilesTestSupport.h"

#include "base/MacMemory.h"
#include "files/aliases/Aliases.h"
#include "files/aliases/FSAliasRecord.h"
#include "files/MoreFilesExtras.h"

#include <algorithm>
#include <cstring>
#include <iterator>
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

// A record as a document from elsewhere may carry it: the paths relative to
// the document and to a volume are worked out by name and never leave that
// volume, while an absolute path means what it says.
TEST_F(AliasTest, RelativePathsFromADocumentStayOnTheirVolume) {
    mkdir(Path("project").c_str(), 0755);
    mkdir(Path("other").c_str(), 0755);
    WriteFile("other/doc", "d");
    WriteFile("project/track.aif", "t");
    FSRef doc = Ref("other/doc"), track = Ref("project/track.aif");
    AliasHandle made = nullptr;
    ASSERT_EQ(FSNewAlias(&doc, &track, &made), noErr);
    FSAliasRecord base;
    ASSERT_TRUE(base.Decode(reinterpret_cast<const UInt8*>(*made), size_t(GetAliasSize(made))));
    DisposeHandle(reinterpret_cast<Handle>(made));
    ASSERT_EQ(base.relativePath, "../project/track.aif");

    std::string up;
    for (int i = 0; i < 64; ++i)
        up += "../";
    struct Case {
        const char* what;
        std::string relativePath, volumePath, absolutePath;
        OSErr result;
        std::string found;
    } cases[] = {
        {"climbs above the volume from the document", up + "etc/passwd", "", "", fnfErr, ""},
        {"climbs above the volume from its root", "", up + "etc/passwd", "", fnfErr, ""},
        {"climbs above, then back down", up + base.volumePath, "", "", fnfErr, ""},
        {"climbs and returns inside the volume", "../project/../project/./track.aif", "", "", noErr,
         Path("project/track.aif")},
        {"names the volume's path with dots", "", "./" + base.volumePath, "", noErr, Path("project/track.aif")},
        {"an absolute path stays as it is", "", "", "/etc/passwd", noErr, "/etc/passwd"},
    };
    for (const Case& c : cases) {
        FSAliasRecord forged = base;
        forged.relativePath = c.relativePath;
        forged.volumePath = c.volumePath;
        forged.absolutePath = c.absolutePath;
        std::vector<UInt8> bytes;
        ASSERT_TRUE(forged.Encode(bytes));
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        FSRef found;
        Boolean changed;
        OSErr err = FSResolveAlias(&doc, reinterpret_cast<AliasHandle>(h), &found, &changed);
        EXPECT_EQ(err, c.result) << c.what;
        if (err == noErr) {
            EXPECT_EQ(PathOf(found), c.found) << c.what;
        }
        DisposeHandle(h);
    }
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

TEST_F(AliasTest, ARecordStillNamesItsTargetWhenTheTargetIsGone) {
    WriteFile("Caf\xC3\xA9 image.bin", "i");
    FSRef image = Ref("Caf\xC3\xA9 image.bin");
    AliasHandle alias = nullptr;
    ASSERT_EQ(FSNewAliasMinimal(&image, &alias), noErr);
    ASSERT_EQ(unlink(Path("Caf\xC3\xA9 image.bin").c_str()), 0);

    HFSUniStr255 name{}, volume{};
    ASSERT_EQ(FSCopyAliasInfo(alias, &name, &volume), noErr);
    const UniChar expected[] = {'C', 'a', 'f', 0x00E9, ' ', 'i', 'm', 'a', 'g', 'e', '.', 'b', 'i', 'n'};
    ASSERT_EQ(name.length, std::size(expected));
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), name.unicode));
    EXPECT_GT(volume.length, 0);
    EXPECT_EQ(FSCopyAliasInfo(alias, nullptr, nullptr), noErr);
    DisposeHandle(reinterpret_cast<Handle>(alias));

    // A name from another system, not UTF-8, keeps its odd byte as a lone
    // surrogate, so it can still be shown and found again.
    WriteFile("old\xFF.img", "i");
    FSRef odd = Ref("old\xFF.img");
    AliasHandle oddAlias = nullptr;
    ASSERT_EQ(FSNewAliasMinimal(&odd, &oddAlias), noErr);
    ASSERT_EQ(FSCopyAliasInfo(oddAlias, &name, nullptr), noErr);
    ASSERT_EQ(name.length, 8);
    EXPECT_EQ(name.unicode[3], 0xDCFF);
    DisposeHandle(reinterpret_cast<Handle>(oddAlias));

    Handle junk = NewHandle(4);
    EXPECT_EQ(FSCopyAliasInfo(reinterpret_cast<AliasHandle>(junk), &name, nullptr), paramErr);
    DisposeHandle(junk);
}

} // namespace
