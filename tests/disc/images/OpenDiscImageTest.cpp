// Opening a chosen image: detected images open at once; an unrecognised one
// asks the user (alert 545) before the format dialog. This file holds the
// alert alone, so reaching the dialog fails for want of its resource (-192);
// the dialog itself is tested with the bundle's resources. An audio image is
// known by its disc record and opens without a question.
#include "base/MacErrors.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/disc/images/UDiscImage.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CResFile.h"
#include "resources/Resources.h"
#include "base/MacMemory.h"
#include "support/AlertRecorder.h"
#include "support/ScratchFolderTest.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <cstring>
#include <memory>

namespace {

// Each test starts with two images in the scratch folder, one with an ISO 9660 signature and one
// of plain noise. A scripted user answers the alerts and a recorder keeps what was shown, so a
// test can compare both the outcome of an opening and the questions it raised.
class OpenDiscImageTest : public ScratchFolderTest {
protected:
    OpenDiscImageTest() : ScratchFolderTest("openimage") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        // The alert and its item list share one ID. Button order matters to the tests: item 1 is
        // Describe and item 2 is Cancel, and the rows queue those numbers as answers.
        fResources.AddAlert(UDiscImage::kNotRecognizedAlert, UDiscImage::kNotRecognizedAlert, 0x5555);
        fResources.AddItemList(UDiscImage::kNotRecognizedAlert,
                               {{4, "Describe"}, {4, "Cancel"}, {8, "The format of \"^0\" was not recognised."}});
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        // ISO 9660 keeps its first volume descriptor in sector 16, so the type byte 1 and "CD001"
        // go at byte 16 * 2048 = 32768. The other bytes stay zero, and the opening still has to
        // report isoFound.
        std::string iso(40 * 2048, '\0');
        iso.replace(16 * 2048, 6, "\001CD001");
        WriteFile("disc.iso", iso);
        WriteFile("noise.bin", std::string(40 * 2048, '\x5A'));
    }

    void TearDown() override {
        // Both globals point at members of this fixture, so they are cleared before it is
        // destroyed.
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        ScratchFolderTest::TearDown();
    }

    // The code the opening fails with, 0 when it opens.
    SInt32 Open(const char* name, bool detect) {
        tDiscImageDescription description;
        description.detectAutomatically = detect;
        try {
            std::unique_ptr<CBigFile> file(UDiscImage::OpenDiscImage(TFSSpec(Path(name).c_str()), description));
            EXPECT_TRUE(file->IsOpen());
            EXPECT_TRUE(description.isoFound);
            return 0;
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
    }

    TempResourceFile fResources;
    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
};

} // namespace

TEST_F(OpenDiscImageTest, AskFirstWhenDetectionFailsAndThenNeedTheFormatDialog) {
    // Cancel (2) ends with code 1, while Describe (1) goes on to the dialog and fails with
    // resNotFound. The last row turns detection off, so even a valid ISO goes to the dialog, with
    // no alert first.
    struct {
        const char* name;
        bool detect;
        SInt16 answer;
        SInt32 code;
        bool alerted;
    } const rows[] = {
        {"disc.iso", true, 0, 0, false},
        {"noise.bin", true, 2, 1, true},
        {"noise.bin", true, 1, resNotFound, true},
        {"disc.iso", false, 0, resNotFound, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.detect ? " detected" : " described"));
        fAlerts.shown.clear();
        if (row.answer) fUser.QueueAnswer(row.answer);
        EXPECT_EQ(Open(row.name, row.detect), row.code);
        ASSERT_EQ(fAlerts.shown.size(), row.alerted ? 1u : 0u);
        if (row.alerted) {
            EXPECT_EQ(fAlerts.shown[0].alertID, UDiscImage::kNotRecognizedAlert);
            EXPECT_EQ(fAlerts.shown[0].texts.at(0), "The format of \"noise.bin\" was not recognised.");
        }
    }
}

TEST_F(OpenDiscImageTest, AnAudioImageOpensAsOneWithoutAQuestion) {
    CResFile fork;
    fork.Specify(TFSSpec(Path("album.img").c_str()));
    fork.CreateNew('KAvr', 'Sd2f');
    fork.Open(fsRdWrPerm);
    const short saved = CurResFile();
    // AddResource writes to the current resource file, so the fork has to be current first. Once
    // added, the handle belongs to the Resource Manager and is not disposed of here.
    fork.MakeCurrent();
    Handle record = NewHandle(14);
    std::memset(*record, 0, 14);
    const unsigned char noName[1] = {0};
    AddResource(record, 'KAid', 0, noName);
    ASSERT_EQ(ResError(), noErr);
    UseResFile(saved);
    fork.DoClose(true);
    WriteFile("album.img", std::string(40 * 2352, '\x11'));

    // The audio record must decide with detection on or off. Reaching the format dialog would
    // throw, and nothing here catches it, so the test would fail.
    for (bool detect : {true, false}) {
        SCOPED_TRACE(detect);
        fAlerts.shown.clear();
        tDiscImageDescription description;
        description.detectAutomatically = detect;
        std::unique_ptr<CBigFile> file(UDiscImage::OpenDiscImage(TFSSpec(Path("album.img").c_str()), description));
        EXPECT_TRUE(file->IsOpen());
        EXPECT_EQ(description.imageKind, tDiscImageDescription::kAudioImage);
        EXPECT_TRUE(fAlerts.shown.empty());
    }
}
