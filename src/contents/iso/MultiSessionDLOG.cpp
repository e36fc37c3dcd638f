#include "src/contents/iso/MultiSessionDLOG.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/ULog.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/controls/CRadioGroupPane.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CControl.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/views/CStaticTextControl.h"

#include <memory>

namespace msd = multisessiondlog;

namespace {

// AEInteractWithUser's wait when the application is not in front.
constexpr long kInteractionTimeout = -2;
constexpr short kApplicationFont = 1, kRegularSize = 12;

void ShowSessionName(CDLOGDirector& dialog, const unsigned char* name) {
    auto* radio = dynamic_cast<CControl*>(dialog.FindViewByID(msd::kNamedChoiceItem));
    if (!radio) return;
    TCFString session = name && name[0] ? TCFString(name) : TCFString("??");
    TCFString title = radio->GetTitle().PlugParams(session);
    LongRect frame;
    radio->GetFrame(&frame);
    long width = frame.right - frame.left - msd::kRadioBoxWidth;
    radio->SetTitle(CFDraw::TruncateString(title, CFDrawContext(kThemeSystemFont), truncEnd, width));
}

} // namespace

bool RunMultiSessionDLOG(const unsigned char* name, short& choice) {
    if (ULog::IsLogging() || !UMessenger::RequestInteraction(0, kInteractionTimeout)) return true;
    if (choice < 0 || choice > msd::kLastChoiceItem - msd::kFirstChoiceItem) LException::Throw(paramErr);

    auto dialog = std::make_unique<CDLOGDirector>();
    {
        StStaticTextAsControls asControls;
        dialog->IDLOGDirector(msd::kDialogID, gApplication, false);
    }
    if (auto* explanation = dynamic_cast<CStaticTextControl*>(dialog->FindViewByID(msd::kExplanationItem))) {
        explanation->SetFontNumber(kApplicationFont);
        explanation->SetFontSize(kRegularSize);
    }
    ShowSessionName(*dialog, name);
    auto* group = FailNILRes(dynamic_cast<CRadioGroupPane*>(dialog->FindViewByID(msd::kChoiceGroupItem)));
    group->SetStationID(msd::kFirstChoiceItem + choice);

    if (dialog->DoModalDialog(msd::kOKCommand) != msd::kOKCommand) return false;
    long station = group->GetStationID();
    if (station < msd::kFirstChoiceItem || station > msd::kLastChoiceItem) LException::Throw(paramErr);
    choice = short(station - msd::kFirstChoiceItem);
    return true;
}
