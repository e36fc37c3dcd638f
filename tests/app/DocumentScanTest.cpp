#include "src/app/CRiduDORURApp.h"
#include "tests/support/DocumentFixture.h"

#include <vector>

namespace {

// A document that notes each change of its recorder line and each recorder
// change the application tells it of.
class ScanWatchingDocument : public CRiduDORURDoc {
public:
    void UpdateRecorderPane() override {
        CRiduDORURDoc::UpdateRecorderPane();
        fLines.push_back({TickCount(), RecorderPaneScanning(), GetKavor6Control('6ReP').GetStaticText()});
    }
    void DoRecorderChanged() override {
        ++fChanges;
        CRiduDORURDoc::DoRecorderChanged();
    }
    // The scans so far, by the lines that showed the scanning text.
    int Scans() const {
        int scans = 0;
        for (const Line& line : fLines) scans += line.scanning;
        return scans;
    }
    struct Line {
        UInt32 tick;
        bool scanning;
        TCFString text;
    };
    std::vector<Line> fLines;
    int fChanges = 0;
};

TEST_F(DocumentTest, AScanShowsItsTextForTwentyTicksAndTellsOnlyOfANewRecorder) {
    DeviceRef device = AddEmulatedRecorder();
    ASSERT_NE(device, 0u);
    auto& document = StartWithDocumentOf<ScanWatchingDocument>({CRiduDORURApp::kShiftKey});
    ASSERT_EQ(gRecorder, nullptr);
    EXPECT_EQ(document.GetKavor6Control('6ReP').GetStaticText(), TCFString(8101, 14));

    // The first scan finds the recorder, the second the same one.
    for (int expectedChanges : {1, 1}) {
        document.fLines.clear();
        document.DoScan();
        ASSERT_GE(document.fLines.size(), 2u);
        EXPECT_TRUE(document.fLines[0].scanning);
        EXPECT_EQ(document.fLines[0].text, TCFString(204, 1));
        EXPECT_FALSE(document.fLines[1].scanning);
        EXPECT_GE(document.fLines[1].tick - document.fLines[0].tick, CRiduDORURDoc::kMinimumScanTicks);
        EXPECT_EQ(document.fChanges, expectedChanges);
    }
    ASSERT_NE(gRecorder, nullptr);
    EXPECT_EQ(gRecorder->GetDeviceRef(), device);
    EXPECT_NE(document.GetKavor6Control('6ReP').GetStaticText(), TCFString(8101, 14));
}

TEST_F(DocumentTest, AClickOnTheRecorderLineScans) {
    auto& document = StartWithDocumentOf<ScanWatchingDocument>({CRiduDORURApp::kShiftKey});
    document.ListenToMessage(CRiduDORURDoc::kRecorderPaneMessage, nullptr);
    EXPECT_EQ(document.Scans(), 1);
    document.ListenToMessage('othr', nullptr);
    EXPECT_EQ(document.Scans(), 1);
}

struct FirstIdleCase {
    bool shiftAtStart;
    int scans;
};

class DocumentFirstIdle : public DocumentTest, public ::testing::WithParamInterface<FirstIdleCase> {};

// Only the first null event scans, and not when Shift kept the search back
// at start; other events never do.
TEST_P(DocumentFirstIdle, OnlyTheFirstNullEventScans) {
    std::initializer_list<UInt16> none{}, shift{CRiduDORURApp::kShiftKey};
    auto& document = StartWithDocumentOf<ScanWatchingDocument>(GetParam().shiftAtStart ? shift : none);
    EventRecord key{};
    key.what = keyDown;
    document.SpendTime(key);
    EXPECT_EQ(document.Scans(), 0);
    for (int pass = 0; pass < 3; ++pass) NullEvent();
    EXPECT_EQ(document.Scans(), GetParam().scans);
}

INSTANTIATE_TEST_SUITE_P(Keys, DocumentFirstIdle,
                         ::testing::Values(FirstIdleCase{false, 1}, FirstIdleCase{true, 0}));

} // namespace
