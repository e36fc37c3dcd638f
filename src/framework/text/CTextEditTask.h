// One undoable edit of a text pane: a run of typing, or Cut, Copy, Paste or
// Clear. It keeps two ranges of the text: the old one, what the edit removed,
// and the new one, what it put in, each with its characters and the
// selection to restore; for Cut and Copy also the clipboard's 'TEXT' from
// before. Undo swaps the new range for the old, Redo the old for the new.
#pragma once

#include "carbon/events/Events.h"
#include "src/framework/core/CTask.h"

class CAbstractText;

// The ranges: the new one, or the old one.
enum tRangeSelector : short { kNewRange = 0, kOldRange = 1 };
// What goes on the clipboard: its old contents, or the task's old text.
enum tClipSelector : short { kOldClip = 0, kOldText = 1 };

// The info of the pane's change broadcast: the task's ranges, and whether
// the edit stands (done or redone) or was undone.
struct TextChangeInfo {
    Handle newText;
    long newStart, newEnd;
    long newSelStart, newSelEnd;
    Handle oldText;
    long oldStart, oldEnd;
    long oldSelStart, oldSelEnd;
    bool done;
};

class CTextEditTask : public CTask {
public:
    // The edit commands; 0 is typing.
    enum : long { kTyping = 0, kCut = 18, kCopy = 19, kPaste = 20, kClear = 21 };
    // Key code of forward delete.
    static constexpr short kFwdDeleteKey = 117;

    CTextEditTask() = default;
    // Frees its texts; the pane forgets it.
    ~CTextEditTask() override;

    // Names: none when firstNameIndex < 1; typing firstNameIndex, the others
    // the four entries after it. The selection becomes both ranges.
    void ITextEditTask(CAbstractText* text, long editCommand, short firstNameIndex);

    void Do() override;
    void Undo() override;
    void Redo() override;

    virtual void DoTyping(char theChar, short keyCode, EventRecord* event);
    virtual void CancelTyping();
    virtual void SelectionChanged();
    virtual bool CanStillType() const { return fTyping && !IsUndone(); }
    virtual void DoNormalChar(char theChar);
    virtual void DoBackspace();
    virtual void DoFwdDelete();
    virtual void SaveRange(tRangeSelector which);
    virtual void DeleteRange(tRangeSelector which);
    virtual void RestoreRange(tRangeSelector which, bool forget);
    virtual void StoreToClip(tClipSelector which);
    virtual void ReportChange(bool done);

    long GetEditCommand() const { return fEditCommand; }
    CAbstractText* GetText() const { return fText; }

protected:
    struct Range {
        Handle text = nullptr;
        long start = 0;
        long end = 0;
        long selStart = 0;
        long selEnd = 0;
    };
    Range& RangeOf(tRangeSelector which) { return which == kOldRange ? fOld : fNew; }
    // Puts bytes before or after a range's saved characters.
    static void AddBytes(Handle* text, const unsigned char* bytes, long count, bool atFront);

    CAbstractText* fText = nullptr;
    long fEditCommand = 0;
    Range fNew;
    Range fOld;
    Handle fOldClip = nullptr;
    bool fTyping = false;
    bool fChangesText = true;
    bool fUsesClipboard = false;
    EventRecord fLastKey{};
};
