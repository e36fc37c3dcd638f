/*
 * Screens each typed character, then judges the finished name as a whole, since the right
 * characters can still make a badly formed name. Both steps follow fAllowDosNames, so the flag has
 * to be set before the user types.
 */
#include "src/ui/CISOFileNameFilter.h"

#include "carbon/processes/Sound.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/builders/names/ISONames.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/dialogs/CVersatileDialogText.h"

namespace {

constexpr short kCorrectedNameAlert = 7014;
constexpr short kTakeCorrection = 1;
constexpr short kKeepEditing = 2;

} // namespace

char CISOFileNameFilter::ConvertChar(CVersatileDialogText*, char ch) {
    if (ch == ';' || ch == '.') return ch;
    // Tested before the conversion, so that an allowed DOS character stays as typed.
    if (fAllowDosNames && IsDOSChar(ch)) return ch;
    char d = ConvertToDChar(ch);
    if (d != '_' || ch == '_') return d;
    SysBeep(1);
    return 0;
}

bool CISOFileNameFilter::Validate(CVersatileDialogText* field) {
    if (!CVersatileTextFilter::Validate(field)) return false;
    Str255 text;
    field->GetTextString(text);
    // An empty field passes without an alert.
    if (text[0] == 0) return true;
    TCFString typed(text);
    if (IsISODFileName(text, fAllowDosNames)) {
        field->SetTextString(typed);
        return true;
    }
    field->SelectAll(true);
    TCFString suggestion = CreateISONameText(typed, fAllowDosNames);
    UMessenger::ParamText(TCFString(), typed, suggestion, TCFString());
    // Any answer but taking the correction leaves the typed name selected for editing.
    if (UMessenger::PresentAlert(kCorrectedNameAlert, kKeepEditing) != kTakeCorrection) return false;
    field->SetTextString(suggestion);
    field->SelectAll(true);
    return true;
}
