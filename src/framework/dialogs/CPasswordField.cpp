#include "src/framework/dialogs/CPasswordField.h"

#include "src/framework/menus/CBartender.h"

#include <algorithm>
#include <string>

namespace {

constexpr short kEditMenu = 3;
constexpr long kMostShown = 255;
enum : Byte {
    kDeleteKey = 0x33,
    kEscapeKey = 0x35,
    kHomeKey = 115,
    kPageUpKey = 116,
    kForwardDeleteKey = 0x75,
    kEndKey = 119,
    kPageDownKey = 121,
    kFirstArrowKey = 123,
    kLastArrowKey = 126,
};

bool IsDialogKey(char theChar, Byte keyCode, const EventRecord* event) {
    return (event && (event->modifiers & cmdKey)) || theChar == 3 || theChar == 9 || theChar == 13 ||
           (theChar == 27 && keyCode == kEscapeKey);
}

// Every Mac Roman character from the space up, accented letters included,
// except Delete.
bool IsTypedCharacter(char theChar) {
    auto byte = UInt8(theChar);
    return byte >= 0x20 && byte != 0x7F;
}

// Keys that move the selection or scroll, and so add nothing to the text.
bool IsMovingKey(Byte keyCode) {
    return (keyCode >= kFirstArrowKey && keyCode <= kLastArrowKey) || keyCode == kHomeKey ||
           keyCode == kEndKey || keyCode == kPageUpKey || keyCode == kPageDownKey;
}

} // namespace

void CPasswordField::SetTextString(const TCFString& text) {
    fPassword = text.Length() > kMostShown ? text.Substring(0, kMostShown) : text;
    std::string bullets(size_t(fPassword.Length()), kBullet);
    CDialogText::SetTextPtr(bullets.data(), long(bullets.size()));
}

void CPasswordField::SetTextPtr(const char* text, long length) {
    std::string bytes(text ? text : "", text ? size_t(std::max(length, 0L)) : 0);
    SetTextString(TCFString(bytes.c_str(), kCFStringEncodingMacRoman));
}

TCFString CPasswordField::GetTextString() { return fPassword; }

bool CPasswordField::BecomeGopher(bool becoming) {
    if (!CDialogText::BecomeGopher(becoming)) return false;
    if (becoming && gBartender) gBartender->DisableMenu(kEditMenu);
    return true;
}

void CPasswordField::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    if (IsDialogKey(theChar, keyCode, event)) {
        if (fSupervisor) fSupervisor->DoKeyDown(theChar, keyCode, event);
    } else if (keyCode == kDeleteKey || keyCode == kForwardDeleteKey) {
        SetTextString(TCFString());
    } else if (IsTypedCharacter(theChar)) {
        TypeIntoPassword(theChar);
    } else if (IsMovingKey(keyCode)) {
        CDialogText::DoKeyDown(theChar, keyCode, event);
    }
    // Any other key would put into the field a character the password lacks.
}

void CPasswordField::TypeIntoPassword(char theChar) {
    long start, end;
    GetSelection(&start, &end);
    long lengthBefore = GetLength();
    TypeChar(kBullet, 0);
    // A full field takes no bullet; the password then takes no character.
    if (GetLength() != lengthBefore - (end - start) + 1) return;
    const char typed[2] = {theChar, '\0'};
    fPassword = fPassword.Replace(CFRange{start, end - start}, TCFString(typed, kCFStringEncodingMacRoman));
}
