/*
 * Runs an editable text field in a dialog, from its setup through typing to the check of its
 * entry. Giving up the focus calls Validate, and a refusal selects the text, shows an alert and
 * keeps the focus here. Keys that belong to the dialog pass to the supervisor; the rest go to the
 * edit text. Disabled and uneditable fields are both made static by SetStatic, and the border
 * tells them apart: a disabled field keeps it, an uneditable one loses it.
 */
#include "src/framework/dialogs/CDialogText.h"
#include "src/framework/dialogs/CDialog.h"

#include "base/Endian.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/text/CTextEditTask.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr short kComplaints = 133;
constexpr short kInvalidTextAlert = 129;
constexpr short kEditMenu = 3;
constexpr Byte kEscapeKey = 0x35;
constexpr size_t kRequiredOffset = 46, kValidateOffset = 48, kMaxLengthOffset = 50;

// The keys a dialog takes for itself.
bool IsDialogKey(char theChar, Byte keyCode) {
    // Escape and the keypad's Clear both produce character 27, so only the key code separates
    // them; Clear stays with the edit text.
    return theChar == 3 || theChar == 9 || theChar == 13 || (theChar == 27 && keyCode == kEscapeKey);
}

} // namespace

CDialogText::CDialogText() { fStylable = false; }

CDialogText::~CDialogText() { fFlags &= Byte(~kValidateOnLeaving); }

void CDialogText::IDialogText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                              short vPlace, SizingOption hSizing, SizingOption vSizing, short lineWidth) {
    IEditText(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing, lineWidth);
    fMaxLength = kNoLimit;
    fStylable = false;
    fFlags = kValidateOnLeaving;
    IDialogTextX();
}

void CDialogText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CEditText::IViewTemp(enclosure, supervisor, data);
    auto bytes = reinterpret_cast<const UInt8*>(data);
    // Cleared first, because SetRequired and the line after it change only their own bits.
    fFlags = 0;
    SetRequired(ReadBE16(bytes + kRequiredOffset) != 0);
    if (ReadBE16(bytes + kValidateOffset) != 0) fFlags |= kValidateOnLeaving;
    // The step through SInt32 keeps the sign where long is wider than 32 bits: FF FF FF FF reads
    // as -1, not 4294967295.
    fMaxLength = long(SInt32(ReadBE32(bytes + kMaxLengthOffset)));
    IDialogTextX();
}

void CDialogText::IDialogTextX() {
    MakeBorder();
    SetWholeLines(false);
}

void CDialogText::SetRequired(bool required) {
    if (required)
        fFlags |= kRequired;
    else
        fFlags &= Byte(~kRequired);
}

void CDialogText::SetConstraints(bool required, long maximumLength) {
    SetRequired(required);
    fMaxLength = maximumLength;
}

// --- Border and look

void CDialogText::MakeBorder() {
    CPaneBorderAppearance* border;
    if (fInlineEdit) {
        border = new CPaneBorderAppearance(nullptr, false);
        Rect margin{-1, -1, 1, 1};
        border->SetMargin(&margin);
    } else {
        border = new CPaneBorderAppearance(this, true);
    }
    SetBorder(border);
}

void CDialogText::SetIsInlineEdit(bool inlineEdit) {
    if (inlineEdit == fInlineEdit) return;
    // MakeBorder picks the border by this flag, so the flag must change before the border is
    // rebuilt.
    fInlineEdit = inlineEdit;
    if (inlineEdit) SetHorizontalScroll(false);
    if (fBorder) SetBorder(nullptr);
    MakeBorder();
}

short CDialogText::GetHelpBalloonState() { return GetWantsClicks() ? 0 : 1; }

void CDialogText::Draw(Rect* area) {
    // The border test lets an uneditable field, which has no border, still show its text.
    if (!GetWantsClicks() && fBorder) return;
    CEditText::Draw(area);
}

// --- Text

void CDialogText::GetTextString(Str255 text) {
    text[0] = 0;
    if (!fMacTE) return;
    // A Pascal string keeps its length in one byte, so a text of 300 characters yields its first
    // 255.
    long length = std::min(GetLength(), 255L);
    text[0] = UInt8(length);
    if (length > 0) std::memcpy(text + 1, *GetTextHandle(), size_t(length));
}

TCFString CDialogText::GetTextString() {
    Str255 text;
    GetTextString(text);
    return TCFString(text);
}

// --- Validation

bool CDialogText::Validate() {
    long length = GetLength();
    if (IsRequired() && length == 0) {
        ReportInvalidText(kRequiredMessage);
        return false;
    }
    // The limit itself is allowed: with a maximum of 10, ten characters pass and eleven are
    // refused.
    if (length <= fMaxLength) return true;
    UMessenger::ParamText(TCFString(), TCFString::Int(fMaxLength), TCFString(), TCFString());
    ReportInvalidText(kTooLongMessage);
    return false;
}

// Selects the whole entry before the alert, so that the next typing replaces it. Subclasses report
// through here too; CDoubleText passes items 3 and 4.
void CDialogText::ReportInvalidText(short item) {
    SelectAll(true);
    UMessenger::ParamText(TCFString(kComplaints, item), TCFString(), TCFString(), TCFString());
    UMessenger::PresentAlert(kInvalidTextAlert, 0);
}

// --- Focus and keys

bool CDialogText::BecomeGopher(bool becoming) {
    CWindow* window = GetWindow();
    bool shown = window && IsWindowVisible(window->GetMacWindow());
    // Validate comes last because it may show an alert: it runs only if the field is losing the
    // focus in a visible window, is active and has the flag set. Being virtual, it includes a
    // subclass's number and range checks. Returning before the inherited call leaves the focus
    // where it is.
    if (!becoming && shown && (fFlags & kValidateOnLeaving) && PeekActive() && !Validate()) return false;
    if (!CEditText::BecomeGopher(becoming)) return false;
    PokeActive(true);
    // A modal run turns the menu bar off in DisableTheMenus, so the field holding the focus brings
    // this one menu back and turns it off again on leaving.
    if (shown && window->IsModal() && !window->IsSheet() && gBartender) {
        if (becoming)
            gBartender->EnableMenu(kEditMenu);
        else
            gBartender->DisableMenu(kEditMenu);
    }
    return true;
}

void CDialogText::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    if (IsDialogKey(theChar, keyCode)) {
        if (fSupervisor) fSupervisor->DoKeyDown(theChar, keyCode, event);
        // A dialog key ends here even without a supervisor; it is never typed into the text.
        return;
    }
    CEditText::DoKeyDown(theChar, keyCode, event);
    CTextEditTask* typing = GetTypingTask();
    if (typing && typing->CanStillType()) {
        // Listeners get the address of this local, so they must read the id during the broadcast.
        short id = short(GetID());
        BroadcastChange(kTypedInto, &id);
    }
}

// --- Static, enabled, editable

void CDialogText::SetStatic(bool isStatic) {
    if (isStatic) {
        // Whether the field takes clicks serves as the record of being static, so a repeated call
        // changes nothing and leaves the focus alone.
        if (!GetWantsClicks()) return;
        SetWantsClicks(false);
        SetCanBeGopher(false);
        // The focus moves on to the dialog's next field, as Tab would take
        // it; only a dialog without another leaves it with the supervisor.
        if (gGopher == this)
            if (auto* dialog = dynamic_cast<CDialog*>(GetWindow())) dialog->DoTab(true);
        if (gGopher == this && fSupervisor) fSupervisor->BecomeGopher(true);
    } else {
        if (GetWantsClicks()) return;
        Specify(fEditable, true, fStylable);
    }
    RefreshBorder();
}

void CDialogText::DoSetEnabled(bool enabled) {
    if (enabled == GetEnabled()) return;
    SetStatic(!enabled);
    // The call must name the base class: this class's SetEnabled would come back here with the
    // state still unchanged and recurse without end.
    CEditText::SetEnabled(enabled);
}

void CDialogText::DoSetEditable(bool editable) {
    SetStatic(!editable);
    if (editable) {
        if (!fBorder) MakeBorder();
        RefreshBorder();
    } else if (fBorder) {
        SetBorder(nullptr);
    }
}

void CDialogText::SetEnabled(bool enabled) {
    // A missing border marks an uneditable field. It is made editable first, so disabling it
    // afterwards gives a bordered field with its text hidden.
    if (!fBorder) DoSetEditable(true);
    DoSetEnabled(enabled);
}

void CDialogText::SetEditable(bool editable) {
    // The reverse of SetEnabled: a disabled field is enabled first, so SetEditable(false) leaves
    // it enabled, without a border and with its text drawn.
    if (!GetEnabled()) DoSetEnabled(true);
    DoSetEditable(editable);
}
