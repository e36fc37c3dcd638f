// One undoable change of font, face or size in a styled text: it keeps the
// runs the selection had, so Undo puts every run back as it was, not one
// style over all. Alignment and spacing changes undo as in any text.
#pragma once

#include "carbon/textedit/TextEdit.h"
#include "src/framework/text/CTextStyleTask.h"

class CStyleText;

class CStyleTEStyleTask : public CTextStyleTask {
public:
    CStyleTEStyleTask() = default;
    ~CStyleTEStyleTask() override;

    // The selection now is the range the task changes.
    void IStyleTEStyleTask(CStyleText* text, long styleCommand, short nameIndex);

    // Swaps the saved runs with the range's present ones.
    void Undo() override;
    void SaveStyle() override;
    void RestoreStyle() override;

protected:
    StScrpHandle fSavedStyles = nullptr;
    CStyleText* fStyleText = nullptr;
    TEHandle fMacTE = nullptr;
    long fSelStart = 0;
    long fSelEnd = 0;
};
