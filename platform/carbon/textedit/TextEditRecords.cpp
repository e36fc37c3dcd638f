// Making, filling and laying out records.
#include "carbon/textedit/TextEngine.h"
#include "carbon/textedit/TextFonts.h"

#include "base/MacMemory.h"
#include "carbon/drawing/QuickDrawPorts.h"

#include <new>

using textedit_internal::TextEngine;

namespace {

// Both rectangles are required. When the text block can't be allocated, the record's own block is
// disposed of before null is returned.
TEHandle NewRecord(const Rect* destRect, const Rect* viewRect, bool styled) {
    if (!destRect || !viewRect) return nullptr;
    Handle block = NewHandleClear(sizeof(TERec));
    Handle text = block ? NewHandle(0) : nullptr;
    if (!text) {
        if (block) DisposeHandle(block);
        return nullptr;
    }
    TEHandle te = reinterpret_cast<TEHandle>(block);
    TERec& r = **te;
    CGrafPtr port = quickdraw::CurrentPort();
    r.destRect = *destRect;
    r.viewRect = *viewRect;
    r.hText = text;
    r.inPort = port;
    r.txFont = GetPortTextFont(port);
    r.txFace = GetPortTextFace(port);
    r.txSize = GetPortTextSize(port);
    r.txMode = GetPortTextMode(port);
    r.clickLoc = -1;
    textedit_internal::FontMeasures m =
        textedit_internal::TextFonts::MeasuresOf(TextStyle{r.txFont, r.txFace, r.txSize, RGBColor{0, 0, 0}});
    r.lineHeight = m.Height();
    r.fontAscent = m.ascent;
    // The engine copies the font fields into its first style run, so they must be set by now.
    r.engine = new TextEngine(te, styled);
    // The minus ones come after the engine has taken the real size and before Recalc, which treats
    // a positive lineHeight as fixed; a styled record thus has its lines measured from their
    // fonts.
    if (styled) r.txSize = r.lineHeight = r.fontAscent = -1;
    r.engine->Recalc();
    return te;
}

} // namespace

// In ticks of a sixtieth of a second, so about 0.53 seconds.
UInt32 GetCaretTime() {
    return 32;
}

void TEInit() {}

// The procedure pointer itself serves as the UPP, which leaves DisposeTEClickLoopUPP nothing to
// free.
TEClickLoopUPP NewTEClickLoopUPP(TEClickLoopProcPtr proc) {
    return proc;
}

void DisposeTEClickLoopUPP(TEClickLoopUPP) {}

TEHandle TENew(const Rect* destRect, const Rect* viewRect) {
    return NewRecord(destRect, viewRect, false);
}

TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect) {
    return NewRecord(destRect, viewRect, true);
}

// The engine and the text are reached through the record, so the record's block goes last.
void TEDispose(TEHandle hTE) {
    if (!hTE) return;
    delete (**hTE).engine;
    DisposeHandle((**hTE).hText);
    DisposeHandle(reinterpret_cast<Handle>(hTE));
}

void TESetText(const void* text, long length, TEHandle hTE) {
    if (!hTE || (length > 0 && !text)) return;
    TextEngine& engine = TextEngine::Of(hTE);
    // With the old text selected, the new text takes the style of its first character.
    engine.Select(0, (**hTE).teLength);
    engine.Replace(0, (**hTE).teLength, static_cast<const char*>(text), SInt32(length), nullptr);
}

// This is the record's own handle, which TEDispose disposes of, and not a copy.
CharsHandle TEGetText(TEHandle hTE) {
    return hTE ? (**hTE).hText : nullptr;
}

void TECalText(TEHandle hTE) {
    if (hTE) TextEngine::Of(hTE).Recalc();
}

void TESetAlignment(short just, TEHandle hTE) {
    if (!hTE) return;
    (**hTE).just = just;
    // Each line's left edge is worked out from just during layout.
    TextEngine::Of(hTE).Recalc();
}

void TEAutoView(Boolean fAuto, TEHandle hTE) {
    if (hTE) TextEngine::Of(hTE).fAutoView = fAuto != 0;
}

void TESetClickLoop(TEClickLoopUPP clikProc, TEHandle hTE) {
    if (hTE) (**hTE).clickLoop = clikProc;
}
