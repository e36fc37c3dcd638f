// Name fields in tests: the bundle's resources open for the alerts that
// explain a refused name, a scripted user whose alerts are noted, and the
// beeps counted from the start of each case.
#pragma once

#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"

#include "carbon/HeadlessPresenter.h"
#include "resources/Resources.h"
#include "src/foundation/messages/UMessenger.h"
#include "tests/support/TestPaths.h"

class NameFieldTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fBeeps = HeadlessPresenter::BeepCount();
    }
    void TearDown() override {
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    UInt32 Beeps() const { return HeadlessPresenter::BeepCount() - fBeeps; }
    void ClearBeeps() { fBeeps = HeadlessPresenter::BeepCount(); }

    // The alert's static texts, one after another.
    static std::string AlertText(const AlertRequest& alert) {
        std::string all;
        for (const std::string& text : alert.texts) all += text + "\n";
        return all;
    }

    short fResources = -1;
    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    UInt32 fBeeps = 0;
};
