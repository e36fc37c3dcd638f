// The file-system utilities: unique and temporary names, lengths, deletion,
// folder walks, the Trash and the alias report.
#include "FileTestSupport.h"

#include "files/folders/Folders.h"
#include "src/foundation/files/DirectorySizeFunctor.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UAliases.h"
#include "src/foundation/files/UDirectoryWalker.h"
#include "src/foundation/files/UFSSpec.h"
#include "tests/support/FailureCode.h"

#include <algorithm>
#include <functional>
#include <set>
#include <unistd.h>

namespace {

using UFSSpecTest = FileTest;

std::vector<std::string> Names(const std::vector<TFSSpec>& specs) {
    std::vector<std::string> names;
    for (const TFSSpec& spec : specs)
        names.push_back(Text(spec.GetName()));
    return names;
}

TEST_F(UFSSpecTest, UniqueNamesNumberTheBaseInBrackets) {
    // A free name comes back as it is. The number goes before an extension, as in "Report[2].pdf",
    // but in "a.b c" the part after the dot is not taken for one, so the number ends the name.
    struct Case {
        const char* existing[3];
        const char* asked;
        const char* unique;
    } cases[] = {
        {{"Notes"}, "Notes", "Notes[1]"},
        {{"Report.pdf", "Report[1].pdf"}, "Report.pdf", "Report[2].pdf"},
        {{"a.b c"}, "a.b c", "a.b c[1]"},
        {{}, "Fresh.txt", "Fresh.txt"},
    };
    for (const Case& c : cases) {
        // Rows with fewer than three names leave the remaining pointers null, hence the test
        // before writing.
        for (const char* name : c.existing)
            if (name) WriteFile(name, "");
        TFSSpec unique = UFSSpec::MakeUniqueName(Spec(c.asked));
        EXPECT_EQ(Text(unique.GetName()), c.unique) << c.asked;
        EXPECT_FALSE(unique.Exists());
    }
    MakeFolder("Pics");
    // Spec gives an existing folder in the folder form, where a new name would mean an item inside
    // it. The result must instead be in the parent, not "Pics/Pics[1]".
    TFSSpec pics = UFSSpec::MakeUniqueName(Spec("Pics"));
    EXPECT_EQ(Text(pics.GetFullPath(kCFURLPOSIXPathStyle)), Path("Pics[1]")) << "a sibling of the folder";
}

TEST_F(UFSSpecTest, TemporaryNamesAreFreeUnguessableAndPrivate) {
    TFSSpec folder = Spec();
    std::set<std::string> seen;
    for (int i = 0; i < 10; ++i) {
        TFSSpec temp = UFSSpec::TempFileSpec(folder.GetVolume());
        EXPECT_FALSE(temp.Exists());
        std::string path = Text(temp.GetFullPath(kCFURLPOSIXPathStyle));
        // rfind with position 0 matches at the start alone, so this is a prefix test. The prefix
        // lies in the scratch folder because SetUp pointed TMPDIR there.
        EXPECT_EQ(path.rfind(Path("Kavor-"), 0), 0u) << path;
        seen.insert(path);
        // Creating the file takes the name, so the next round has to come up with another; ten
        // different paths in the set confirm it.
        UFSSpec::CreateFile(temp, 'ZAv3', 'ZaZA');
    }
    EXPECT_EQ(seen.size(), 10u);
    // The temporary files sit in a folder named after the effective user id, for example
    // "Kavor-1000" for user 1000. Mode 700 keeps other users from listing or entering it.
    std::string mode = RunCommand("stat -c %a '" + Path("Kavor-" + std::to_string(geteuid())) + "'");
    EXPECT_EQ(mode, "700\n");
}

TEST_F(UFSSpecTest, LengthsCreatorsAndDeletion) {
    MakeFolder("folder");
    WriteFile("data", std::string(300, 'd'));
    EXPECT_EQ(UFSSpec::GetLength(Spec("folder"), false), Int64(0));
    EXPECT_EQ(UFSSpec::GetLength(Spec("missing"), false), Int64(0));
    EXPECT_EQ(UFSSpec::GetLength(Spec("data"), false), Int64(300));
    // Both start at 1, which is no expected answer, so the checks pass only if the call writes
    // them.
    unsigned long creator = 1, type = 1;
    UFSSpec::GetCreatorAndType(Spec("folder"), creator, type);
    EXPECT_EQ(creator, 'MACS');
    EXPECT_EQ(type, 'fold');
    UFSSpec::CreateFile(Spec("typed"), 'ttxt', 'TEXT');
    UFSSpec::GetCreatorAndType(Spec("typed"), creator, type);
    EXPECT_EQ(creator, 'ttxt');
    EXPECT_EQ(type, 'TEXT');
    EXPECT_EQ(CodeOf([&] { UFSSpec::GetCreatorAndType(Spec("missing"), creator, type); }), fnfErr);
    // A missing item raises fnfErr even with false as the last argument. A folder that still has
    // something in it raises fBsyErr only when that argument is true.
    EXPECT_EQ(CodeOf([&] { UFSSpec::Delete(Spec("missing"), false); }), fnfErr);
    WriteFile("folder/inside", "");
    EXPECT_EQ(CodeOf([&] { UFSSpec::Delete(Spec("folder"), false); }), 0) << "the failure is only answered";
    EXPECT_EQ(CodeOf([&] { UFSSpec::Delete(Spec("folder"), true); }), fBsyErr);
    TFSSpec renamed = UFSSpec::Rename(Spec("data"), TCFString("renamed"));
    EXPECT_EQ(Text(renamed.GetName()), "renamed");
    EXPECT_EQ(ReadFile("renamed").size(), 300u);
    TFSSpec made = Spec("made");
    // The spec named a missing item until now; after the call the same object answers with the new
    // folder's id.
    unsigned long id = UFSSpec::CreateFolder(made);
    EXPECT_EQ(made.GetNodeID(), id);
    EXPECT_TRUE(made.IsFolder());
}

TEST_F(UFSSpecTest, DirectorySizeCountsBothForksOfTheWholeTree) {
    MakeFolder("tree");
    WriteFile("tree/a", std::string(100, 'a'));
    WriteFile("tree/b", std::string(50, 'b'));
    MakeFolder("tree/sub");
    WriteFile("tree/sub/c", "");
    // The file has an empty data fork, so its ten bytes can reach the total through the resource
    // fork alone.
    FSRef c = Spec("tree/sub/c").GetFSRef();
    HFSUniStr255 rsrc;
    FSGetResourceForkName(&rsrc);
    ASSERT_EQ(FSReplaceForkContents(&c, rsrc.length, rsrc.unicode, "0123456789", 10), noErr);

    DirectorySizeFunctor size;
    ASSERT_EQ(UDirectoryWalker::Walk(Spec("tree"), &size), noErr);
    // 100 + 50 + 0 data bytes and 10 resource bytes make 160. The one folder is "sub": the folder
    // the walk starts from is not counted.
    EXPECT_EQ(size.fTotalBytes, Int64(160));
    EXPECT_EQ(size.fFileCount, 3u);
    EXPECT_EQ(size.fFolderCount, 1u);
}

TEST_F(UFSSpecTest, AWalkStopsWhenTheFunctorSaysSo) {
    MakeFolder("many");
    for (int i = 0; i < 25; ++i)
        WriteFile("many/f" + std::to_string(i), "");
    struct Counter : FSObjectFunctor {
        Counter() : FSObjectFunctor(kFSCatInfoNone) {}
        // Returning true ends the walk, here at the 12th of 25 files.
        bool ObjectFound(const FSRef&, const FSCatalogInfo*) override { return ++count == 12; }
        int count = 0;
    } counter;
    UDirectoryWalker::Walk(Spec("many"), &counter);
    EXPECT_EQ(counter.count, 12);
    Counter all;
    // Starting at -1000 keeps the count from ever reaching 12, so the same functor lets the walk
    // run to its end and finishes at -975.
    all.count = -1000;
    UDirectoryWalker::Walk(Spec("many"), &all);
    EXPECT_EQ(all.count, -1000 + 25);
}

TEST_F(UFSSpecTest, FolderContentsAndFinderOrder) {
    MakeFolder("list");
    for (const char* name : {"item10", "item2", "Item1"})
        WriteFile(std::string("list/") + name, "");
    MakeFolder("list/sub");
    WriteFile("list/._item2", "partner");
    std::vector<TFSSpec> items;
    EXPECT_EQ(UFSSpec::GetFolderContents(Spec("list"), items, true), noErr);
    UFSSpec::SortTFSSpecs(items);
    // Passing true leaves out the folder "sub". The order ignores case and compares digits as
    // numbers: plain byte order would put "item10" before "item2".
    EXPECT_EQ(Names(items), (std::vector<std::string>{"Item1", "item2", "item10"}));
    items.clear();
    UFSSpec::GetFolderContents(Spec("list"), items, false);
    // Three files and "sub" make four; the "._item2" partner file is left out of this list as
    // well.
    EXPECT_EQ(items.size(), 4u);
    EXPECT_EQ(UFSSpec::GetFolderContents(Spec("no such folder"), items, false), noErr);
}

TEST_F(UFSSpecTest, TheTrashTest) {
    FSRef trashRef;
    // This has to come first: kCreateFolder makes data/Trash/files under the XDG_DATA_HOME set in
    // SetUp. MakeFolder makes a single level and ignores failure, so without the parent the
    // folders below would silently not appear.
    ASSERT_EQ(FSFindFolder(kOnAppropriateDisk, kTrashFolderType, kCreateFolder, &trashRef), noErr);
    MakeFolder("data/Trash/files/one");
    MakeFolder("data/Trash/files/one/two");
    WriteFile("data/Trash/files/one/two/thrown", "");
    WriteFile("kept", "");
    EXPECT_TRUE(UFSSpec::ItemIsInTrash(Spec("data/Trash/files/one/two/thrown")));
    // The Trash folder itself counts as being in the Trash, as does an item several levels down.
    EXPECT_TRUE(UFSSpec::ItemIsInTrash(TFSSpec(trashRef)));
    EXPECT_FALSE(UFSSpec::ItemIsInTrash(Spec("kept")));
    EXPECT_FALSE(UFSSpec::ItemIsInTrash(TFSSpec("/proc/self"))) << "another volume";
}

TEST_F(UFSSpecTest, AliasesAreResolvedForFileObjects) {
    WriteFile("target", "t");
    // The link text is relative, so it resolves against the folder that holds the link.
    symlink("target", Path("alias").c_str());
    TFSSpec resolved = UFSSpec::ResolveAlias(Spec("alias"));
    EXPECT_EQ(Text(resolved.GetName()), "target");
    // An item that does not exist is handed back unchanged instead of raising an error.
    EXPECT_EQ(UFSSpec::ResolveAlias(Spec("none")), Spec("none"));
}

// Keeps what it is asked to show: the path for a single note, but just the number of items for a
// list.
struct RecordingPresenter : UAliases::Presenter {
    void PostNote(const TCFString& path) override { notes.push_back(Text(path)); }
    void ShowList(const std::vector<FSRef>& items) override { lists.push_back(items.size()); }
    std::vector<std::string> notes;
    std::vector<size_t> lists;
};

TEST_F(UFSSpecTest, UnresolvableAliasesAreReportedByCount) {
    RecordingPresenter presenter;
    UAliases::SetPresenter(&presenter);
    WriteFile("one", "");
    WriteFile("two", "");
    UAliases::ReportUnresolvableAliases({});
    UAliases::ReportUnresolvableAliases({Spec("one")});
    UAliases::ReportUnresolvableAliases({Spec("one"), Spec("two")});
    SInt32 missing = CodeOf([&] { UAliases::ReportUnresolvableAliases({Spec("one"), Spec("gone")}); });
    // UAliases was given the address of a local object, so it must be taken out before the test
    // returns.
    UAliases::SetPresenter(nullptr);
    // The empty report shows nothing, one item gives a note with its path, and two give a list.
    // The report with "gone" in it raises fnfErr and adds neither a note nor a list, which is why
    // each vector holds a single entry.
    EXPECT_EQ(presenter.notes, (std::vector<std::string>{Path("one")}));
    EXPECT_EQ(presenter.lists, (std::vector<size_t>{2}));
    EXPECT_EQ(missing, fnfErr);
}

} // namespace
