/*
 * Applies a pane's text settings to the current port, after the base has reset the pen. With
 * save-and-restore on, PutBack relies on an earlier Restore having filled fSaved.
 */
#include "src/framework/text/CTextEnvirons.h"

#include "carbon/drawing/QuickDraw.h"

void CTextEnvirons::Restore() {
    CEnvironment::Restore();
    // Read before the new settings go in; afterwards the port would report fInfo's values.
    if (fSaveAndRestore) {
        CGrafPtr port = nullptr;
        GetPort(&port);
        fSaved = TextInfoRec{GetPortTextFont(port), GetPortTextSize(port), GetPortTextFace(port),
                             GetPortTextMode(port)};
    }
    TextFont(fInfo.fontNumber);
    TextSize(fInfo.theSize);
    TextFace(Style(fInfo.theStyle));
    TextMode(fInfo.theMode);
}

void CTextEnvirons::PutBack() {
    CEnvironment::PutBack();
    if (!fSaveAndRestore) return;
    TextFont(fSaved.fontNumber);
    TextSize(fSaved.theSize);
    TextFace(Style(fSaved.theStyle));
    TextMode(fSaved.theMode);
}

void CTextEnvirons::SetTextInfo(const TextInfoRec* info) { fInfo = *info; }

void CTextEnvirons::GetTextInfo(TextInfoRec* info) const { *info = fInfo; }
