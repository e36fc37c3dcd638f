// The icons the file list shows for the entries of a data disc's tree: as
// icon references (the source item's own icon or a generic one, the CD icon
// for the root) and as the program's icon suites. Icons come from the bundle
// only, so the pictures are the same on every machine.
#include "carbon/icons/IconServicesTesting.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/core/LException.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/ui/UISOBuilderIcons.h"
#include "src/ui/UTCLIconServices.h"
#include "tests/platform/carbon/CurrentWorld.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/IconFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "tests/support/TestPaths.h"

using namespace iconfiles;

namespace {

// A builder that reports one of its folders as a whole volume dragged in:
// an item on disk whose parent is the volume list.
class VolumeBuilder : public CISOBuilder {
public:
    // The base class fills in the entry first, and only the volume folder's own entry, index 0, is
    // then changed into a reference to an item on disk. The using declaration keeps the other
    // overloads visible, which Entry needs for its lookup by name.
    OSErr GetNodeInfo(UInt32 dir, long index, tISO9660Node& info) override {
        OSErr err = CISOBuilder::GetNodeInfo(dir, index, info);
        if (err == noErr && dir == fVolumeFolder && index == 0) {
            info.flags |= kISO9660FileReference;
            info.fileRef = fVolume;
            // The Finder flags are the big-endian 16-bit word at byte 8 of the Finder info, after
            // the type and creator of a file or the window rectangle of a folder.
            WriteBE16(info.finderInfo + 8, fVolumeFlags);
        }
        return err;
    }
    using CISOBuilder::GetNodeInfo;

    UInt32 fVolumeFolder = 0;
    FSSpec fVolume{};
    // Read again on each GetNodeInfo call, so a test can change it after SetUp has built the tree.
    UInt16 fVolumeFlags = 0;
};

// A round black-and-white icon and mask, 32 × 32.
std::vector<UInt8> RoundIcon() {
    // Two 1-bit planes of 128 bytes, 32 rows of 4 bytes each: the icon, then its mask.
    std::vector<UInt8> bw(256, 0);
    // A pixel is set when it lies within 15 of the centre at 15.5. Row 0 stays blank, since 15.5²
    // is 240.25 and the limit is 225. Row 1 leaves 225 - 210.25 = 14.75, which admits x from 12 to
    // 19, so its four bytes are 00 0F F0 00 in both planes.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) <= 15 * 15)
                for (int plane : {0, 128}) bw[plane + y * 4 + x / 8] |= UInt8(0x80 >> (x % 8));
    return bw;
}

// Bands of red, yellow and blue in the classic 8-bit colours.
std::vector<UInt8> Bands() {
    std::vector<UInt8> pixels(1024);
    // One byte per pixel: rows 0 to 10 get 35, rows 11 to 21 get 5 and rows 22 to 31 get 210.
    for (int y = 0; y < 32; ++y) std::fill_n(pixels.begin() + y * 32, 32, UInt8(y < 11 ? 35 : y < 22 ? 5 : 210));
    return pixels;
}

// Builds one tree for the tests, mixing folders and files that exist only in the builder with
// items from a real folder on disk. The entries differ in Finder type, executable flag, visibility
// and custom icon, so that each rule for choosing an icon has an entry to show it.
class NodeIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        IconServicesTestingSetDataFolders({});
        // The root is added under parent 0 and must come first, because the entries below need its
        // id as their parent.
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Disc"), nullptr, &fRoot), noErr);
        ASSERT_EQ(fBuilder.AddDirectory(fRoot, TCFString("New Folder"), nullptr, &fNewFolder), noErr);
        ASSERT_EQ(fBuilder.AddDirectory(fRoot, TCFString("Volume"), nullptr, &fBuilder.fVolumeFolder), noErr);
        FSRef volumeRoot;
        FSCatalogInfo info{};
        FSRef temp = RefOf(fFolder.Path());
        // The volume is found from the folder that holds the test's items, so the spec made from
        // it names a volume that is really mounted.
        ASSERT_EQ(FSGetCatalogInfo(&temp, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
        ASSERT_EQ(FSMakeFSSpec(info.volume, fsRtDirID, reinterpret_cast<const unsigned char*>(""), &fBuilder.fVolume), noErr);
        // The reference is not used again; making it shows that the spec leads to something that
        // exists.
        ASSERT_EQ(FSpMakeFSRef(&fBuilder.fVolume, &volumeRoot), noErr);
        // A parent of fsRtParID is what marks the item as a whole volume rather than a folder.
        ASSERT_EQ(fBuilder.fVolume.parID, fsRtParID);

        const std::string custom = fFolder.MakeFolder("Custom");
        // The custom icon needs both parts: the icon file inside the folder and the kHasCustomIcon
        // flag in the folder's Finder info.
        AddCustomIcon(IconFileOf(custom), {{'ICN#', RoundIcon()}, {'icl8', Bands()}});
        SetFinderInfo(custom, kHasCustomIcon);
        AddFromDisk(custom);
        AddFromDisk(fFolder.MakeFolder("Plain"));
        AddFromDisk(fFolder.MakeFile("notes.txt", "words\n"));
        const std::string program = fFolder.MakeFile("Program", "code");
        SetFinderInfo(program, 0, 'APPL');
        AddFromDisk(program);

        // Despite its name, "app" has neither an application type nor the executable flag, so it
        // stands for a plain document.
        AddMemoryFile("app", nullptr);
        AddMemoryFile("hidden", nullptr);
        ASSERT_EQ(fBuilder.SetIsInvisible(fRoot, TCFString("hidden"), 1), noErr);
        AddMemoryFile("tool", nullptr);
        ASSERT_EQ(fBuilder.SetIsExecutable(fRoot, TCFString("tool"), 1), noErr);
        // This file is an application by its Finder type alone, where "tool" is one by its
        // executable flag alone.
        FInfo typed{'APPL', 'Kavr', 0, {0, 0}, 0};
        AddMemoryFile("typed", &typed);
        AddMemoryFile("invisible tool", nullptr);
        ASSERT_EQ(fBuilder.SetIsExecutable(fRoot, TCFString("invisible tool"), 1), noErr);
        ASSERT_EQ(fBuilder.SetIsInvisible(fRoot, TCFString("invisible tool"), 1), noErr);
        // A folder is changed through its own id and index 0, the same address that Entry returns
        // for it.
        ASSERT_EQ(fBuilder.SetIsInvisible(fNewFolder, 0L, 1), noErr);
    }
    void TearDown() override {
        // This static outlives the test. One test forces it to 0, and without the reset later
        // tests in the same run would get no icon references.
        UTCLIconServices::sHasIconServices = -1;
        IconServicesTestingUseXDGDataFolders();
    }

    // A failed assertion leaves only this helper: the test is marked as failed, but SetUp goes on
    // with its next line.
    void AddFromDisk(const std::string& path) {
        ASSERT_EQ(fBuilder.AddHFSNode(fRoot, TFSSpec(path.c_str()), nullptr, 0, nullptr, nullptr), noErr) << path;
    }
    void AddMemoryFile(const char* name, const FInfo* info) {
        ASSERT_EQ(fBuilder.AddMemoryFile(fRoot, TCFString(name), NewHandle(4), 1, info), noErr);
    }

    // The entry's address: a folder by its own id and index 0, a file by
    // its index in the root.
    std::pair<UInt32, long> Entry(const char* name) {
        // The root is not an entry of itself, so it is answered before the lookup by name.
        if (std::string(name) == "Disc") return {fRoot, 0};
        tISO9660Node node;
        // An ASSERT_ cannot be used here, because it returns without a value; the same holds for
        // Generic.
        EXPECT_EQ(fBuilder.GetNodeInfo(fRoot, TCFString(name), node), noErr) << name;
        if (node.subdirectoryID) return {node.subdirectoryID, 0};
        return {fRoot, node.index};
    }

    // The caller must release the returned reference. A null application pointer lets the entry
    // itself decide whether it is an application, while a value overrides that for files in the
    // builder.
    IconRef IconOf(const char* name, bool* invisible = nullptr, const bool* application = nullptr) {
        auto [dir, index] = Entry(name);
        bool seen = false;
        return UISOBuilderIcons::GetNodeIconRef(&fBuilder, dir, index, nullptr, invisible ? invisible : &seen,
                                                application);
    }

    // The result is already released and serves only for comparing pointers, so callers must not
    // release it again.
    static IconRef Generic(OSType type) {
        IconRef icon = nullptr;
        EXPECT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, type, &icon), noErr);
        ReleaseIconRef(icon); // the generic icons stay for the run
        return icon;
    }

    // Declared before the builder, so it is destroyed after it.
    Folder fFolder;
    VolumeBuilder fBuilder;
    UInt32 fRoot = 0;
    UInt32 fNewFolder = 0;
};

} // namespace

// Invisibility is reported through the flag and does not change the icon: "New Folder" and
// "hidden" still give the generic folder and document icons. "Volume" gets the folder icon here
// because fVolumeFlags is 0.
TEST_F(NodeIconsTest, EachEntryShowsItsOwnIconOrTheGenericIconOfWhatItIs) {
    const struct {
        const char* name;
        OSType generic; // 0: the item's own icon, not a generic one
        bool invisible;
    } kEntries[] = {
        {"Disc", kGenericCDROMIcon, false},
        {"New Folder", kGenericFolderIcon, true},
        {"Volume", kGenericFolderIcon, false},
        {"Plain", kGenericFolderIcon, false},
        {"Custom", 0, false},
        {"Program", kGenericApplicationIcon, false},
        {"app", kGenericDocumentIcon, false},
        {"hidden", kGenericDocumentIcon, true},
        {"tool", kGenericApplicationIcon, false},
        {"typed", kGenericApplicationIcon, false},
    };
    const OSType kAll[] = {kGenericCDROMIcon, kGenericFolderIcon, kGenericApplicationIcon, kGenericDocumentIcon};
    for (const auto& c : kEntries) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails the test.
        bool invisible = !c.invisible;
        IconRef icon = IconOf(c.name, &invisible);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(invisible, c.invisible);
        if (c.generic)
            EXPECT_EQ(icon, Generic(c.generic));
        else
            for (OSType type : kAll) EXPECT_NE(icon, Generic(type));
        ReleaseIconRef(icon);
    }
}

TEST_F(NodeIconsTest, AVolumeShowsItsOwnIconOnlyWhenItHasACustomOne) {
    fBuilder.fVolumeFlags = kHasCustomIcon;
    IconRef icon = IconOf("Volume");
    IconRef own = nullptr;
    // The expected icon is fetched straight from the volume's spec, without going through the
    // builder.
    ASSERT_EQ(GetIconRefFromFile(&fBuilder.fVolume, &own, nullptr), noErr);
    EXPECT_EQ(icon, own);
    // Without this check, the comparison above would also pass if both calls had returned the
    // generic folder icon.
    EXPECT_NE(icon, Generic(kGenericFolderIcon));
    ReleaseIconRef(icon);
    ReleaseIconRef(own);
}

// The flag wins in both directions: "tool" is executable but shows as a document when the caller
// says false, and "app" shows as an application when the caller says true.
TEST_F(NodeIconsTest, TheCallersApplicationFlagDecidesForFiles) {
    const struct {
        const char* name;
        bool application;
        OSType generic;
    } kCases[] = {
        {"tool", false, kGenericDocumentIcon},
        {"app", true, kGenericApplicationIcon},
        {"notes.txt", true, 0}, // an item on disk keeps its own icon
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        IconRef icon = IconOf(c.name, nullptr, &c.application);
        if (c.generic)
            EXPECT_EQ(icon, Generic(c.generic));
        else
            EXPECT_NE(icon, Generic(kGenericApplicationIcon));
        ReleaseIconRef(icon);
    }
}

TEST_F(NodeIconsTest, ARootOnDiskIsTheCDUnlessItHasAnIconOfItsOwn) {
    const struct {
        const char* folder;
        bool customIcon;
    } kRoots[] = {{"Plain", false}, {"Custom", true}};
    for (const auto& c : kRoots) {
        SCOPED_TRACE(c.folder);
        // Each row needs a builder of its own, because the item added under parent 0 becomes the
        // root and the fixture's builder already has one.
        CISOBuilder builder;
        ASSERT_EQ(builder.AddHFSNode(0, TFSSpec(fFolder.Path(c.folder).c_str()), nullptr, 0, nullptr, nullptr), noErr);
        const UInt32 root = builder.GetRoot()->GetID();
        IconRef icon = UISOBuilderIcons::GetNodeIconRef(&builder, root, 0, nullptr, nullptr, nullptr);
        if (c.customIcon) {
            EXPECT_NE(icon, Generic(kGenericCDROMIcon));
            EXPECT_NE(icon, Generic(kGenericFolderIcon));
        } else {
            EXPECT_EQ(icon, Generic(kGenericCDROMIcon));
        }
        ReleaseIconRef(icon);
    }
}

TEST_F(NodeIconsTest, SuitesFollowTheKindAndVisibilityOfTheEntry) {
    const struct {
        const char* name;
        // Points to the static handle instead of copying it, so the value is read only after
        // GetNodeIcon has been called and the suites are loaded.
        Handle* suite;
    } kEntries[] = {
        {"Disc", &UISOBuilderIcons::cVolumeIcon},
        {"Plain", &UISOBuilderIcons::cDirectoryIcon},
        {"New Folder", &UISOBuilderIcons::cInvisibleDirectoryIcon},
        {"app", &UISOBuilderIcons::cFileIcon},
        {"hidden", &UISOBuilderIcons::cInvisibleFileIcon},
        {"tool", &UISOBuilderIcons::cApplicationIcon},
        {"typed", &UISOBuilderIcons::cApplicationIcon},
        {"invisible tool", &UISOBuilderIcons::cInvisibleApplicationIcon},
    };
    for (const auto& c : kEntries) {
        SCOPED_TRACE(c.name);
        auto [dir, index] = Entry(c.name);
        Handle suite = UISOBuilderIcons::GetNodeIcon(&fBuilder, dir, index, nullptr);
        ASSERT_NE(suite, nullptr);
        EXPECT_EQ(suite, *c.suite);
    }
    // Loaded once: the same handles on every call.
    Handle first = UISOBuilderIcons::cFileIcon;
    UISOBuilderIcons::LoadIcons();
    EXPECT_EQ(UISOBuilderIcons::cFileIcon, first);
    // The caller's flag changes only the kind. "hidden" is an invisible document, so it gets the
    // invisible application suite, not the visible one.
    const bool application = true;
    auto [dir, index] = Entry("hidden");
    EXPECT_EQ(UISOBuilderIcons::GetNodeIcon(&fBuilder, dir, index, &application),
              UISOBuilderIcons::cInvisibleApplicationIcon);
}

TEST_F(NodeIconsTest, ApplicationsAreFlaggedOrTypedAndUnknownEntriesAreNot) {
    const struct {
        const char* name;
        bool application;
    } kCases[] = {{"tool", true}, {"typed", true}, {"Program", true}, {"app", false}, {"notes.txt", false}};
    for (const auto& c : kCases) {
        auto [dir, index] = Entry(c.name);
        EXPECT_EQ(UISOBuilderIcons::NodeIsApplication(&fBuilder, dir, index), c.application) << c.name;
    }
    // An entry that cannot be found counts as no application, and no error reaches the caller.
    EXPECT_FALSE(UISOBuilderIcons::NodeIsApplication(&fBuilder, 0x7FFFFFF, 1));
}

TEST_F(NodeIconsTest, WithoutIconServicesThereAreNoIconReferences) {
    EXPECT_TRUE(UTCLIconServices::HasIconServices());
    // Overrides the answer just checked, to act as a system without Icon Services. TearDown resets
    // it.
    UTCLIconServices::sHasIconServices = 0;
    bool invisible = false;
    auto [dir, index] = Entry("hidden");
    EXPECT_EQ(UISOBuilderIcons::GetNodeIconRef(&fBuilder, dir, index, nullptr, &invisible, nullptr), nullptr);
    // The suites are the program's own and do not depend on Icon Services, so they are still
    // returned.
    EXPECT_NE(UISOBuilderIcons::GetNodeIcon(&fBuilder, dir, index, nullptr), nullptr);
}

TEST_F(NodeIconsTest, AFilesIconFailsQuietlyOrByThrowingItsStatus) {
    // The file is created first so that its spec can be made, then removed so that the spec leads
    // to nothing.
    FSSpec gone = SpecOf(fFolder.MakeFile("gone"));
    std::filesystem::remove(fFolder.Path("gone"));
    EXPECT_EQ(UTCLIconServices::GetFileIcon(gone, nullptr, false), nullptr);
    try {
        // The last argument chooses how failure is reported: false gave a null icon above, true
        // throws an exception carrying the File Manager's status.
        UTCLIconServices::GetFileIcon(gone, nullptr, true);
        ADD_FAILURE() << "no failure thrown";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), fnfErr);
    }
    SInt16 label = -1;
    const std::string labelled = fFolder.MakeFile("labelled");
    // The label sits in bits 1 to 3 of the Finder flags, so label 5 is stored as 5 << 1 = 10 and
    // must be read back as 5.
    SetFinderInfo(labelled, 5 << 1);
    IconRef icon = UTCLIconServices::GetFileIcon(SpecOf(labelled), &label, true);
    EXPECT_EQ(label, 5);
    ReleaseIconRef(icon);
}

// One row of icon references at 32 pixels as the file list plots them (an
// invisible entry faded, the first entry also selected), one row of suites
// at 16.
TEST_F(NodeIconsTest, NodeIconsPicture) {
    const char* const kNames[] = {"Disc", "New Folder", "Volume", "Custom", "Program", "app", "hidden", "tool"};
    // Each icon takes 32 pixels and a gap of 4, plus a left margin of 4: 8 × 36 + 4 = 292. The
    // last icon runs from 256 to 288.
    const short width = short(std::size(kNames) * 36 + 4);
    Rect bounds{0, 0, 80, width};
    CurrentWorld world(bounds);
    EraseRect(&bounds);
    short left = 4;
    for (const char* name : kNames) {
        bool invisible = false;
        IconRef icon = IconOf(name, &invisible);
        Rect r{4, left, 36, short(left + 32)};
        const IconTransformType transform = invisible ? IconTransformType(kTransformDisabled) : IconTransformType(kTransformNone);
        ASSERT_EQ(PlotIconRef(&r, kAlignNone, transform, kIconServicesNormalUsageFlag, icon), noErr);
        ReleaseIconRef(icon);
        auto [dir, index] = Entry(name);
        // Rect takes top, left, bottom, right. The inset of 8 on each side centres the 16-pixel
        // suite under its 32-pixel icon.
        Rect small{44, short(left + 8), 60, short(left + 24)};
        // No fading is applied here, because an invisible entry already has a suite of its own.
        ASSERT_EQ(PlotIconSuite(&small, kAlignNone, kTransformNone,
                                UISOBuilderIcons::GetNodeIcon(&fBuilder, dir, index, nullptr)),
                  noErr);
        left += 36;
    }
    IconRef selected = IconOf("Disc");
    Rect r{64, 4, 80, 20};
    ASSERT_EQ(PlotIconRef(&r, kAlignNone, kTransformSelected, kIconServicesNormalUsageFlag, selected), noErr);
    ReleaseIconRef(selected);

    // The process id keeps test runs at the same time from writing over each other's picture.
    std::filesystem::path picture =
        std::filesystem::temp_directory_path() / ("kavor-" + std::to_string(getpid()) + "-node-icons.png");
    ASSERT_TRUE(WritePNG(world.World(), picture.string(), width, 80));
    // The copy is made before the comparison, so it is there even when the test is skipped or
    // fails.
    if (getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(picture, "/tmp/node-icons.png", std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick's compare is missing";
    const std::string goldenPath = kavortest::SourceDir() + "/tests/ui/golden/node-icons.png";
    ASSERT_TRUE(std::filesystem::exists(goldenPath)) << goldenPath;
    golden::Comparison result = golden::Compare(goldenPath, picture, "2%");
    // Removed before the result is checked, so a mismatch leaves only the copy made on request.
    std::filesystem::remove(picture);
    EXPECT_EQ(result.status, 0) << result.differingPixels;
}
