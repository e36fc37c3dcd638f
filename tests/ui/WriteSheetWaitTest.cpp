// The wait for a usable disc before a write: what ends it, what is ejected,
// the status line through a drive's short errors, the eject and close-tray
// buttons, the network service's kind that touches nothing, and a headless
// run with nobody to answer.
#include "tests/ui/WriteSheetFixture.h"

#include "carbon/windows/WindowServerNotifications.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/ui/writesheets/WaitForRecorderDirector.h"

namespace {

using namespace writesheets;
using Kind = WaitForRecorderDirector::Kind;

// Takes the expected text from the same string list the sheet uses, so a changed wording in the
// resources does not break these tests. The resource file opened in SetUp must still be open.
std::string Item(short item) {
    return Utf8(TCFString(WaitForRecorderDirector::kStatusStrings, item));
}

// Runs the whole sheet and folds both ways out into one number: the value returned, 0 when a
// usable disc ended the wait, or the code of the exception, kSilentErr after a cancel.
long RunWait(bool needsBlank, Kind kind) {
    try {
        return WaitForRecorderDirector::RunWaitForRecorderDialog(needsBlank, kind,
                                                                 TCFString("Insert a blank CD-R."));
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
}

class WriteSheetWait : public WriteSheetTest {
protected:
    // A sheet made but not run, for single checks.
    std::unique_ptr<WaitForRecorderDirector> Sheet(bool tape, bool needsBlank, Kind kind) {
        // The sheet is set up but no loop runs it, so nothing happens until the test calls
        // UpdateStatus, SpendTime or ProcessHICommand. The caller owns the sheet and must let it
        // go before making the next one, because SheetView takes the first window that has the
        // signature.
        auto sheet = std::make_unique<WaitForRecorderDirector>();
        sheet->IWaitForRecorderDirector(
            tape, needsBlank, kind, TCFString("Kavor"), TCFString("WaitForRecorder"),
            TCFString("The disc \"Photos\" is ready to be written."), TCFString("Test Writer"));
        return sheet;
    }
};

TEST_F(WriteSheetWait, ABlankDiscEndsTheSheetAtTheFirstCheck) {
    ParentWindow();
    TimedRecorder* recorder = UseRecorder({{0, kUnitReady, true, true}});
    UInt32 start = TickCount();
    EXPECT_EQ(RunWait(true, WaitForRecorderDirector::kOrdinary), 0);
    // Two check intervals of virtual time are the limit: a good disc must be noticed by the
    // regular check, without any user step.
    EXPECT_LE(TickCount() - start, 2 * WaitForRecorderDirector::kCheckTicks);
    EXPECT_EQ(recorder->ejects, 0);
}

TEST_F(WriteSheetWait, AWrittenDiscIsEjectedAndTheClosedTrayWithABlankOneEndsTheWait) {
    ParentWindow();
    // The disc is writable but not blank, and the wait needs a blank one, so the sheet itself
    // ejects it. TimedRecorder then reports no medium until its tray is closed.
    TimedRecorder* recorder = UseRecorder({{0, kUnitReady, true, false}});
    bool closeTrayShown = false, ejectHidden = false;
    fApplication->steps.push_back([&] {
        // Returning false keeps this step first in the queue, to be tried again on a later pass.
        // It waits for the open tray and for tick 200, which gives the sheet time to exchange its
        // two buttons before they are looked at.
        if (!recorder->trayOpen || TickCount() < 200) return false;
        closeTrayShown = SheetView('TCls').IsVisible();
        ejectHidden = !SheetView('Ejec').IsVisible();
        // The click becomes the close-tray command, which SheetLoop passes to the recorder.
        // Closing loads the recorder's next medium, writable and blank by default, and that disc
        // ends the wait.
        SheetView('TCls').SimulateClick(0);
        return true;
    });
    EXPECT_EQ(RunWait(true, WaitForRecorderDirector::kOrdinary), 0);
    EXPECT_EQ(recorder->ejects, 1);
    EXPECT_EQ(recorder->closes, 1);
    EXPECT_TRUE(closeTrayShown) << "the open tray offers to close it";
    EXPECT_TRUE(ejectHidden);
}

// The drive stays ready while its written disc is swapped for a blank one,
// as a recorder of another machine reports it: the new disc ends the wait.
TEST_F(WriteSheetWait, ADiscSwappedWithoutTheTrayOpeningEndsTheWait) {
    ParentWindow();
    // The status is kUnitReady in both phases; just the medium changes, at tick 300. A wait that
    // looked at the disc again only after a change of status would miss it.
    TimedRecorder* recorder = UseRecorder({{0, kUnitReady, false, false}, {300, kUnitReady, true, true}});
    EXPECT_EQ(RunWait(false, WaitForRecorderDirector::kNetwork), 0);
    EXPECT_GE(TickCount(), 300u);
    EXPECT_EQ(recorder->ejects, 0);
}

TEST_F(WriteSheetWait, CancelEndsTheWaitSilently) {
    ParentWindow();
    UseRecorder({{0, kUnitNoMedium}});
    // The cancel button ends the run with an exception, which RunWait turns into kSilentErr, the
    // code that shows no alert.
    fApplication->steps.push_back([] {
        SheetView('not!').SimulateClick(0);
        return true;
    });
    EXPECT_EQ(RunWait(true, WaitForRecorderDirector::kOrdinary), kSilentErr);
}

TEST_F(WriteSheetWait, StatusLinesByStatusTapeAndBlank) {
    UseRecorder({{0, kUnitNoMedium}});
    struct Case {
        bool tape;
        bool needsBlank;
        short status;
        short item;
    } cases[] = {
        {false, false, kUnitNoMedium, WaitForRecorderDirector::kNoMediumItem},
        {false, true, kUnitNoMedium, WaitForRecorderDirector::kNoBlankMediumItem},
        {true, true, kUnitNoMedium, WaitForRecorderDirector::kTapeNoMediumItem},
        {false, true, kUnitBusy, WaitForRecorderDirector::kBusyItem},
        {true, false, kUnitBusy, WaitForRecorderDirector::kTapeBusyItem},
    };
    for (const Case& c : cases) {
        auto sheet = Sheet(c.tape, c.needsBlank, WaitForRecorderDirector::kOrdinary);
        // False means that the wait goes on, as neither a missing medium nor a busy drive is a
        // usable disc.
        EXPECT_FALSE(sheet->UpdateStatus(c.status));
        EXPECT_EQ(StaticText('Wtxt'), Item(c.item)) << "status " << c.status << " tape " << c.tape;
    }
}

// The error text, and the eject, only once the drive has reported its error
// for the whole grace period.
TEST_F(WriteSheetWait, ABusyDriveShowsTheBusyTextUntilItsErrorLasts120Ticks) {
    TimedRecorder* recorder = UseRecorder({{0, kUnitError}});
    auto sheet = Sheet(false, true, WaitForRecorderDirector::kOrdinary);
    // The first error report starts the grace period, so the text still says busy and nothing is
    // ejected yet.
    sheet->UpdateStatus(kUnitError);
    EXPECT_EQ(StaticText('Wtxt'), Item(WaitForRecorderDirector::kBusyItem));
    Wait(100);
    sheet->UpdateStatus(kUnitError);
    EXPECT_EQ(StaticText('Wtxt'), Item(WaitForRecorderDirector::kBusyItem));
    EXPECT_EQ(recorder->ejects, 0);
    // Now 100 + 21 = 121 ticks have passed since the first report, just over the 120 allowed. The
    // next report changes the text and ejects, exactly once.
    Wait(21);
    sheet->UpdateStatus(kUnitError);
    EXPECT_EQ(StaticText('Wtxt'), Item(WaitForRecorderDirector::kNoBlankMediumItem));
    EXPECT_EQ(recorder->ejects, 1);
}

TEST_F(WriteSheetWait, TheNetworkKindEjectsNothingAndHidesItsButtons) {
    TimedRecorder* recorder = UseRecorder({{0, kUnitReady, true, false}});
    auto sheet = Sheet(false, true, WaitForRecorderDirector::kNetwork);
    EXPECT_FALSE(SheetView('Ejec').IsVisible());
    EXPECT_FALSE(SheetView('TCls').IsVisible());
    // Both buttons are hidden and cannot be clicked, so their commands are sent straight to the
    // handler. It must ignore them too, and not rely on the buttons being out of sight.
    for (OSType button : {OSType('Ejec'), OSType('TCls')}) {
        HICommand command{};
        command.commandID = button;
        sheet->ProcessHICommand(command, nullptr, nullptr);
    }
    // The first report starts the grace period and the second comes one tick after its end, the
    // point at which an ordinary wait ejects.
    sheet->UpdateStatus(kUnitError);
    Wait(WaitForRecorderDirector::kErrorGraceTicks + 1);
    sheet->UpdateStatus(kUnitError);
    EXPECT_EQ(recorder->ejects, 0);
    EXPECT_EQ(recorder->closes, 0);
    EXPECT_TRUE(fApplication->commands.empty());
}

// The keyboard's eject key opens a loaded drive and closes an open tray,
// except in the network service's wait.
TEST_F(WriteSheetWait, TheEjectKeyEjectsOrClosesTheTrayButNotInTheNetworkKind) {
    struct Case {
        short status;
        Kind kind;
        std::vector<long> commands;
    } cases[] = {
        {kUnitBusy, WaitForRecorderDirector::kOrdinary, {kEjectCommand}},
        {kUnitNoMedium, WaitForRecorderDirector::kOrdinary, {kCloseTrayCommand}},
        {kUnitBusy, WaitForRecorderDirector::kNetwork, {}},
    };
    for (const Case& c : cases) {
        // The drive's status decides what the key does: busy leads to eject, no medium to closing
        // the tray. The network kind must send neither command.
        UseRecorder({{0, c.status}});
        auto sheet = Sheet(false, true, c.kind);
        fApplication->commands.clear();
        CGSPostSystemDefinedEvent(kCGSEjectKeySubtype);
        // SpendTime is called directly here, without the loop. The clock has to move on by a full
        // check interval first, so that the periodic check is due.
        Wait(WaitForRecorderDirector::kCheckTicks);
        sheet->SpendTime(EventRecord{});
        EXPECT_EQ(fApplication->commands, c.commands) << "status " << c.status << " kind " << c.kind;
    }
}

TEST_F(WriteSheetWait, TheNetworkServiceMayEndOnlyTheWaitsOfItsKinds) {
    // Static, so that the lambda can reach it without a capture. It notes the argument of each
    // question in the order asked.
    static std::vector<bool> asked;
    WaitForRecorderDirector::SetNetworkEndsWait([](bool networkKind) {
        asked.push_back(networkKind);
        return true;
    });
    for (Kind kind : {WaitForRecorderDirector::kNetwork, WaitForRecorderDirector::kOrdinaryNetworkEnds}) {
        UseRecorder({{0, kUnitNoMedium}});
        auto sheet = Sheet(false, true, kind);
        Wait(WaitForRecorderDirector::kCheckTicks);
        sheet->SpendTime(EventRecord{});
        // The service ends the wait through the cancel command, while IsDone stays false. That
        // difference tells a caller that no usable disc was found.
        EXPECT_EQ(sheet->GetEndCommand(), kCancelCommand) << "kind " << kind;
        EXPECT_FALSE(sheet->IsDone()) << "ended by the service, not by a usable disc";
    }
    UseRecorder({{0, kUnitNoMedium}});
    auto ordinary = Sheet(false, true, WaitForRecorderDirector::kOrdinary);
    Wait(WaitForRecorderDirector::kCheckTicks);
    ordinary->SpendTime(EventRecord{});
    // The hook is still installed and would answer true, but an ordinary wait does not ask it. The
    // list at the end therefore holds just the two earlier questions: true for kNetwork, false for
    // kOrdinaryNetworkEnds.
    EXPECT_EQ(ordinary->GetEndCommand(), 0);
    // The hook is shared by every wait in the process, so it must be taken out before another test
    // runs one.
    WaitForRecorderDirector::SetNetworkEndsWait(nullptr);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

TEST_F(WriteSheetWait, WithInteractionRefusedItWaitsForAUsableDiscAndSaysSoOnStderr) {
    SetInteractionPolicy(nullptr);
    ParentWindow();
    // Without a policy nobody can answer, yet the wait must not give up: the drive is empty until
    // tick 600, and then a blank disc arrives and ends it with 0.
    UseRecorder({{0, kUnitNoMedium}, {600, kUnitReady, true, true}});
    ::testing::internal::CaptureStderr();
    long result = RunWait(true, WaitForRecorderDirector::kOrdinary);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_GE(TickCount(), 600u);
    // Searches for the line inside the captured text, so other output on stderr does no harm.
    EXPECT_NE(
        said.find("wait for recorder Test Writer: " + Item(WaitForRecorderDirector::kNoBlankMediumItem)),
        std::string::npos)
        << said;
}

TEST_F(WriteSheetWait, TheSheetLooksAsItsGolden) {
    UseRecorder({{0, kUnitNoMedium}});
    auto sheet = Sheet(false, true, WaitForRecorderDirector::kOrdinary);
    ExpectGolden(sheet->GetNibDialog()->GetMacWindow(), "wait-sheet.png");
}

} // namespace
