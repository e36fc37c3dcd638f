// A dialog text field whose character conversion and validation belong to a
// filter, that holds its length limit while the user types and pastes, and
// that, editing a title in place, grows and shrinks with its text up to its
// enclosure's right edge.
#pragma once

#include "src/framework/dialogs/CDialogText.h"

class CVersatileTextFilter;

class CVersatileDialogText : public CDialogText {
public:
    // An in-place field changed its width; info: the change in pixels (long*).
    static constexpr ChangeReason kInlineWidthChanged = 'ilEW';
    // The field is giving up the keyboard (no info).
    static constexpr ChangeReason kInlineResigned = 'ilEx';

    CVersatileDialogText() = default;
    ~CVersatileDialogText() override;

    // Not owned; null restores the field's own rules.
    void SetFilter(CVersatileTextFilter* filter) { fFilter = filter; }
    CVersatileTextFilter* GetFilter() const { return fFilter; }

    // Whether replacing the selection by added characters passes the
    // maximum length; a negative maximum counts as no limit.
    virtual bool TooManyCharacters(long added);
    virtual char ConvertChar(char ch);
    // Width of the text plus a margin, never past the enclosure's right
    // edge; a change is broadcast.
    virtual void AdjustInlineWidth(bool redraw);
    // In-place fields only: while a click is tracked the text lays out in
    // the interior, otherwise on one long line.
    virtual void AdjustTextWidth(bool forClick);

    bool Validate() override;
    // Command keys type nothing; a character that would pass the maximum
    // beeps instead.
    void TypeChar(char theChar, short modifiers) override;
    void SetTextString(const TCFString& text) override;
    using CDialogText::SetTextString;
    void InsertTextString(const TCFString& text, bool redraw) override;
    // A paste that would pass the maximum beeps and pastes nothing.
    void PerformEditCommand(long command) override;
    void Draw(Rect* area) override;
    bool BecomeGopher(bool becoming) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    // An in-place field never scrolls.
    bool AutoScroll(const LongPt* mouse) override;

private:
    static constexpr short kOneLineWidth = 4000;

    CVersatileTextFilter* fFilter = nullptr;
};
