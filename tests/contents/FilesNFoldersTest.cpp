// The files-and-folders content on its own: which item becomes the volume
// and which goes inside a new one, the builder each kind of track gets, the
// description, the changed flag, the session the volume is laid out for, and
// the content factory's code.
#include "tests/contents/ContentsTestSupport.h"

#include "carbon/events/Events.h"
#include "src/builders/udf/CUDFBuilder.h"
#include "src/contents/CDataUDF.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/foundation/text/UFormatting.h"
#include "tests/support/FailureCode.h"

#include <memory>

namespace {

using namespace contentstest;

// Drives contents directly, without writing a disc: items go in through UseFSSpec, and the results
// are read from the builder's volume name, item names and session start. The first item settles
// the volume and later ones are added to its tree, so the order of those calls matters.
// Preferences are set before a content is constructed and the recorder's answers before a prepare
// call, since that is when they take effect. UDFTargetContent runs the same content code over a
// builder that reports another target.
constexpr UInt16 kControlKeyCode = 0x3B;

// A builder that answers as the UDF builder does.
class UDFTargetBuilder : public CHFSBuilder {
public:
    // The same answer that the builder of a kUDF content gives. It alone makes the content treat a
    // video folder differently.
    short GetTargetFileSystem() override { return 2; }
};

// Adds nothing but the builder. Being a class of its own, it also serves the factory test as a
// content without a code.
class UDFTargetContent : public CDataFilesNFolders {
public:
    UDFTargetContent() : CDataFilesNFolders(new UDFTargetBuilder) {}
};

class FilesNFoldersTest : public ContentsTest {
protected:
    // The item itself, a link not followed.
    TFSSpec ItemSpec(const char* name) { return TFSSpec(TFSSpec(fFolder.c_str()).GetFSRef(), TCFString(name)); }

    void SetUp() override {
        ContentsTest::SetUp();
        MakeFolder("Photos");
        WriteFile("Photos/a.jpg", "aaaa");
        WriteFile("Photos/b.jpg", "bb");
        MakeFolder("Photos/Trips");
        WriteFile("Photos/Trips/c.jpg", "c");
        WriteFile("note.txt", "note");
        MakeFolder("Tool.app");
        WriteFile("Tool.app/binary", "x");
        MakeFolder("VIDEO_TS");
        WriteFile("VIDEO_TS/VIDEO_TS.IFO", "ifo");
        // Link leads to the Photos folder, Dangling to a path that SetUp never creates.
        ASSERT_EQ(symlink(Path("Photos").c_str(), Path("Link").c_str()), 0);
        ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("Dangling").c_str()), 0);
    }
};

TEST_F(FilesNFoldersTest, TheFirstItemDecidesTheVolume) {
    struct Case {
        const char* item;
        bool control;
        const char* volume;
        std::vector<std::string> root;
    };
    // Photos alone becomes the volume, so its items form the root. With Control held it goes
    // inside "untitled", whose root is then just Photos. Tool.app is a folder on disk too, yet it
    // is put inside a new volume as a plain file is.
    const Case cases[] = {
        {"Photos", false, "Photos", {"a.jpg", "b.jpg", "Trips"}},
        {"note.txt", false, "untitled", {"note.txt"}},
        {"Photos", true, "untitled", {"Photos"}},
        {"Tool.app", false, "untitled", {"Tool.app"}},
        {"Link", false, "untitled", {"Link"}}, // aliases are not followed
        {"VIDEO_TS", false, "VIDEO_TS", {"VIDEO_TS.IFO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Set on each pass, false as well as true, so that the key held for the third row is up
        // again for the fourth and after the last.
        KeyboardSetKeyDown(kControlKeyCode, c.control);
        CDataFilesNFolders content;
        content.SetResolveAliases(0);
        TFSSpec item = ItemSpec(c.item);
        EXPECT_EQ(content.UseFSSpec(&item, nullptr), noErr);
        EXPECT_EQ(Utf8(content.GetBuilder()->GetVolumeName()), c.volume);
        EXPECT_EQ(Names(content.GetBuilder()), c.root);
        EXPECT_TRUE(content.WasChanged());
    }
}

TEST_F(FilesNFoldersTest, AFolderReachedThroughAnAliasIsTheVolumeWhileAliasesAreFollowed) {
    CDataFilesNFolders content;
    content.SetResolveAliases(1);
    EXPECT_TRUE(content.GetResolveAliases());
    // The same link as in the table above. Followed, it gives the volume its target's name,
    // Photos, and not its own.
    TFSSpec link = ItemSpec("Link");
    EXPECT_EQ(content.UseFSSpec(&link, nullptr), noErr);
    EXPECT_EQ(Utf8(content.GetBuilder()->GetVolumeName()), "Photos");
}

TEST_F(FilesNFoldersTest, ANewVolumeIsAnEmptyUntitledRoot) {
    CDataFilesNFolders content;
    TFSSpec empty(CDataFilesNFolders::kNewVolumeVRefNum, 2);
    // Checks that the spec kept the special volume number, without which the next call would not
    // be asking for a new volume.
    ASSERT_EQ(empty.GetVolume(), CDataFilesNFolders::kNewVolumeVRefNum);
    EXPECT_EQ(content.UseFSSpec(&empty, nullptr), noErr);
    EXPECT_EQ(Utf8(content.GetBuilder()->GetVolumeName()), "untitled");
    EXPECT_TRUE(Names(content.GetBuilder()).empty());
}

TEST_F(FilesNFoldersTest, AVideoFolderLiesInsideAUDFVolume) {
    UDFTargetContent content;
    TFSSpec video = Spec("VIDEO_TS");
    EXPECT_EQ(content.UseFSSpec(&video, nullptr), noErr);
    // With the ordinary builder VIDEO_TS itself becomes the volume. Here the volume is a new one
    // named DVD, and the folder stays whole as its one item.
    EXPECT_EQ(Utf8(content.GetBuilder()->GetVolumeName()), "DVD");
    EXPECT_EQ(Names(content.GetBuilder()), std::vector<std::string>{"VIDEO_TS"});
}

TEST_F(FilesNFoldersTest, LaterItemsGoIntoTheRootOrTheFolderNamed) {
    CDataFilesNFolders content;
    TFSSpec photos = Spec("Photos"), note = Spec("note.txt"), tool = Spec("Tool.app");
    ASSERT_EQ(content.UseFSSpec(&photos, nullptr), noErr);
    EXPECT_EQ(content.UseFSSpec(&note, nullptr), noErr);
    tISO9660Node node;
    // Folder 0 is the root. The lookup yields the ID of Trips, which UseFSSpec takes by pointer; a
    // null pointer means the root.
    ASSERT_EQ(content.GetBuilder()->GetNodeInfo(0, TCFString("Trips"), node), noErr);
    UInt32 trips = node.subdirectoryID;
    EXPECT_EQ(content.UseFSSpec(&tool, &trips), noErr);
    EXPECT_EQ(Names(content.GetBuilder(), trips), (std::vector<std::string>{"c.jpg", "Tool.app"}));
    EXPECT_TRUE(content.RequiresFSSpec(note));
    TFSSpec outside = Spec("VIDEO_TS/VIDEO_TS.IFO");
    EXPECT_FALSE(content.RequiresFSSpec(outside));
    // A second item of the same name is refused and nothing changes.
    auto before = Names(content.GetBuilder());
    // The refusal comes as an exception, not as the return value, which is why CodeOf is needed.
    EXPECT_EQ(CodeOf([&] { content.UseFSSpec(&note, nullptr); }), dupFNErr);
    EXPECT_EQ(Names(content.GetBuilder()), before);
}

TEST_F(FilesNFoldersTest, AnAliasThatLeadsNowhereIsRefusedWithItsError) {
    CDataFilesNFolders content;
    TFSSpec dangling = ItemSpec("Dangling");
    EXPECT_EQ(CodeOf([&] { content.UseFSSpec(&dangling, nullptr); }), fnfErr);
    // The error is raised before a root exists, so the content is as empty as before the call.
    EXPECT_EQ(content.GetBuilder()->GetRoot(), nullptr);
}

TEST_F(FilesNFoldersTest, EachKindOfTrackGetsItsBuilder) {
    CDataFilesNFolders udf(CDataFilesNFolders::kUDF);
    EXPECT_NE(dynamic_cast<CUDFBuilder*>(udf.GetBuilder()), nullptr);
    EXPECT_EQ(udf.GetBuilder()->GetTargetFileSystem(), 2);
    // A UDF volume is never a hybrid.
    udf.SetIsHybrid(true);
    EXPECT_FALSE(udf.IsHybrid());

    CDataFilesNFolders mp3(CDataFilesNFolders::kMP3);
    EXPECT_EQ(mp3.GetBuilder()->GetUseAppleExtensions(), 0);
    // An unchecked cast: it relies on the MP3 content having a CHFSBuilder or a class derived from
    // it.
    EXPECT_TRUE(static_cast<CHFSBuilder*>(mp3.GetBuilder())->GetIsMP3Disc());
    // What the constructor sets on the builder does not count as a change.
    EXPECT_FALSE(mp3.WasChanged());

    for (short type : {1, 2, 3, 4}) {
        fTypedPrefs.fFileSystemType = type;
        CDataFilesNFolders content;
        EXPECT_EQ(content.GetBuilder()->GetFileSystemType(), type);
        EXPECT_EQ(content.IsHybrid(), type == 2 || type == 4);
        // Asks for the opposite of what the type gave. Type 1 starts plain and becomes hybrid,
        // type 2 starts hybrid and becomes plain, so both directions are covered.
        content.SetIsHybrid(type == 1 || type == 3);
        EXPECT_EQ(content.IsHybrid(), type == 1 || type == 3);
        EXPECT_TRUE(content.RequiresHardDiskCache());
        // Switching the hybrid option on a content without items leaves it unchanged too.
        EXPECT_FALSE(content.WasChanged());
    }
    // Without preferences, and with their default, the builder keeps its own.
    const short own = CHFSBuilder().GetFileSystemType();
    // The expected type is read from a bare builder, so the test holds whatever its default is.
    fTypedPrefs.fFileSystemType = 0;
    EXPECT_EQ(CDataFilesNFolders().GetBuilder()->GetFileSystemType(), own);
    gPrefs = nullptr;
    EXPECT_EQ(CDataFilesNFolders().GetBuilder()->GetFileSystemType(), own);
}

TEST_F(FilesNFoldersTest, TheDescriptionCountsFilesAndFolders) {
    CDataFilesNFolders content;
    // Filled beforehand to show that an empty content clears all three strings instead of leaving
    // them alone.
    TCFString name("stale"), size("stale"), details("stale");
    content.GetDescription(name, size, &details);
    EXPECT_TRUE(name.IsEmpty() && size.IsEmpty() && details.IsEmpty());

    TFSSpec photos = Spec("Photos");
    ASSERT_EQ(content.UseFSSpec(&photos, nullptr), noErr);
    content.GetDescription(name, size, &details);
    EXPECT_EQ(Utf8(name), "Photos");
    // A sector holds 2048 bytes. Both factors are widened first, since 1048576 sectors already
    // make 2^31 bytes, too many for a signed 32-bit product.
    EXPECT_EQ(Utf8(size), Utf8(BytesToSmartMBString(Int64(2048) * Int64(content.GetNumSectors()), true)));
    EXPECT_GT(content.GetNumSectors(), 0);
    // a.jpg, b.jpg and Trips/c.jpg are the files and Trips is the folder. Photos is the volume and
    // is not counted; a count of one takes the singular.
    EXPECT_EQ(Utf8(details), "3 files and 1 folder");

    TFSSpec video = Spec("VIDEO_TS");
    ASSERT_EQ(content.UseFSSpec(&video, nullptr), noErr);
    content.GetDescription(name, size, &details);
    // Added to an existing volume, VIDEO_TS is an ordinary folder, so it counts as one more along
    // with the file in it.
    EXPECT_EQ(Utf8(details), "4 files and 2 folders");
}

TEST_F(FilesNFoldersTest, ATreeEditedInTheBuilderCountsAsChanged) {
    CDataFilesNFolders content;
    TFSSpec photos = Spec("Photos");
    ASSERT_EQ(content.UseFSSpec(&photos, nullptr), noErr);
    // Puts back only the content's own flag. WasChanged also takes the builder's tree into account
    // and still answers true.
    content.RestoreChangedFlag(0);
    EXPECT_TRUE(content.WasChanged()) << "the tree changed since the content was made";
    content.RestoreChangedFlag(0);
    EXPECT_EQ(content.GetBuilder()->Rename(0, TCFString("a.jpg"), TCFString("z.jpg")), noErr);
    EXPECT_TRUE(content.WasChanged());
}

// The volume is laid out for the session the recorder will write; a further
// copy is laid out again only when its disc starts the session elsewhere.
TEST_F(FilesNFoldersTest, TheLayoutFollowsTheRecordersSessionStart) {
    CDataFilesNFolders content;
    TFSSpec photos = Spec("Photos");
    ASSERT_EQ(content.UseFSSpec(&photos, nullptr), noErr);
    CISOBuilder* builder = content.GetBuilder();

    // On a first prepare a failed address query is tolerated and the start stays 0. The same error
    // on a further copy stops the write, as the end of this test shows.
    fSessionRecorder.fAddressError = -36;
    content.PrepareToWrite(nullptr);
    EXPECT_EQ(builder->GetSessionStart(), 0) << "an unanswered address changes nothing";
    content.DoneWriting();

    fSessionRecorder.fAddressError = 0;
    // A result of 0 means the existing layout still fits, 1 that it was made again.
    EXPECT_EQ(content.PrepareToWriteAgain(nullptr), 0) << "both start at 0";

    fSessionRecorder.fNextWritable = 11400;
    content.PrepareToWrite(nullptr);
    EXPECT_EQ(builder->GetSessionStart(), 11400);
    // Kept to show that moving the session from 11400 to 22800 shifts the volume without changing
    // its size.
    long sectors = content.GetNumSectors();
    EXPECT_EQ(content.PrepareToWriteAgain(nullptr), 0) << "the same start again";

    fSessionRecorder.fNextWritable = 22800;
    EXPECT_EQ(content.PrepareToWriteAgain(nullptr), 1);
    EXPECT_EQ(builder->GetSessionStart(), 22800);
    EXPECT_EQ(content.GetNumSectors(), sectors);
    content.DoneWriting();

    // The recorder cannot tell where the session starts: the write stops
    // silently.
    fSessionRecorder.fAddressError = -36;
    // Code 1 is also what a cancelled verifier dialog gives.
    EXPECT_EQ(CodeOf([&] { content.PrepareToWriteAgain(nullptr); }), 1);
}

TEST_F(FilesNFoldersTest, TheFactoryMakesTheContentOfCodeOne) {
    // The factory returns a bare pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<CTrackData> content(UTrackData::CreateTrackData(1));
    ASSERT_NE(dynamic_cast<CDataFilesNFolders*>(content.get()), nullptr);
    EXPECT_EQ(UTrackData::GetTrackDataType(content.get()), 1);
    std::unique_ptr<CTrackData> udf(UTrackData::CreateTrackData(15));
    ASSERT_NE(dynamic_cast<CDataUDF*>(udf.get()), nullptr);
    EXPECT_EQ(UTrackData::GetTrackDataType(udf.get()), 15);
    UDFTargetContent other;
    // A class derived from CDataFilesNFolders gets paramErr and not 1: the code belongs to the
    // exact class, so a new subclass has none by inheritance.
    EXPECT_EQ(CodeOf([&] { UTrackData::GetTrackDataType(&other); }), paramErr);
}

} // namespace
