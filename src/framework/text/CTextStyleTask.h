// One undoable change of a text pane's font, face, size, alignment or line
// spacing. Undo and Redo are one swap between the style the task saved and
// the present one.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/framework/core/CTask.h"

class CAbstractText;

class CTextStyleTask : public CTask {
public:
    // What the command changed.
    enum : long { kFontChange = 1, kFaceChange = 2, kSizeChange = 4, kAlignChange = 32, kSpacingChange = 64 };

    CTextStyleTask() = default;
    ~CTextStyleTask() override;

    void ITextStyleTask(CAbstractText* text, long styleCommand, short nameIndex);

    // Negative commands of the Size (11) and Font (10) menus take the item's
    // text; 30 plain; 31 to 37 toggle a face bit; 40 to 42 align; 50 to 52
    // space lines.
    void Do() override;
    void Undo() override;

    virtual void SaveStyle();
    virtual void RestoreStyle();

    long GetWhatChanged() const { return fWhatChanged; }

protected:
    CAbstractText* fText = nullptr;
    short fSavedFont = 0;
    Style fSavedFace = 0;
    short fSavedSize = 0;
    RGBColor fSavedColor{};
    long fSavedAlignCmd = 0;
    long fSavedSpacingCmd = 0;
    long fStyleCommand = 0;
    long fWhatChanged = 0;
};
