// A window of panes for dialog text fields, with the bundle's alerts answered
// by a script and recorded, and a supervisor that notes what reaches it.
#pragma once

#include "tests/framework/PaneFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/framework/core/CTask.h"
#include "src/framework/dialogs/CDialogText.h"

#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace dialogtext {

// Notes the keys that reach it and the changes its panes tell.
class Listener : public CBureaucrat {
public:
    explicit Listener(CBureaucrat* supervisor) : CBureaucrat(supervisor) {}
    void DoKeyDown(char theChar, Byte, EventRecord*) override { keys.push_back(theChar); }
    void ProviderChanged(CCollaborator*, ChangeReason reason, void* info) override {
        if (reason == CDialogText::kTypedInto) typedIds.push_back(*static_cast<short*>(info));
    }
    // Kept as the application keeps the last task.
    void Notify(CTask* task) override {
        if (task != lastTask.get()) lastTask.reset(task);
    }
    std::unique_ptr<CTask> lastTask;
    std::vector<char> keys;
    std::vector<short> typedIds;
};

class DialogTextFixture : public panes::PanesTest {
protected:
    void SetUp() override {
        PanesTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fWindow = Window(300, 200);
        fListener = std::make_unique<Listener>(fWindow);
    }
    void TearDown() override {
        fWindow = nullptr;
        fListener->lastTask.reset();
        PanesTest::TearDown();
        fListener.reset();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
    }

    // The complaint of the last alert, "" when none was shown since the last call.
    std::string Complaint() {
        if (fAlerts.shown.empty()) return "";
        const AlertRequest& alert = fAlerts.shown.back();
        std::string text = alert.alertID == 129 && !alert.texts.empty() ? alert.texts[0] : "(other alert)";
        fAlerts.shown.clear();
        return text;
    }
    static std::string Text(CDialogText* field) {
        return std::string(*field->GetTextHandle(), size_t(field->GetLength()));
    }

    short fResources = -1;
    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    CWindow* fWindow = nullptr;
    std::unique_ptr<Listener> fListener;
};

} // namespace dialogtext
