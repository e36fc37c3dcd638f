// An ISO 9660 volume content over the contents' fixture, with the
// application's loop driven by the test's steps (so that the multisession
// question can be answered) and a recorder without a drive whose disc, barcode
// and kind the test chooses.
#pragma once

#include "tests/contents/ContentsTestSupport.h"
#include "tests/support/LoopApplication.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/iso/CDataISO9660.h"
#include "src/framework/controls/CRadioGroupPane.h"
#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/framework/views/CControl.h"

#include <cstring>
#include <memory>

namespace isocontenttest {

class UsedDiscRecorder : public contentstest::SessionRecorder {
public:
    Boolean IsNewDisc() override { return fNewDisc; }
    void GetBarcode(unsigned char* barcode) override { std::memcpy(barcode, fBarcode, sizeof fBarcode); }
    void SetDriveless(bool driveless) { fDriveless = driveless; }

    bool fNewDisc = true;
    unsigned char fBarcode[13] = {};
};

class ISOContentTest : public contentstest::ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        fLoop = std::make_unique<LoopApplication>();
        fLoop->IApplication(50, 102400, 102400, 102400);
        gRecorder = &fUsedRecorder;
        fUsedRecorder.fFree = 400000;
    }
    void TearDown() override {
        fLoop.reset();
        ContentsTest::TearDown();
    }

    // A content whose tree is the folder of that name.
    std::unique_ptr<CDataISO9660> ContentOf(const std::string& folder) {
        auto content = std::make_unique<CDataISO9660>(0);
        TFSSpec spec = Spec(folder);
        EXPECT_EQ(content->UseFSSpec(&spec, nullptr), noErr) << folder;
        return content;
    }

    // The multisession dialog in front.
    static CDLOGDirector* FrontMultiSessionDialog() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        auto* dialog = front ? dynamic_cast<CDLOGDirector*>(front->GetDirector()) : nullptr;
        return dialog && dialog->FindViewByID(3) && dynamic_cast<CRadioGroupPane*>(dialog->FindViewByID(3))
                   ? dialog
                   : nullptr;
    }

    // A step that answers the multisession dialog with a radio button
    // (4, 5 or 6) and OK, noting what the dialog showed first.
    void AnswerMultiSession(long radio, long* shownRadio = nullptr, std::string* sessionText = nullptr) {
        fLoop->steps.push_back([=] {
            CDLOGDirector* dialog = FrontMultiSessionDialog();
            ASSERT_NE(dialog, nullptr) << "the multisession dialog is not in front";
            auto* group = static_cast<CRadioGroupPane*>(dialog->FindViewByID(3));
            if (shownRadio) *shownRadio = group->GetStationID();
            auto* named = dynamic_cast<CControl*>(dialog->FindViewByID(5));
            if (sessionText && named) *sessionText = Utf8(named->GetTitle());
            group->SetStationID(radio);
            dialog->EndDialog(100, false);
        });
    }

    std::unique_ptr<LoopApplication> fLoop;
    UsedDiscRecorder fUsedRecorder;
};

} // namespace isocontenttest
