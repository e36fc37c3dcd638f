// The text pane over a multi-style record: every run of characters has its
// own font, face, size and colour. Cut, Copy and Paste carry the runs
// through the clipboard's 'styl' beside its 'TEXT', and the edit and style
// tasks it makes undo with the runs. Lines may differ in height, and the
// spacing is always single.
#pragma once

#include "src/framework/text/CEditText.h"

class CStyleText : public CEditText {
public:
    CStyleText() = default;
    ~CStyleText() override = default;

    void IStyleText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                    short vPlace, SizingOption hSizing, SizingOption vSizing, short lineWidth);
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    void Prepare() override;
    // Steps of 10 pixels across and the default font size down.
    void SetScrollPane(CScrollPane* scrollPane) override;

    // On the selection; on an insertion point, for what is typed next.
    void SetFontNumber(short font) override;
    // Each bit given is switched on over the selection unless every
    // character has it already, then off; 0 makes the selection plain.
    void SetFontStyle(short face) override;
    void SetFontSize(short size) override;
    // Stays single: the lines take the height of their tallest style.
    void SetSpacingCmd(long command) override;

    void PerformEditCommand(long command) override;
    CTextEditTask* MakeEditTask(long command) override;
    CTextStyleTask* MakeStyleTask(long command) override;
    void MakeMacTE() override;

    // At the insertion point, with the runs (starts relative to the text);
    // without runs the text takes the insertion point's style.
    virtual void InsertWithStyles(const char* text, long length, StScrpHandle styles);
    // The runs of the selection, a new handle the caller owns; fails with the
    // memory failure rather than answer nothing.
    virtual StScrpHandle GetTheStyleScrap();
    virtual void SetTheStyleScrap(long start, long end, StScrpHandle styles, bool redraw);
    // TESetStyle's modes on the selection, then the layout again.
    virtual void SetStyle(short mode, const TextStyle* style, bool redraw);

private:
    void IStyleTextX();
};
