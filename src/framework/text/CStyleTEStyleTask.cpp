/*
 * Undoes font, face and size changes by swapping sets of style runs over the range selected at
 * set-up. The base's Do calls SaveStyle before it changes anything, and each later Undo exchanges
 * the saved runs for the present ones.
 */
#include "src/framework/text/CStyleTEStyleTask.h"

#include "base/MacMemory.h"
#include "src/framework/text/CStyleText.h"

#include <utility>

namespace {

enum : long { kPlainCommand = 30 };

void Forget(StScrpHandle* styles) {
    if (*styles) DisposeHandle(reinterpret_cast<Handle>(*styles));
    *styles = nullptr;
}

} // namespace

CStyleTEStyleTask::~CStyleTEStyleTask() { Forget(&fSavedStyles); }

void CStyleTEStyleTask::IStyleTEStyleTask(CStyleText* text, long styleCommand, short nameIndex) {
    fStyleText = text;
    fMacTE = text->GetMacTE();
    ITextStyleTask(text, styleCommand, nameIndex);
    text->GetSelection(&fSelStart, &fSelEnd);
}

void CStyleTEStyleTask::SaveStyle() {
    StScrpHandle styles = fStyleText->GetTheStyleScrap();
    Forget(&fSavedStyles);
    fSavedStyles = styles;
}

// Plain over runs of several faces has no single face to toggle back, so
// its Redo makes the range plain again directly.
void CStyleTEStyleTask::RestoreStyle() {
    if (fWhatChanged >= kAlignChange) {
        CTextStyleTask::RestoreStyle();
        return;
    }
    if (fStyleCommand == kPlainCommand && IsUndone()) {
        fStyleText->SetFontStyle(0);
        return;
    }
    fStyleText->SetTheStyleScrap(fSelStart, fSelEnd, fSavedStyles, true);
}

void CStyleTEStyleTask::Undo() {
    if (fWhatChanged >= kAlignChange) {
        CTextStyleTask::Undo();
        return;
    }
    StScrpHandle kept = nullptr;
    try {
        fStyleText->Prepare();
        fStyleText->SetSelection(fSelStart, fSelEnd, true);
        kept = fSavedStyles;
        // SaveStyle frees what fSavedStyles holds, so the old runs must sit in kept meanwhile. The
        // swap then hands them to RestoreStyle, and the runs just read are saved for the next
        // call.
        fSavedStyles = nullptr;
        SaveStyle();
        std::swap(kept, fSavedStyles);
        RestoreStyle();
        Forget(&fSavedStyles);
        fSavedStyles = kept;
        kept = nullptr;
        fStyleText->SetSpacingCmd(fStyleText->GetSpacingCmd());
        fStyleText->SetWholeLines(fStyleText->GetWholeLines());
        fStyleText->AdjustBounds();
    } catch (...) {
        Forget(&kept);
    }
    // Flipped last because RestoreStyle reads it: during a Redo it must still say undone.
    fUndone = !fUndone;
}
