/*
 * Filters ISO file names in two stages: ConvertChar looks at single characters while typing, and
 * Validate judges the form of the whole name at the end, where it may replace the text.
 */
#include "src/hiview/inline/CISOFileNameFilterX.h"

#include "carbon/processes/Sound.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/builders/names/ISONames.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/hiview/inline/CInlineEditClient.h"
#include "src/hiview/views/SelectAll.h"
#include "src/hiview/inline/UCNameChars.h"

namespace {

constexpr short kCorrectedNameAlert = 7014;
constexpr short kTakeCorrection = 1;
constexpr short kKeepEditing = 2;

} // namespace

unsigned long CISOFileNameFilterX::ConvertChar(unsigned long c, const TCFString&, const SInlineRefCon*, bool typed) {
    if (c == ';' || c == '.') return c;
    // Allowed DOS characters return before the d-character conversion and so keep the form they
    // were typed in.
    if (fAllowDosNames && UCIsDOSChar(UInt32(c))) return c;
    UInt32 d = UCConvertToDChar(UInt32(c));
    if (d != '_' || c == '_') return d;
    if (typed) SysBeep(1);
    return 0;
}

long CISOFileNameFilterX::Validate(TCFString& text, const SInlineRefCon* refCon, bool interactive) {
    unsigned char name[256] = {};
    // The name is cut to 255 bytes, the most a Pascal string's length byte can count.
    text.PString(name, 255);
    if (IsISODFileName(name, fAllowDosNames)) return noErr;
    if (!interactive) return paramErr;
    if (refCon && refCon->client) SelectAll(refCon->client->GetInlineEditText(), text);
    TCFString suggestion = CreateISONameText(text, fAllowDosNames);
    UMessenger::ParamText(TCFString(), text, suggestion, TCFString());
    if (UMessenger::PresentAlert(kCorrectedNameAlert, kKeepEditing) != kTakeCorrection) return paramErr;
    // text is the caller's own string, so the correction is what gets committed.
    text = suggestion;
    return noErr;
}
