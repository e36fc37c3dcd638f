/*
 * Holds a name to the ISO d-characters at two moments: ConvertChar maps or refuses each key as it
 * is typed, and Validate checks the whole text again when the edit is to end.
 */
#include "src/hiview/inline/CISODCharsFilterX.h"

#include "carbon/processes/Sound.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/hiview/inline/CInlineEditClient.h"
#include "src/hiview/views/SelectAll.h"
#include "src/hiview/inline/UCNameChars.h"

#include <vector>

namespace {

constexpr short kNameComplaints = 700;
constexpr short kCharacterNotAllowed = 3;
constexpr short kInvalidTextAlert = 129;

} // namespace

unsigned long CISODCharsFilterX::ConvertChar(unsigned long c, const TCFString&, const SInlineRefCon*, bool typed) {
    UInt32 d = UCConvertToDChar(UInt32(c));
    // An underscore made from another character is taken as a refusal, and 0 tells the caller to
    // drop the key; a typed underscore passes.
    if (d != '_' || c == '_') return d;
    if (typed) SysBeep(1);
    return 0;
}

long CISODCharsFilterX::Validate(TCFString& text, const SInlineRefCon* refCon, bool interactive) {
    std::vector<UniChar> units(size_t(text.Length()));
    text.Unicode(long(units.size()), units.data());
    for (size_t i = 0; i < units.size(); ++i) {
        if (UCIsISODChar(units[i])) continue;
        if (interactive) {
            // The loop stops at the first bad unit, so one refusal shows one alert. An empty text
            // passes.
            if (refCon && refCon->client) SelectAll(refCon->client->GetInlineEditText(), text);
            UMessenger::ParamText(TCFString(kNameComplaints, kCharacterNotAllowed), text.Substring(long(i), 1),
                                  TCFString(), TCFString());
            UMessenger::PresentAlert(kInvalidTextAlert, 0);
        }
        return paramErr;
    }
    return noErr;
}
