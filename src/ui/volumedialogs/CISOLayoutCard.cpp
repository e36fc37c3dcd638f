/*
 * Builds the layout list with its two move buttons and carries the order between builder and list,
 * taking a layout in Show and storing it in Hide.
 */
#include "src/ui/volumedialogs/CISOLayoutCard.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/views/CScrollPane.h"
#include "src/ui/volumedialogs/CISOFileList.h"
#include "src/ui/volumedialogs/CardControls.h"
#include "src/ui/volumedialogs/CardScrollPane.h"

CISOLayoutCard::CISOLayoutCard(CView* panel, CISOBuilder* builder, CBureaucrat* supervisor)
    : CCard(panel), fBuilder(builder) {
    CScrollPane* scroller = MakeCardScrollPane(panel, supervisor);
    fList = new CISOFileList;
    fList->IISOFileList(scroller, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    InstallCardList(scroller, fList);
    fToStart = AddOneButton(kToStartButton, panel, supervisor, sizFIXEDLEFT, sizFIXEDBOTTOM);
    fToEnd = AddOneButton(kToEndButton, panel, supervisor, sizFIXEDLEFT, sizFIXEDBOTTOM);
    for (CButton* button : {fToStart, fToEnd}) {
        UseSmallSystemFont(button);
        UseCardBackground(button, panel);
        // Nothing is selected yet; CISODLOG::AdjustButtons turns the buttons on with a selection.
        button->Deactivate();
    }
}

void CISOLayoutCard::Show() {
    fList->BecomeGopher(true);
    // With an unchanged write count the same layout stays in the list. Reordering raises the
    // count, so returning after a move makes a new layout from the stored order.
    if (fLayout && fBuilder->GetWriteCount() == fLayoutWriteCount) return;
    StSpinCursor busy;
    fLayout = fBuilder->CreateLayout();
    fList->SetLayout(fLayout);
    fLayoutWriteCount = fBuilder->GetWriteCount();
}

void CISOLayoutCard::Hide() {
    if (!fLayout) return;
    StSpinCursor busy;
    fLayout->StoreLayout();
}
