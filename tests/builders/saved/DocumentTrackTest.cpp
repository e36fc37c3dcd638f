// A data track saved into a document and opened again through the document
// saver: the options and the tree come back; a volume that is gone is
// reported with alert 622, and the user either opens the document without
// its items or cancels the opening.
#include "../../support/ScratchFolderTest.h"
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISOMissingItem.h"
#include "src/builders/saving/CKavorISOSaver.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Text(CFStringRef s) {
    char buffer[512];
    return s ? TCFString(s).UTF8(sizeof buffer - 1, buffer) : std::string();
}

// Answers alerts from a queue and keeps what it was shown.
class RecordingUser : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& alert) override {
        seen.push_back(alert);
        if (answers.empty()) return alert.RefusalItem();
        SInt16 answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<SInt16> answers;
    std::vector<AlertRequest> seen;
};

class DocumentTrackTest : public ScratchFolderTest {
protected:
    DocumentTrackTest() : ScratchFolderTest("saved-track") {}

    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(mkdir(Path("Disc").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(Path("Disc/Folder").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(Path("Gone").c_str(), 0755), 0);
        WriteFile("Disc/a.txt", "aaa");
        WriteFile("Disc/Folder/b.txt", "bb");
        fResources.AddAlert(CKavorISOSaver::kMissingVolumeAlert, CKavorISOSaver::kMissingVolumeAlert, 0x5555);
        fResources.AddItemList(CKavorISOSaver::kMissingVolumeAlert,
                               {{4, "Continue"}, {4, "Cancel"}, {8, "The volume ^0 is not available."},
                                {8, "Open without its ^1 files and ^2 folders?"}});
        SetInteractionPolicy(&fUser);

        TCFString name("Disc");
        ASSERT_EQ(fBuilder.AddHFSNode(0, TFSSpec(Path("Disc").c_str()), &name, 1, nullptr, nullptr), noErr);
        ASSERT_EQ(fBuilder.AddMemoryFile(0, TCFString("kept"), NewHandle(2), 1, nullptr), noErr);
        fBuilder.SetNaming(CISOBuilder::kNamingJoliet);
    }

    void TearDown() override {
        SetInteractionPolicy(nullptr);
        ScratchFolderTest::TearDown();
    }

    TFSSpec Document() { return TFSSpec(Path("Disc.kavor").c_str()); }

    // Saves track 1; with loseVolume, the volume entry is then made to name
    // a folder that is deleted, as a volume that is no longer mounted.
    void SaveDocument(bool loseVolume) {
        short gone = 0;
        {
            CKavorSaver saver(Document());
            if (loseVolume) gone = saver.SaveFileReference(TFSSpec(Path("Gone").c_str()));
            CKavorISOSaver track(saver, 1);
            track.Save(&fBuilder);
            const tISOBuilderConfiguration& config = track.GetConfiguration();
            ASSERT_EQ(config.VolumeCount(), 1);
            tISOVolumeRef volume = config.GetVolume(0);
            EXPECT_EQ(volume.fileCount, 2u);
            EXPECT_EQ(volume.folderCount, 2u);
            saver.ExchangeFiles();
        }
        if (!loseVolume) return;
        CResFile file;
        file.SetResolveAlias(false);
        file.Specify(Document());
        file.Open(3);
        Handle record = Get1Resource('TRCK', 1);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(GetHandleSize(record), tISOBuilderConfiguration::kSize);
        WriteBE16(*record + tISOBuilderConfiguration::kVolumesOffset + 2, UInt16(gone));
        ChangedResource(record);
        file.Update();
        file.DoClose(1);
        ASSERT_EQ(rmdir(Path("Gone").c_str()), 0);
    }

    // Opens track 1 into builder; the result of the track's Open.
    bool OpenDocument(CISOBuilder& builder, bool* stopped = nullptr) {
        CResFile file;
        file.SetResolveAlias(false);
        file.Specify(Document());
        file.Open(1);
        CKavorSaver reader(&file, false);
        CKavorISOSaver track(reader, 1);
        bool result = false;
        try {
            result = track.Open(&builder);
        } catch (...) {
            if (stopped) *stopped = reader.GetStopOpening();
            throw;
        }
        return result;
    }

    std::vector<std::string> RootNames(CISOBuilder& builder) {
        std::vector<std::string> names;
        CISORootDir* root = builder.GetRoot();
        for (long i = 1; root && i <= root->GetNumItems(); ++i) names.push_back(Text(root->GetNodePtr(i)->macName));
        return names;
    }

    TempResourceFile fResources;
    RecordingUser fUser;
    CISOBuilder fBuilder;
};

TEST_F(DocumentTrackTest, OptionsAndTreeComeBackWithTheVolumeMapped) {
    SaveDocument(false);
    CISOBuilder reopened;
    EXPECT_FALSE(OpenDocument(reopened));
    EXPECT_TRUE(fUser.seen.empty());
    EXPECT_EQ(reopened.GetNaming(), CISOBuilder::kNamingJoliet);
    EXPECT_EQ(RootNames(reopened), RootNames(fBuilder));
    tISONode* a = reopened.GetRoot()->GetNodePtr(reopened.GetRoot()->FindMacName(TCFString("a.txt")));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->fileRef.vRefNum, fBuilder.GetRoot()->GetHFSRefNum());
}

TEST_F(DocumentTrackTest, AMissingVolumeIsReportedAndItsItemsDroppedWhenTheUserGoesOn) {
    SaveDocument(true);
    fUser.answers.push_back(1);
    CISOBuilder reopened;
    EXPECT_TRUE(OpenDocument(reopened));
    ASSERT_EQ(fUser.seen.size(), 1u);
    EXPECT_EQ(fUser.seen[0].alertID, CKavorISOSaver::kMissingVolumeAlert);
    ASSERT_GE(fUser.seen[0].texts.size(), 2u);
    EXPECT_EQ(fUser.seen[0].texts[1], "Open without its 2 files and 2 folders?");
    EXPECT_NE(fUser.seen[0].texts[0], "The volume  is not available.") << "the volume is named";
    EXPECT_EQ(RootNames(reopened), std::vector<std::string>{"kept"});
}

TEST_F(DocumentTrackTest, DecliningToGoOnWithoutTheVolumeCancelsTheOpening) {
    SaveDocument(true);
    fUser.answers.push_back(2);
    CISOBuilder reopened;
    bool stopped = false;
    try {
        OpenDocument(reopened, &stopped);
        ADD_FAILURE() << "the opening went on";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1);
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(reopened.GetRoot(), nullptr);
}

// Folder ids hold only while the program runs; a later run finds the items
// again through the references to their folders that the document keeps.
// A folder made anew in the old one's place stands for a later run here:
// the id the tree kept no longer names it.
TEST_F(DocumentTrackTest, ItemsAreFoundAgainThroughTheirFoldersWhenTheOldFolderIdsNoLongerHold) {
    SaveDocument(false);
    ASSERT_EQ(unlink(Path("Disc/Folder/b.txt").c_str()), 0);
    ASSERT_EQ(rmdir(Path("Disc/Folder").c_str()), 0);
    ASSERT_EQ(mkdir(Path("Disc/Folder").c_str(), 0755), 0);
    WriteFile("Disc/Folder/b.txt", "bb");
    CISOBuilder reopened;
    EXPECT_FALSE(OpenDocument(reopened));
    CArray missing(sizeof(tISOMissingItem), 4);
    ASSERT_EQ(reopened.Verify(missing, nullptr, 0, true), noErr);
    std::vector<std::string> names;
    for (long i = 1; i <= missing.GetNumItems(); ++i) {
        tISOMissingItem item{};
        missing.GetArrayItem(&item, i);
        TCFString name;
        reopened.GetName(item.dirID, item.index, name);
        names.push_back(Text(name.StringRef()));
    }
    // A file held in memory keeps no data in a document: only it is missing.
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

} // namespace
