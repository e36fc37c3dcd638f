/*
 * Walks the field's text with the caller's membership test and stops at the first character that
 * fails, so the user sees one alert per check.
 */
#include "src/ui/UNameCharacterCheck.h"

#include "src/foundation/messages/UMessenger.h"
#include "src/framework/dialogs/CVersatileDialogText.h"

namespace {

constexpr short kNameComplaints = 700;
constexpr short kCharacterNotAllowed = 3;
constexpr short kInvalidTextAlert = 129;

} // namespace

bool CheckNameCharacters(CVersatileDialogText* field, bool (*isMember)(char)) {
    Str255 text;
    field->GetTextString(text);
    // Byte 0 of a Pascal string is its length, so an empty text passes.
    for (int i = 1; i <= text[0]; ++i) {
        if (isMember(char(text[i]))) continue;
        field->SelectAll(true);
        // A Pascal string of length 1, to name the character in the alert.
        const unsigned char character[2] = {1, text[i]};
        UMessenger::ParamText(TCFString(kNameComplaints, kCharacterNotAllowed), TCFString(character), TCFString(),
                              TCFString());
        UMessenger::PresentAlert(kInvalidTextAlert, 0);
        return false;
    }
    return true;
}
