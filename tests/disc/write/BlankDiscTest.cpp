// Erasing the disc in the emulated drive under a progress dialog: the checks
// first (a disc to erase, a rewritable one, the user's choice of kind), the
// erase on its thread, the note when it is done and the disc ejected.
#include "tests/contents/ContentsTestSupport.h"
#include "tests/support/EmulatedCDRecorder.h"

#include "src/disc/writing/CBlankDiscThread.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/progress/CProgressBar.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace contentstest;

int sBarsMade = 0;

// The panes of the progress dialog, as the application makes them; counts
// the bars, one for each progress dialog.
CView* ProgressPanes(const char* name) {
    if (std::strcmp(name, "CProgressBar") == 0) {
        ++sBarsMade;
        return new CProgressBar;
    }
    if (std::strcmp(name, "CCaption") == 0) return new CCaption;
    return nullptr;
}

class BlankDiscTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&ProgressPanes);
        sBarsMade = 0;
    }
    void TearDown() override {
        fRecorder.Stop();
        UAddDITLItems::SetPaneFactory(fFactory);
        ContentsTest::TearDown();
    }

    // A medium holding one closed data session of 300 blocks.
    CMMCDrive* StartWithWrittenDisc(MmcSimMedium medium) {
        WriteFile("medium.layout", "session 1 final 0\ntrack 1 0 300 8 0 2 4 0\n");
        return fRecorder.Start(medium, Path("medium"));
    }

    bool MediumIsBlank(MmcSimMedium medium) {
        MmcSimDisc disc;
        std::string error;
        EXPECT_TRUE(disc.Load(Path("medium"), medium, 0, &error)) << error;
        return disc.IsBlank();
    }

    // The blank type of every BLANK command the drive received.
    std::vector<int> BlankCommands() {
        std::vector<int> types;
        for (const std::vector<UInt8>& cdb : fRecorder.Sim().CommandLog())
            if (cdb[0] == 0xA1) types.push_back(cdb[1] & 0x07);
        return types;
    }

    bool Told(short list, short item) { return fAlerts.AnyTextContains(Utf8(TCFString(list, item))); }

    template <typename Call> static SInt32 FailureOf(Call call, short* result) {
        try {
            *result = call();
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
        return 0;
    }

    EmulatedCDRecorder fRecorder;
    UAddDITLItems::PaneFactory fFactory = nullptr;
};

TEST_F(BlankDiscTest, ARewritableDiscIsErasedTheWayTheUserChoosesAndEjected) {
    ASSERT_NE(StartWithWrittenDisc(MmcSimMedium::CDRW), nullptr);
    ASSERT_FALSE(MediumIsBlank(MmcSimMedium::CDRW));
    fUser.QueueAnswer(3); // quick
    short result = -99;
    EXPECT_EQ(FailureOf([] { return CBlankDiscThread::BlankDiscWithProgressDisplay(); }, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_TRUE(fAlerts.Showed(529));
    EXPECT_EQ(sBarsMade, 1) << "one progress dialog";
    EXPECT_TRUE(Told(8101, 19));
    EXPECT_EQ(BlankCommands(), (std::vector<int>{1}));
    EXPECT_TRUE(fRecorder.Sim().GetState().trayOpen) << "the erased disc is ejected";
    EXPECT_TRUE(MediumIsBlank(MmcSimMedium::CDRW));
}

TEST_F(BlankDiscTest, AKindGivenIsUsedWithoutAsking) {
    ASSERT_NE(StartWithWrittenDisc(MmcSimMedium::CDRW), nullptr);
    short result = -99;
    EXPECT_EQ(FailureOf([] { return CBlankDiscThread::BlankDiscWithProgressDisplay(1); }, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_FALSE(fAlerts.Showed(529));
    EXPECT_EQ(BlankCommands(), (std::vector<int>{1}));
    EXPECT_TRUE(MediumIsBlank(MmcSimMedium::CDRW));
}

// Every refusal is told once (a cancel by the user needs no telling) and ends
// quietly before anything is erased.
TEST_F(BlankDiscTest, WhatCannotBeErasedIsToldAndLeftAlone) {
    enum Situation { kWriteOnce, kUserCancels, kTrayOpen };
    struct Case {
        Situation situation;
        MmcSimMedium medium;
        short list, item; // 0: nothing told
    };
    for (const Case& c : {Case{kWriteOnce, MmcSimMedium::CDR, 224, 19},
                          Case{kUserCancels, MmcSimMedium::CDRW, 0, 0},
                          Case{kTrayOpen, MmcSimMedium::CDRW, 215, 2}}) {
        CMMCDrive* drive = StartWithWrittenDisc(c.medium);
        ASSERT_NE(drive, nullptr);
        if (c.situation == kTrayOpen) fRecorder.Sim().PressTrayButton();
        if (c.situation == kUserCancels) fUser.QueueAnswer(2);
        size_t before = fAlerts.Shown().size();
        short result = -99;
        EXPECT_EQ(FailureOf([] { return CBlankDiscThread::BlankDiscWithProgressDisplay(); }, &result), 1)
            << c.situation;
        std::vector<AlertRequest> shown = fAlerts.Shown();
        size_t notes = size_t(std::count_if(shown.begin() + long(before), shown.end(),
                                            [](const AlertRequest& alert) { return alert.alertID != 529; }));
        EXPECT_EQ(notes, c.list ? 1u : 0u) << c.situation;
        if (c.list) {
            EXPECT_TRUE(Told(c.list, c.item)) << c.situation;
        }
        EXPECT_TRUE(BlankCommands().empty()) << c.situation;
        EXPECT_EQ(sBarsMade, 0) << c.situation;
        EXPECT_FALSE(MediumIsBlank(c.medium)) << c.situation;
        fRecorder.Stop();
    }
}

} // namespace
