// A test of code that runs in the application's own loop: the bundle's
// resources open, a scripted user answers alerts and dialogs while a recorder
// notes every alert shown, and a LoopApplication runs the test's steps.
#pragma once

#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/LoopApplication.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"

#include <memory>
#include "tests/support/TestPaths.h"

class LoopApplicationTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
    }
    void TearDown() override {
        fApplication.reset();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    std::unique_ptr<LoopApplication> fApplication;
    short fResources = -1;
};
