#include "src/framework/views/CStaticTextControl.h"

#include "base/MacErrors.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/borders/UTCLAppearance.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>

namespace {

// The style of the values that are set; false when none is.
bool MakeStyle(int size, int font, int face, int justification, const RGBColor* fore, const RGBColor* back,
               ControlFontStyleRec* style) {
    *style = ControlFontStyleRec{};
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
    if (!UTCLAppearance::HasAppearance()) Fail(paramErr);
    IPane(enclosure, supervisor, width, std::max(height, kMinimumHeight), hPlace, vPlace, sizFIXEDSTICKY,
          sizFIXEDSTICKY);
    ControlFontStyleRec fontStyle;
    bool styled = MakeStyle(size, font, style, justification, foreColor, backColor, &fontStyle);
    Rect bounds;
    FrameToWindR(&fFrame, &bounds);
    CWindow* window = GetWindow();
    FailOSErr(CreateStaticTextControl(window ? window->GetMacWindow() : nullptr, &bounds, text.StringRef(),
                                      styled ? &fontStyle : nullptr, &fMacControl));
    CFRetain(fMacControl);
    SetControlReference(fMacControl, SRefCon(this));
}

void CStaticTextControl::SetTitle(const TCFString& text) {
    CFStringRef string = text.StringRef();
    FailOSErr(SetControlData(fMacControl, kControlEntireControl, kControlStaticTextCFStringTag, sizeof string,
                             &string));
    Refresh();
}

TCFString CStaticTextControl::GetTitle() const {
    CFStringRef string = nullptr;
    FailOSErr(GetControlData(fMacControl, kControlEntireControl, kControlStaticTextCFStringTag, sizeof string,
                             &string, nullptr));
    return TCFString::Adopt(string);
}

void CStaticTextControl::GetFontStyleRec(ControlFontStyleRec* style) const {
    if (!fMacControl || !UTCLAppearance::HasAppearance()) Fail(paramErr);
    FailOSErr(GetControlData(fMacControl, kControlEntireControl, kControlFontStyleTag, sizeof *style, style,
                             nullptr));
}

void CStaticTextControl::SetFontStyleRec(const ControlFontStyleRec& style) {
    if (!fMacControl || !UTCLAppearance::HasAppearance()) Fail(paramErr);
    FailOSErr(SetControlData(fMacControl, kControlEntireControl, kControlFontStyleTag, sizeof style, &style));
    Refresh();
}
