/*
 * Builds single controls for a card: each function creates one, initialises it in the given
 * enclosure and under the given supervisor, sets how it resizes and returns it as a plain pointer.
 * The check box and caption functions hold the new object in a unique_ptr until it is fully set
 * up, so an exception on the way deletes it.
 */
#include "src/ui/cards/CCard.h"

#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/ui/progress/CCaption.h"

#include <memory>

namespace {

// The title before its "#" stays; the number after it becomes the control's
// click command.
void TakeCommandFromTitle(CButton* button) {
    // Stays 0 if the parser stores no number, and 0 is then set as the click command. A title
    // "Name#12" would leave "Name" and the command 12.
    long command = 0;
    button->SetTitle(UAddDITLItems::ParseCommand(button->GetTitle(), &command));
    button->SetClickCmd(command);
}

} // namespace

CButton* CCard::AddOneButton(short controlID, CView* enclosure, CBureaucrat* supervisor, SizingOption hSizing,
                             SizingOption vSizing) {
    // The title and command are not touched here; they are as AddButtonFromCntl leaves them.
    CButton* button = UAddDITLItems::AddButtonFromCntl(controlID, enclosure, supervisor);
    button->SetSizing(hSizing, vSizing);
    return button;
}

CCheckBox* CCard::AddUsableCheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor,
                                    SizingOption hSizing, SizingOption vSizing, short /*colour*/) {
    auto box = std::make_unique<CCheckBox>();
    box->ICheckBox(controlID, enclosure, supervisor);
    // This has to follow ICheckBox, which reads the control whose title is split.
    TakeCommandFromTitle(box.get());
    box->SetSizing(hSizing, vSizing);
    return box.release();
}

CCheckBox* CCard::AddOneCheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor,
                                 SizingOption hSizing, SizingOption vSizing) {
    auto box = std::make_unique<CCheckBox>();
    box->ICheckBox(controlID, enclosure, supervisor);
    box->SetSizing(hSizing, vSizing);
    return box.release();
}

CCaption* CCard::AddOneCaption(CView* enclosure, CBureaucrat* supervisor, short width, short height, short h,
                               short v, SizingOption hSizing, SizingOption vSizing, const TCFString& text,
                               UInt16 themeFont) {
    auto caption = std::make_unique<CCaption>();
    caption->ICaption(enclosure, supervisor, width, height, h, v, hSizing, vSizing);
    caption->SetPmTextColor(CCaption::kNoColor, CCaption::kNoColor);
    caption->SetThemeFontID(themeFont);
    caption->SetDescriptor(text);
    return caption.release();
}
