/*
 * Wraps a platform static-text control in a pane. Both initialisers set up the pane first, create
 * the control at the pane's place in the window, take a second reference to it and then embed it.
 * The text lives in the control alone, with no copy kept here. The style setters read the style
 * record, change it and write it back, so they need a control that already exists.
 */
#include "src/framework/views/CStaticTextControl.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/borders/UTCLAppearance.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>

namespace {

// The 'CNTL' fields: bounds, value, visible, maximum, minimum, procedure,
// reference constant, title.
constexpr Size kCntlSize = 22;
// The bounds fill bytes 0 to 7 as four words, so the value starts at 8. The visible flag is read
// as the single byte at 10.
constexpr size_t kCntlValueAt = 8;
constexpr size_t kCntlVisibleAt = 10;
constexpr size_t kCntlMaxAt = 12;
constexpr size_t kCntlMinAt = 14;

// The alignment commands of the Format menus.
constexpr long kAlignRightCmd = 40;
constexpr long kAlignCenterCmd = 42;

// The style of the values that are set; false when none is.
bool MakeStyle(int size, int font, int face, int justification, const RGBColor* fore, const RGBColor* back,
               ControlFontStyleRec* style) {
    *style = ControlFontStyleRec{};
    // Size 0 means not set, while font 0 and face 0 are real values (system font, plain) and count
    // as set. With size 12, font -1, face 0, justification -100 and no colours, just the size and
    // face flags are raised.
    if (size > 0) {
        style->flags |= kControlUseSizeMask;
        style->size = SInt16(size);
    }
    if (font >= 0) {
        style->flags |= kControlUseFontMask;
        style->font = SInt16(font);
    }
    if (face >= 0) {
        style->flags |= kControlUseFaceMask;
        style->style = SInt16(face);
    }
    // Right justification is itself negative (-1), so "not set" has to lie further down, below
    // -99.
    if (justification >= -99) {
        style->flags |= kControlUseJustMask;
        style->just = SInt16(justification);
    }
    if (fore) {
        style->flags |= kControlUseForeColorMask;
        style->foreColor = *fore;
    }
    if (back) {
        style->flags |= kControlUseBackColorMask;
        style->backColor = *back;
    }
    return style->flags != 0;
}

} // namespace

CStaticTextControl::~CStaticTextControl() {
    if (!fMacControl) return;
    // A control still in a superview has the reference from its creation as well as the pane's
    // own, so both are released. After the window has let its views go, just the pane's own is
    // left.
    if (HIViewGetSuperview(fMacControl)) {
        HIViewRemoveFromSuperview(fMacControl);
        CFRelease(fMacControl);
    }
    CFRelease(fMacControl);
    fMacControl = nullptr;
}

void CStaticTextControl::IStaticTextControl(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                            short hPlace, short vPlace, const TCFString& text, int size, int font,
                                            int style, int justification, const RGBColor* foreColor,
                                            const RGBColor* backColor) {
    // Checked before the pane is set up, so a failure here leaves no half-made control.
    if (!UTCLAppearance::HasAppearance()) Fail(paramErr);
    IPane(enclosure, supervisor, width, std::max(height, kMinimumHeight), hPlace, vPlace, sizFIXEDSTICKY,
          sizFIXEDSTICKY);
    ControlFontStyleRec fontStyle;
    bool styled = MakeStyle(size, font, style, justification, foreColor, backColor, &fontStyle);
    Rect bounds;
    // Needs the frame that IPane has just set; the control is created in window coordinates, not
    // the enclosure's.
    FrameToWindR(&fFrame, &bounds);
    CWindow* window = GetWindow();
    FailOSErr(CreateStaticTextControl(window ? window->GetMacWindow() : nullptr, &bounds, text.StringRef(),
                                      styled ? &fontStyle : nullptr, &fMacControl));
    // The pane's own reference, which the destructor gives back. It is taken after the creation
    // has succeeded, so a failed creation leaves fMacControl without one.
    CFRetain(fMacControl);
    SetControlReference(fMacControl, SRefCon(this));
    EmbedControlInParentHIView(nullptr);
}

void CStaticTextControl::SetTitle(const TCFString& text) {
    CFStringRef string = text.StringRef();
    // The control data is the string reference itself, so its address and the size of a reference
    // are passed, not the characters.
    FailOSErr(SetControlData(fMacControl, kControlEntireControl, kControlStaticTextCFStringTag, sizeof string,
                             &string));
    Refresh();
}

TCFString CStaticTextControl::GetTitle() const {
    CFStringRef string = nullptr;
    FailOSErr(GetControlData(fMacControl, kControlEntireControl, kControlStaticTextCFStringTag, sizeof string,
                             &string, nullptr));
    // The control hands out a reference that the caller owns; adopting it avoids a further retain
    // that nobody would release.
    return TCFString::Adopt(string);
}

void CStaticTextControl::IStaticTextControl(CView* enclosure, CBureaucrat* supervisor, short cntlID) {
    if (!UTCLAppearance::HasAppearance()) Fail(paramErr);
    Handle cntl = FailNILRes(GetResource('CNTL', cntlID));
    // The fields are read at fixed offsets, so a shorter resource is refused before any of them is
    // touched.
    if (GetHandleSize(cntl) < kCntlSize) Fail(resNotFound);
    const UInt8* data = reinterpret_cast<const UInt8*>(*cntl);
    auto word = [data](size_t at) { return short(ReadBE16(data + at)); };
    // The words come in the order top, left, bottom, right. Words 10, 20, 26, 120 give a pane 100
    // wide at 20, 10, whose height of 16 is raised to 20.
    Rect bounds{word(0), word(2), word(4), word(6)};
    bool visible = data[kCntlVisibleAt] != 0;
    IPane(enclosure, supervisor, short(bounds.right - bounds.left),
          std::max(short(bounds.bottom - bounds.top), kMinimumHeight), bounds.left, bounds.top, sizFIXEDSTICKY,
          sizFIXEDSTICKY);
    FrameToWindR(&fFrame, &bounds);
    CWindow* window = GetWindow();
    FailOSErr(CreateStaticTextControl(window ? window->GetMacWindow() : nullptr, &bounds, CFSTR(""), nullptr,
                                      &fMacControl));
    CFRetain(fMacControl);
    SetControlReference(fMacControl, SRefCon(this));
    // The range goes in before the value because the control pins a value to the range it has at
    // that moment.
    SetControl32BitMaximum(fMacControl, word(kCntlMaxAt));
    SetControl32BitMinimum(fMacControl, word(kCntlMinAt));
    SetControl32BitValue(fMacControl, word(kCntlValueAt));
    if (!visible) Hide();
    EmbedControlInParentHIView(nullptr);
}

void CStaticTextControl::SetTitle(const TCFString& text, short truncation) {
    // The control receives the shortened string, so GetTitle returns that and not the full text. A
    // later change of width does not bring the cut part back.
    SetTitle(CFDraw::TruncateString(text, CFDrawContext(kThemeSystemFont), truncation, fFrame.right - fFrame.left));
}

void CStaticTextControl::SetAlignCmd(long command) {
    SetAlignment(command == kAlignRightCmd ? teJustRight : command == kAlignCenterCmd ? teJustCenter : 0);
}

void CStaticTextControl::ChangeStyle(SInt16 flag, void (*change)(ControlFontStyleRec&, short), short value) {
    // Starting from the current record keeps the other fields. The flag must belong to the field
    // that change sets, or the control ignores the new value.
    ControlFontStyleRec style;
    GetFontStyleRec(&style);
    change(style, value);
    // The values set before stay set: the record replaces the control's whole
    // style.
    style.flags = SInt16(style.flags | flag);
    SetFontStyleRec(style);
}

void CStaticTextControl::SetAlignment(short justification) {
    ChangeStyle(kControlUseJustMask, [](ControlFontStyleRec& s, short v) { s.just = v; }, justification);
}

void CStaticTextControl::SetFontNumber(short font) {
    ChangeStyle(kControlUseFontMask, [](ControlFontStyleRec& s, short v) { s.font = v; }, font);
}

void CStaticTextControl::SetFontSize(short size) {
    ChangeStyle(kControlUseSizeMask, [](ControlFontStyleRec& s, short v) { s.size = v; }, size);
}

void CStaticTextControl::SetFontStyle(short face) {
    ChangeStyle(kControlUseFaceMask, [](ControlFontStyleRec& s, short v) { s.style = v; }, face);
}

void CStaticTextControl::SetSmallAppFont(bool bold, short justification) {
    ControlFontStyleRec style;
    GetFontStyleRec(&style);
    // These constants are meta-fonts that bring their own size and face, so just font and
    // justification are flagged.
    style.font = bold ? kControlFontSmallBoldSystemFont : kControlFontSmallSystemFont;
    style.just = justification;
    style.flags = SInt16(kControlUseFontMask | kControlUseJustMask);
    SetFontStyleRec(style);
}
