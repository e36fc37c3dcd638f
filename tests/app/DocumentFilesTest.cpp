// What the document takes in and how it keeps its document file: files,
// folders and drops on a data disc, saving, reopening and reverting, and a
// save that fails.
#include "src/app/controllers/CZ5DataPane.h"
#include "src/app/discpanes/CDiscPane.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/disc/CDisc.h"
#include "src/disc/kinds/CFilesNFoldersDisc.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/drag/CPaneCatcher.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/FailureCode.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/Utf8.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A disc that writes part of the document and then finds the disk full.
class HalfSavingDisc : public CFilesNFoldersDisc {
public:
    void Save(CKavorSaver& saver) override {
        saver.SaveConfiguration('DISC', 1, "partial", 7);
        saver.AllocateDataFork(5);
        saver.WriteToDataFork("HALF!", 5);
        saver.FlushDataForkBuffer();
        LException::Throw(dskFulErr);
    }
};

class FilesDocument : public CRiduDORURDoc {
public:
    // The current data disc gives way to one whose saves fail midway.
    void MakeSavesFail() {
        auto* disc = new HalfSavingDisc;
        DeletePanesForTest();
        delete fDiscs[size_t(fDiscType)];
        fDiscs[size_t(fDiscType)] = disc;
        fDisc = disc;
        short type = fDiscType;
        fDiscType = 0;
        SetDiscType(type);
    }
    void SetWriting(bool writing) { fWriting = writing; }

private:
    void DeletePanesForTest() {
        delete fContentPane;
        fContentPane = nullptr;
        delete fDiscPane;
        fDiscPane = nullptr;
    }
};

class DocumentFilesTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fs::create_directories(fHome / "Holiday" / "Beach");
        std::ofstream(fHome / "Holiday" / "notes.txt") << "notes";
        std::ofstream(fHome / "Holiday" / "Beach" / "sand.jpg") << std::string(3000, 's');
        for (const char* name : {"One", "Two", "Three"}) {
            fs::create_directories(fHome / "Folders" / name);
            std::ofstream(fHome / "Folders" / name / "file.txt") << name;
        }
        std::ofstream(fHome / "extra.txt") << "extra";
    }
    void TearDown() override {
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(&fRefusing);
        DocumentTest::TearDown();
    }

    TFSSpec Spec(const fs::path& path) const { return TFSSpec(path.c_str()); }

    // The volume's name, then the names of the items at its top.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        auto* pane = dynamic_cast<CZ5DataPane*>(gDoc->GetCurrentContentPane());
        CISOBuilder* builder = pane ? pane->GetBuilder() : nullptr;
        if (!builder || !builder->GetRoot()) return names;
        names.push_back(Utf8(builder->GetVolumeName()));
        UInt32 root = builder->GetRoot()->GetID();
        for (long i = 1; i <= builder->GetNumSubnodes(root); ++i) {
            TCFString name;
            EXPECT_EQ(builder->GetName(root, i, name), noErr);
            names.push_back(Utf8(name));
        }
        return names;
    }

    static std::string Title() { return Utf8(gDoc->GetWindow()->GetTitle()); }
    // The file the window's proxy icon shows; empty without one.
    static std::string Proxy() {
        FSSpec spec;
        if (GetWindowProxyFSSpec(gDoc->GetWindow()->GetMacWindow(), &spec) != noErr) return std::string();
        return TFSSpec(spec).GetPosixPath();
    }

    // Holiday as the volume, saved as name.
    fs::path SaveHoliday(const char* name) {
        gDoc->OpenFile(Spec(fHome / "Holiday"));
        fs::path document = fHome / name;
        EXPECT_TRUE(gDoc->DoSaveAs(Spec(document)));
        return document;
    }

    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
};

TEST_F(DocumentFilesTest, ThreeFoldersGoIntoADefaultVolumeAndOneFolderIsTheVolume) {
    StartWithDocument();
    ASSERT_EQ(gDoc->GetDiscType(), 13);
    const std::string untitled =
        Utf8(TCFString(CDataFilesNFolders::kVolumeNameStrings, CDataFilesNFolders::kUntitledVolumeItem));

    // Dropped together: the first carries the count, so a volume of the
    // default name holds all three.
    CDropData drop(CDropData::kFilesElementSize);
    drop.flavor = CDropData::kFilesFlavor;
    for (const char* name : {"One", "Two", "Three"})
        drop.files.push_back(Spec(fHome / "Folders" / name));
    gDoc->ProviderChanged(nullptr, CPaneCatcher::kDropChange, &drop);
    std::vector<std::string> names = Names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], untitled);
    for (const char* name : {"One", "Two", "Three"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    // One folder alone becomes the volume.
    gDoc->DoClearDisc();
    std::vector<TFSSpec> one{Spec(fHome / "Holiday")};
    gDoc->OpenFiles(one);
    names = Names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "Holiday");
    // No media asset came or went meanwhile: the end of opening has nothing
    // to hand over.
    EXPECT_EQ(CodeOf([] { gDoc->DoneOpening(); }), noErr);
}

// Only the listed suffixes, spelled as listed, mark disc images; a file of
// another spelling is added as a file.
TEST_F(DocumentFilesTest, DiscImagesAreKnownByTheirExactSuffix) {
    struct {
        const char* suffix;
        bool image;
    } const kCases[] = {{".iso", true},   {".ISO", false}, {".Iso", false}, {".dmg", true},  {".cdr", true},
                        {".kavor", true}, {".img", true},  {".cue", false}, {".bin", false}, {"", false}};
    for (const auto& c : kCases)
        EXPECT_EQ(IsDiskImageExtension(TCFString(c.suffix)), c.image) << c.suffix;

    StartWithDocument();
    std::ofstream(fHome / "DATA.ISO") << std::string(4096, 'i');
    gDoc->OpenFile(Spec(fHome / "Holiday"));
    gDoc->OpenFile(Spec(fHome / "DATA.ISO"));
    EXPECT_EQ(gDoc->GetDiscType(), 13);
    std::vector<std::string> names = Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "DATA.ISO"), names.end()) << "added as a file";

    // Named as listed, the image becomes the disc.
    std::string image = (fHome / "holiday.iso").string();
    int status = -1;
    std::string out = RunCommand(
        "xorriso -as mkisofs -quiet -o '" + image + "' '" + (fHome / "Holiday").string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    gDoc->DoClearDisc();
    gDoc->OpenFile(Spec(image));
    EXPECT_EQ(gDoc->GetDiscType(), 4);
    EXPECT_GE(gDoc->GetDisc()->CalcDiscSize(false, false) * 2048, long(fs::file_size(image)));
}

// The Finder type decides before the name: a document named like an image
// opens as a document, a folder named like one is added as a folder; a
// plug-in is only named in a message.
TEST_F(DocumentFilesTest, TheFileTypeDecidesBeforeTheSuffix) {
    StartWithDocument();
    fs::path document = SaveHoliday("Backup.iso");
    std::vector<std::string> saved = Names();
    gDoc->DoClearDisc();
    EXPECT_TRUE(Names().empty());
    gDoc->OpenFile(Spec(document));
    EXPECT_EQ(gDoc->GetDiscType(), 13);
    EXPECT_EQ(Names(), saved);
    EXPECT_EQ(Title(), "Backup.iso");

    gDoc->DoClearDisc();
    fs::create_directories(fHome / "Pictures.iso");
    gDoc->OpenFile(Spec(fHome / "Pictures.iso"));
    ASSERT_FALSE(Names().empty());
    EXPECT_EQ(Names()[0], "Pictures.iso");

    UFSSpec::CreateFile(Spec(fHome / "Helper.plugin.iso"), 'ZAv3', 'KPLG');
    fAlerts.shown.clear();
    gDoc->OpenFile(Spec(fHome / "Helper.plugin.iso"));
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    ASSERT_FALSE(fAlerts.shown[0].texts.empty());
    EXPECT_NE(fAlerts.shown[0].texts[0].find("Helper.plugin.iso"), std::string::npos);
    EXPECT_EQ(Names()[0], "Pictures.iso") << "the disc is unchanged";
}

// Save, change, open again: a changed document asks to revert (alert 150)
// and goes back to what was saved; an unchanged one opens without a word.
TEST_F(DocumentFilesTest, SaveReopenAndRevertADataDisc) {
    StartWithDocument();
    fs::path document = SaveHoliday("Holiday.kavor");
    ASSERT_TRUE(fs::exists(document));
    EXPECT_EQ(Spec(document).GetFileType(), CKavorSaver::kDocumentType);
    EXPECT_EQ(Title(), "Holiday.kavor");
    EXPECT_EQ(Proxy(), document.string());
    EXPECT_FALSE(gDoc->GetChanged());
    std::vector<std::string> saved = Names();

    fAlerts.shown.clear();
    gDoc->OpenFile(Spec(document));
    EXPECT_TRUE(fAlerts.shown.empty()) << "unchanged: nothing to ask";
    EXPECT_EQ(Names(), saved);

    gDoc->OpenFile(Spec(fHome / "extra.txt"));
    EXPECT_TRUE(gDoc->GetChanged());
    EXPECT_NE(Names(), saved);
    // Cancel keeps the changes; Revert throws them away.
    for (SInt16 answer : {2, 1}) {
        fAlerts.shown.clear();
        fUser.QueueAnswer(answer);
        gDoc->OpenFile(Spec(document));
        ASSERT_EQ(fAlerts.shown.size(), 1u);
        EXPECT_EQ(fAlerts.shown[0].alertID, 150);
        EXPECT_EQ(Names() == saved, answer == 1) << answer;
    }
    EXPECT_FALSE(gDoc->GetChanged());
    EXPECT_EQ(Title(), "Holiday.kavor");

    // The revert command asks the same.
    gDoc->OpenFile(Spec(fHome / "extra.txt"));
    fUser.QueueAnswer(1);
    gDoc->DoCommand(7);
    EXPECT_EQ(Names(), saved);

    // Saved again after a change, the document reopens with the change.
    gDoc->OpenFile(Spec(fHome / "extra.txt"));
    std::vector<std::string> changed = Names();
    EXPECT_TRUE(gDoc->DoSave());
    gDoc->DoClearDisc();
    EXPECT_EQ(Title(), Utf8(TCFString(gAppName)));
    EXPECT_EQ(Proxy(), "") << "no file, no proxy";
    gDoc->OpenFile(Spec(document));
    EXPECT_EQ(Names(), changed);
    EXPECT_EQ(Proxy(), document.string());
}

// A save that fails midway leaves the document file as it was, byte for
// byte, whether saved in place or chosen again with Save As; a first save
// that fails leaves no file.
TEST_F(DocumentFilesTest, ASaveThatFailsLeavesTheOldFileAsItWas) {
    auto& document = StartWithDocumentOf<FilesDocument>();
    fs::path saved = SaveHoliday("Holiday.kavor");
    fs::path resources = fHome / "._Holiday.kavor";
    const std::string data = Bytes(saved), fork = Bytes(resources);
    ASSERT_FALSE(fork.empty());
    document.MakeSavesFail();
    document.OpenFile(Spec(fHome / "Holiday"));

    for (bool saveAs : {false, true}) {
        EXPECT_EQ(CodeOf([&] { saveAs ? document.DoSaveAs(Spec(saved)) : document.DoSave(); }), 1) << saveAs;
        EXPECT_EQ(Bytes(saved), data) << saveAs;
        EXPECT_EQ(Bytes(resources), fork) << saveAs;
    }
    EXPECT_EQ(CodeOf([&] { document.DoSaveAs(Spec(fHome / "New.kavor")); }), 1);
    EXPECT_FALSE(fs::exists(fHome / "New.kavor"));
    EXPECT_FALSE(fs::exists(fHome / "._New.kavor"));
    EXPECT_EQ(Title(), Utf8(TCFString(gAppName))) << "the new file is forgotten";
    EXPECT_EQ(Proxy(), "");
}

// While a write runs, nothing is taken in.
TEST_F(DocumentFilesTest, NothingIsTakenInDuringAWrite) {
    auto& document = StartWithDocumentOf<FilesDocument>();
    document.SetWriting(true);
    document.OpenFile(Spec(fHome / "Holiday"));
    document.SetWriting(false);
    EXPECT_TRUE(Names().empty());
}

// In server mode the window never shows, and files still come in.
TEST_F(DocumentFilesTest, TheHiddenWindowOfServerModeTakesFilesIn) {
    gServerMode = true;
    StartWithDocument();
    ASSERT_FALSE(gDoc->IsActive());
    gDoc->OpenFile(Spec(fHome / "Holiday"));
    ASSERT_FALSE(Names().empty());
    EXPECT_EQ(Names()[0], "Holiday");
}

} // namespace
