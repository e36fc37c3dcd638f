/*
 * Keeps the drawing state that goes with a text and applies it to the current port: text settings,
 * pen, patterns and colours. The setters here and Capture store values, and the port changes when
 * Restore runs. Patterns and colours carry a used flag that chooses between the stored value and
 * the standard one. IColorTextEnvirons reads the current port, so the wanted port has to be
 * current when it is called.
 */
#include "src/framework/text/CColorTextEnvirons.h"

#include "carbon/drawing/Patterns.h"
#include "resources/Resources.h"

namespace {

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void CapturePortText(CTextEnvirons& environs) {
    CGrafPtr port = nullptr;
    GetPort(&port);
    TextInfoRec info{GetPortTextFont(port), GetPortTextSize(port), short(GetPortTextFace(port)),
                     GetPortTextMode(port)};
    environs.SetTextInfo(&info);
}

} // namespace

void CColorTextEnvirons::IColorTextEnvirons() {
    ITextEnvirons();
    CapturePortText(*this);
    fPenSize = Point{1, 1};
    fPenMode = patCopy;
    fForePat = fBackPat = PatternRes{};
    fForeColor = kBlack;
    fBackColor = kWhite;
    fForeColorUsed = fBackColorUsed = false;
}

void CColorTextEnvirons::Restore() {
    CTextEnvirons::Restore();
    PenMode(fPenMode);
    PenSize(fPenSize.h, fPenSize.v);
    // A pattern resource that has gone leaves the pen's own pattern, and the
    // background white.
    PenState pen;
    GetPenState(&pen);
    if (fForePat.used) LoadPattern(fForePat, &pen.pnPat);
    PenPat(&pen.pnPat);
    Pattern back;
    GetQDGlobalsWhite(&back);
    if (fBackPat.used) LoadPattern(fBackPat, &back);
    BackPat(&back);
    // The flag decides, not the stored value: after a null colour was set, the older colour is
    // still in its field, but black or white is applied.
    RGBForeColor(fForeColorUsed ? &fForeColor : &kBlack);
    RGBBackColor(fBackColorUsed ? &fBackColor : &kWhite);
}

void CColorTextEnvirons::PutBack() {
    CTextEnvirons::PutBack();
}

void CColorTextEnvirons::Capture() {
    CapturePortText(*this);
    GetForeColor(&fForeColor);
    GetBackColor(&fBackColor);
    fForeColorUsed = !SameColor(fForeColor, kBlack);
    fBackColorUsed = !SameColor(fBackColor, kWhite);
    PenState pen;
    GetPenState(&pen);
    fPenSize = pen.pnSize;
    // A port keeps no resource id for its patterns, so there is nothing to record. The old id and
    // index stay, hidden by the flag from GetPatInfo and Restore.
    fForePat.used = fBackPat.used = false;
}

void CColorTextEnvirons::SetColorInfo(const RGBColor* fore, const RGBColor* back) {
    fForeColorUsed = fore != nullptr;
    if (fore) fForeColor = *fore;
    fBackColorUsed = back != nullptr;
    if (back) fBackColor = *back;
}

// fore and back are written only when their flag is true, so test the flag before reading them.
void CColorTextEnvirons::GetColorInfo(bool* foreUsed, bool* backUsed, RGBColor* fore, RGBColor* back) const {
    *foreUsed = fForeColorUsed;
    *backUsed = fBackColorUsed;
    if (fForeColorUsed) *fore = fForeColor;
    if (fBackColorUsed) *back = fBackColor;
}

void CColorTextEnvirons::SetPatternRes(PatternRes& res, short id, short index) {
    res.id = id;
    res.index = index;
    // Id 128 with index 0 is stored but stays unused; with index -1 it is used.
    res.used = id != 0 && index != 0;
}

void CColorTextEnvirons::SetForePatRes(short id, short index) {
    SetPatternRes(fForePat, id, index);
}

void CColorTextEnvirons::SetBackPatRes(short id, short index) {
    SetPatternRes(fBackPat, id, index);
}

void CColorTextEnvirons::GetPatInfo(short* foreID, short* foreIndex, short* backID, short* backIndex) const {
    *foreID = fForePat.used ? fForePat.id : 0;
    *foreIndex = fForePat.used ? fForePat.index : 0;
    *backID = fBackPat.used ? fBackPat.id : 0;
    *backIndex = fBackPat.used ? fBackPat.index : 0;
}

void CColorTextEnvirons::SetPenInfo(short mode, short width, short height) {
    fPenMode = mode;
    // Point takes the vertical value first: width 2 and height 3 become {3, 2}.
    fPenSize = Point{height, width};
}

void CColorTextEnvirons::GetPenInfo(short* mode, short* width, short* height) const {
    *mode = fPenMode;
    *width = fPenSize.h;
    *height = fPenSize.v;
}

void CColorTextEnvirons::LoadPattern(const PatternRes& res, Pattern* pat) {
    if (res.index > 0) {
        GetIndPattern(pat, res.id, res.index);
        return;
    }
    PatHandle h = GetPattern(res.id);
    if (!h) return;
    *pat = **h;
    // The pattern must be copied out before this, since releasing frees the memory behind the
    // handle.
    ReleaseResource(reinterpret_cast<Handle>(h));
}
