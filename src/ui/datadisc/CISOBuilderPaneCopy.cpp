// Copy: a text listing of the disc's tree, whole or only the names that had
// to change, on the clipboard.
#include "src/ui/datadisc/CISOBuilderPane.h"

#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/UISOBuilder.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CACurs.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CControl.h"
#include "src/framework/windows/CDesktop.h"

#include <memory>

namespace {

constexpr long kBusyCursorDelay = 30;

CControl* ControlOf(CDLOGDirector& dialog, long item) { return dynamic_cast<CControl*>(dialog.FindViewByID(item)); }

} // namespace

void CISOBuilderPane::DoCopy() {
    bool changedOnly = CopyChangedNames();
    if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
    Handle text = NewHandle(0);
    FailNIL(text);
    try {
        if (changedOnly)
            UISOBuilder::ExportChangedNames(text, *GetBuilder());
        else
            UISOBuilder::ExportText(text, *GetBuilder());
        gClipboard->EmptyScrap();
        gClipboard->PutData('TEXT', text);
    } catch (...) {
        DisposeHandle(text);
        throw;
    }
    DisposeHandle(text);
}

bool CISOBuilderPane::CopyChangedNames() {
    unsigned char naming = GetBuilder()->GetNaming();
    if (naming == CISOBuilder::kNamingMac) return false;
    auto dialog = std::make_unique<CDLOGDirector>();
    {
        StStaticTextAsControls asControls;
        dialog->IDLOGDirector(kCopyListingDialog, gApplication, false);
    }
    if (naming == CISOBuilder::kNamingJoliet) {
        CControl* joliet = ControlOf(*dialog, kJolietChangedNamesItem);
        CControl* changed = ControlOf(*dialog, kChangedNamesItem);
        if (joliet && changed) changed->SetTitle(joliet->GetTitle());
    }
    if (CControl* preset = ControlOf(*dialog, sListingChoice)) preset->SetValue(1);
    long answer = dialog->DoModalDialog(kListingOKItem);
    short choice = kFullListingItem;
    if (CControl* changed = ControlOf(*dialog, kChangedNamesItem); changed && changed->GetValue() == 1)
        choice = kChangedNamesItem;
    dialog.reset();
    if (gDesktop) gDesktop->UpdateWindows();
    if (answer != kListingOKItem) LException::Throw(1);
    sListingChoice = choice;
    return choice == kChangedNamesItem;
}
