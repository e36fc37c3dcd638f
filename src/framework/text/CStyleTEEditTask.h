// One undoable edit of a styled text: the text edit task, with the style
// runs of what the edit removed and of what it put in, so that Undo and
// Redo bring characters back in their own styles, and, for Cut and Copy,
// the clipboard's 'styl' from before.
#pragma once

#include "carbon/textedit/TextEdit.h"
#include "src/framework/text/CTextEditTask.h"

class CStyleText;

class CStyleTEEditTask : public CTextEditTask {
public:
    CStyleTEEditTask() = default;
    ~CStyleTEEditTask() override;

    void IStyleTEEditTask(CStyleText* text, long editCommand, short firstNameIndex);

    // Characters taken from before (or after) what was typed join the
    // removed runs with their styles.
    void DoBackspace() override;
    void DoFwdDelete() override;
    void SaveRange(tRangeSelector which) override;
    void RestoreRange(tRangeSelector which, bool forget) override;
    void StoreToClip(tClipSelector which) override;

    // Adds element as the first (or last) run unless its line height,
    // ascent, font and face (with the filler: 8 bytes) are those of that
    // run already; size and colour are not compared. True when added.
    virtual bool CheckNewStyle(const ScrpSTElement& element, StScrpHandle runs, bool atFront);

protected:
    StScrpHandle& RunsOf(tRangeSelector which) { return which == kOldRange ? fOldStyles : fNewStyles; }
    ScrpSTElement StyleElementAt(long offset, SInt32 start) const;

    CStyleText* fStyleText = nullptr;
    TEHandle fMacTE = nullptr;
    Handle fOldClipStyles = nullptr;
    StScrpHandle fOldStyles = nullptr;
    StScrpHandle fNewStyles = nullptr;
};
