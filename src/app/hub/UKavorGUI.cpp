#include "src/app/hub/UKavorGUI.h"

#include "src/app/document/CRiduDORURDoc.h"

// The fill gauge is only marked: the document's next periodic pass
// recomputes it once for however many changes came before.
void UKavorGUI::UpdateGUI(long flags) {
    if (!gDoc) return;
    if (flags & kFormatsDrawer) gDoc->UpdateFormatsDrawer();
    if (flags & kContentsPane) gDoc->RefreshContentsPane(false, true);
    if (flags & kFillIndicator) gDoc->MarkFillIndicatorDirty();
    if (flags & kRecorderPane) gDoc->UpdateRecorderPane();
}
