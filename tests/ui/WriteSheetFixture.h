// The sheets around a write, run in the application's own loop over the
// bundle's resources and window descriptions, on the virtual clock: a
// recorder whose drive follows a timeline, a scripted user whose steps wait
// for their moment, and the eject and close-tray commands the application
// would carry out.
#pragma once

#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/LoopApplication.h"
#include "tests/support/Utf8.h"

#include "base/Clock.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/hiview/HIView.h"
#include "carbon/icons/IconServicesTesting.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/windows/MacWindows.h"
#include "resources/Resources.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/recording/CRecorder.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"
#include "tests/support/ParentWindow.h"

namespace writesheets {

constexpr long kEjectCommand = 25036;
constexpr long kCloseTrayCommand = 25071;

// A drive that holds each phase from its tick on. Eject opens the tray (no
// medium) until the tray is closed, which loads the next medium.
class TimedRecorder : public CRecorder {
public:
    struct Phase {
        UInt32 from;
        short status;
        bool writable = false;
        bool blank = false;
    };
    struct Medium {
        bool writable;
        bool blank;
    };

    TCFString GetName() override { return TCFString("Test Writer"); }
    short TestUnitReady() override {
        if (trayOpen) return kUnitNoMedium;
        if (loaded) return kUnitReady;
        return Now().status;
    }
    tMediaInfo GetMediaInfo() override {
        tMediaInfo info;
        info.unitStatus = TestUnitReady();
        if (info.unitStatus != kUnitReady) return info;
        info.writable = loaded ? next.writable : Now().writable;
        info.blank = loaded ? next.blank : Now().blank;
        return info;
    }
    short Eject() override {
        ++ejects;
        trayOpen = true;
        loaded = false;
        return 0;
    }
    short CloseTray() override {
        ++closes;
        trayOpen = false;
        loaded = true;
        return 0;
    }

    std::vector<Phase> phases;
    Medium next{true, true};
    bool trayOpen = false;
    bool loaded = false;
    int ejects = 0;
    int closes = 0;

private:
    Phase Now() const {
        Phase now{0, kUnitNoMedium};
        for (const Phase& phase : phases)
            if (TickCount() >= phase.from) now = phase;
        return now;
    }
};

// Runs the real loop on every pass (so periodicals and idlers get their
// time); a step runs when the queue is empty and stays first until it says
// it is done. Past the pass limit the front dialog is cancelled, so that a
// test gone wrong still ends.
class SheetLoop : public CApplication {
public:
    static constexpr int kPassLimit = 20000;

    void CreateDocument() override {}
    void Process1Event() override {
        ++passes;
        EventRecord e;
        if (!EventAvail(everyEvent, &e) && !steps.empty() && steps.front()()) steps.pop_front();
        if (passes > kPassLimit) LoopApplication::CancelFrontDialog();
        CApplication::Process1Event();
    }
    void DoCommand(long command) override {
        commands.push_back(command);
        if (command == kEjectCommand && gRecorder)
            gRecorder->Eject();
        else if (command == kCloseTrayCommand && gRecorder)
            gRecorder->CloseTray();
        else
            CApplication::DoCommand(command);
    }

    std::deque<std::function<bool()>> steps;
    std::vector<long> commands;
    int passes = 0;
};

class BeepCounter : public AlertRecorder {
public:
    void Beeped() override { ++beeps; }
    int beeps = 0;
};

// The view of that signature in whichever window has it.
inline CHIView SheetView(OSType signature) {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        HIViewRef view = nullptr;
        if (HIViewFindByID(HIViewGetRoot(w), HIViewID{signature, 0}, &view) == noErr) return CHIView(view);
    }
    return CHIView();
}

inline std::string StaticText(OSType signature) {
    CHIView view = SheetView(signature);
    return view.IsNull() ? std::string() : Utf8(view.GetStaticText());
}

class WriteSheetTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        IconServicesTestingSetDataFolders({});
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources),
                  noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        SetApplicationInFront(true);
        fApplication = std::make_unique<SheetLoop>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        fSimulation = CRecorder::SetSimulationMode(0);
    }
    void TearDown() override {
        CRecorder::SetSimulationMode(fSimulation);
        gRecorder = nullptr;
        fApplication.reset();
        SetApplicationInFront(true);
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    // A shown document window for the sheets to hang on.
    CWindow* ParentWindow() { return testwindows::ShownParentWindow(fApplication.get(), 500); }

    TimedRecorder* UseRecorder(std::vector<TimedRecorder::Phase> phases) {
        fRecorder = std::make_unique<TimedRecorder>();
        fRecorder->phases = std::move(phases);
        gRecorder = fRecorder.get();
        return fRecorder.get();
    }

    void Wait(UInt32 ticks) { fClock.Advance(std::int64_t(ticks) * 1000000000 / 60 + 1); }

    // The window as drawn now, against its golden.
    void ExpectGolden(WindowRef window, const char* name) {
        HIViewRender(HIViewGetRoot(window));
        std::string picture = std::string(::testing::TempDir()) + name;
        ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window, picture.c_str()), noErr);
        golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/ui/golden", name);
    }

    short fResources = -1;
    ScriptedPolicy fUser;
    BeepCounter fAlerts;
    std::unique_ptr<SheetLoop> fApplication;
    std::unique_ptr<TimedRecorder> fRecorder;
    Boolean fSimulation = false;
};

} // namespace writesheets
