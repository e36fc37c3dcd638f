// A files-and-folders track saved in a document and opened again by the
// disc: the content factory makes the content of code 1, and its tree and
// options come back unchanged.
#include "tests/contents/ContentsTestSupport.h"

#include "src/disc/CKavorSaver.h"
#include "src/foundation/files/CResFile.h"

#include <memory>

namespace {

using namespace contentstest;

// Saves a one-track disc to Disc.kavor, reads that document into a second disc and compares the
// two contents. SetUp makes the sources, and OpenDocument hands the reader an open file. The first
// disc stays alive to the end, so the file and sector counts read back are measured against the
// content that was saved, not against fixed numbers.
class FilesNFoldersDocumentTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        MakeFolder("Album");
        MakeFolder("Album/Disc 2");
        WriteFile("Album/01.mp3", "one");
        WriteFile("Album/Disc 2/02.mp3", "two");
        WriteFile("cover.jpg", "jpeg");
    }

    std::unique_ptr<CResFile> OpenDocument() {
        auto file = std::make_unique<CResFile>();
        file->SetResolveAlias(false);
        file->Specify(Spec("Disc.kavor"));
        file->Open(1);
        return file;
    }
};

TEST_F(FilesNFoldersDocumentTest, TheTreeAndItsOptionsComeBack) {
    // Set before the content is made: its constructor takes the file system from the preferences.
    fTypedPrefs.fFileSystemType = CHFSBuilder::kHFS;
    pipetest::PipelineDisc disc;
    auto* content = new CDataFilesNFolders;
    disc.AddTrack(new CXATrack(content), 32000);
    TFSSpec album = Spec("Album"), cover = Spec("cover.jpg");
    // The order matters: the album comes first and becomes the volume, so cover.jpg then lands in
    // its root, beside 01.mp3 and Disc 2.
    ASSERT_EQ(content->UseFSSpec(&album, nullptr), noErr);
    ASSERT_EQ(content->UseFSSpec(&cover, nullptr), noErr);
    content->SetResolveAliases(1);
    ASSERT_TRUE(content->WasChanged());
    {
        CKavorSaver saver(Spec("Disc.kavor"));
        disc.Save(saver);
        // The block ends the saver's life before the document is opened again below.
        saver.ExchangeFiles();
    }
    EXPECT_FALSE(content->WasChanged());
    EXPECT_EQ(disc.NthTrack(1)->GetTrackData(), content);

    auto file = OpenDocument();
    // The reader gets a bare pointer. The file is declared first and so is destroyed after it.
    CKavorSaver reader(file.get(), true);
    // The record counts tracks from 0 and NthTrack from 1, so both mean the same track.
    EXPECT_EQ(reader.GetDiscRecord().trackDataTypes[0], 1);
    pipetest::PipelineDisc reopened;
    reopened.Open(reader);
    ASSERT_EQ(reopened.GetNumTracks(), 1);
    auto* back = dynamic_cast<CDataFilesNFolders*>(reopened.NthTrack(1)->GetTrackData());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Utf8(back->GetBuilder()->GetVolumeName()), "Album");
    EXPECT_EQ(Names(back->GetBuilder()), (std::vector<std::string>{"01.mp3", "cover.jpg", "Disc 2"}));
    EXPECT_EQ(back->GetBuilder()->GetFileSystemType(), CHFSBuilder::kHFS);
    EXPECT_EQ(back->GetTreeInfo().files, content->GetTreeInfo().files);
    EXPECT_EQ(back->GetNumSectors(), content->GetNumSectors());
    EXPECT_TRUE(back->RequiresFSSpec(cover));
    // An opened tree never follows aliases on its own, and is as saved.
    EXPECT_FALSE(back->GetResolveAliases());
    EXPECT_FALSE(back->WasChanged());
}

} // namespace
