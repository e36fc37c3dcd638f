/*
 * Records one edit as two ranges that can be exchanged. Set-up copies the selection as the old
 * range; then Do performs a command, or DoTyping takes keys one at a time and widens the ranges
 * when deletions go beyond them. The new range's characters are copied on Undo, just before they
 * are deleted, and freed again by Redo. Do, DoTyping, Undo and Redo finish by broadcasting both
 * ranges. The range and clipboard methods are virtual, so a subclass can carry more than
 * characters.
 */
#include "src/framework/text/CTextEditTask.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/text/TextScrap.h"
#include "src/framework/text/CAbstractText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ResType kTextType = 'TEXT';

void Forget(Handle* h) {
    if (*h) DisposeHandle(*h);
    *h = nullptr;
}

} // namespace

CTextEditTask::~CTextEditTask() {
    Forget(&fNew.text);
    Forget(&fOld.text);
    Forget(&fOldClip);
    if (!fText) return;
    // The pane may still point to this task; clearing those pointers keeps it from using a deleted
    // object.
    if (fText->GetLastTask() == this) fText->SetLastTask(nullptr);
    if (fText->GetTypingTask() == this) fText->SetTypingTask(nullptr);
}

void CTextEditTask::ITextEditTask(CAbstractText* text, long editCommand, short firstNameIndex) {
    short name = 0;
    if (firstNameIndex >= 1)
        name = editCommand == kTyping ? firstNameIndex : short(firstNameIndex + editCommand - kCut + 1);
    ITask(name);
    fText = text;
    fEditCommand = editCommand;
    fTyping = editCommand == kTyping;
    fChangesText = editCommand != kCopy;
    fUsesClipboard = editCommand == kCut || editCommand == kCopy;
    long start, end;
    text->GetSelection(&start, &end);
    fOld.start = fOld.selStart = fNew.start = fNew.selStart = start;
    fOld.end = fOld.selEnd = fNew.end = fNew.selEnd = end;
    // A virtual call: a subclass's version runs here, so whatever it uses must be set before
    // ITextEditTask is called.
    SaveRange(kOldRange);
    // Taken now, because Do will overwrite the clipboard.
    if (fUsesClipboard) fOldClip = TextScrap::GetData(kTextType);
}

void CTextEditTask::Do() {
    fText->PerformEditCommand(fEditCommand);
    fText->GetSelection(&fNew.selStart, &fNew.selEnd);
    // The command leaves the selection's end where the new text ends: 4 characters pasted at 10
    // give 14, and a cut falls back to the start.
    fNew.end = fNew.selEnd;
    ReportChange(true);
}

// --- Typing

void CTextEditTask::DoTyping(char theChar, short keyCode, EventRecord* event) {
    // Without an event, the modifiers of the last key stay in use.
    if (event) fLastKey = *event;
    long before = fText->GetLength();
    if (UInt8(theChar) == kTEBackspaceChar)
        DoBackspace();
    else if (keyCode == kFwdDeleteKey)
        DoFwdDelete();
    else
        DoNormalChar(theChar);
    // The end moves by the change in length. One letter typed over a selection of 10 to 13
    // shortens the text by 2, so the end goes from 13 to 11 and the range holds just that letter.
    if (fTyping) fNew.end = std::max(0L, fNew.end + fText->GetLength() - before);
    ReportChange(true);
}

void CTextEditTask::DoNormalChar(char theChar) { fText->TypeChar(theChar, fLastKey.modifiers); }

// Backspacing past the start of what was typed takes older characters: they
// join the front of the old text, and both ranges start before them.
void CTextEditTask::DoBackspace() {
    long start, end;
    fText->GetSelection(&start, &end);
    if (start == end && start <= fNew.start) {
        long offset = start;
        Str255 character;
        fText->GetCharBefore(&offset, character);
        if (character[0] > 0) {
            // Saved before TypeChar deletes it. If both ranges are empty at 10, backspacing over
            // one single-byte character moves both starts to 9; DoTyping then lowers the new end
            // to 9, while the old range becomes 9 to 10.
            AddBytes(&fOld.text, character + 1, character[0], true);
            fNew.start -= character[0];
            fOld.start -= character[0];
        }
    }
    fText->TypeChar(kTEBackspaceChar, fLastKey.modifiers);
}

// The character after the insertion point lies past the new range: it joins
// the end of the old text, and the new range keeps its end, which the
// shorter text would otherwise pull back. At the end of the text there is
// nothing after the insertion point, and nothing is deleted.
void CTextEditTask::DoFwdDelete() {
    long start, end;
    fText->GetSelection(&start, &end);
    if (start != end) {
        fText->TypeChar(kTEBackspaceChar, fLastKey.modifiers);
        return;
    }
    long offset = start;
    Str255 character;
    fText->GetCharAfter(&offset, character);
    if (character[0] == 0) return;
    AddBytes(&fOld.text, character + 1, character[0], false);
    fOld.end += character[0];
    if (fTyping) fNew.end += character[0];
    // Steps over the character and backspaces it away, so the insertion point ends where it began.
    fText->TypeChar(kTERightArrowChar, fLastKey.modifiers);
    fText->TypeChar(kTEBackspaceChar, fLastKey.modifiers);
}

void CTextEditTask::CancelTyping() {
    fTyping = false;
    // Redo will restore this selection.
    fText->GetSelection(&fNew.selStart, &fNew.selEnd);
}

void CTextEditTask::SelectionChanged() {
    // An undone task must keep the selection it recorded for Redo.
    if (!IsUndone()) CancelTyping();
}

// --- Ranges

void CTextEditTask::AddBytes(Handle* text, const unsigned char* bytes, long count, bool atFront) {
    if (!*text) *text = FailNIL(NewHandle(0));
    long size = GetHandleSize(*text);
    // Resized and checked before any byte moves, so a failure leaves the saved characters whole.
    SetHandleSize(*text, size + count);
    FailMemError();
    if (atFront) std::memmove(**text + count, **text, size_t(size));
    std::memcpy(**text + (atFront ? 0 : size), bytes, size_t(count));
}

void CTextEditTask::SaveRange(tRangeSelector which) {
    Range& range = RangeOf(which);
    Forget(&range.text);
    range.text = fText->CopyTextRange(range.start, range.end);
}

void CTextEditTask::DeleteRange(tRangeSelector which) {
    Range& range = RangeOf(which);
    fText->SetSelection(range.start, range.end, false);
    // Clear removes the characters without putting them on the clipboard.
    fText->PerformEditCommand(kClear);
}

void CTextEditTask::RestoreRange(tRangeSelector which, bool forget) {
    Range& range = RangeOf(which);
    fText->SetSelection(range.start, range.start, false);
    if (range.text) {
        // The insertion gets a bare pointer into the block, which must not move meanwhile.
        HLock(range.text);
        fText->InsertTextPtr(*range.text, GetHandleSize(range.text), true);
        HUnlock(range.text);
    }
    if (forget) Forget(&range.text);
    fText->SetSelection(range.selStart, range.selEnd, true);
}

void CTextEditTask::StoreToClip(tClipSelector which) {
    TextScrap::Empty();
    Handle data = which == kOldText ? fOld.text : fOldClip;
    // With nothing saved, the clipboard is left empty.
    if (data) TextScrap::PutData(kTextType, data);
    TextScrap::Changed();
}

// --- Undo and Redo

void CTextEditTask::Undo() {
    CTask::Undo();
    if (fChangesText) {
        if (fTyping) CancelTyping();
        fText->Prepare();
        // The new characters must be copied while they are still in the pane. The old ones are
        // inserted without being forgotten, since a later Undo needs them again and a redone Cut
        // or Copy puts them on the clipboard.
        SaveRange(kNewRange);
        DeleteRange(kNewRange);
        RestoreRange(kOldRange, false);
    }
    if (fUsesClipboard) StoreToClip(kOldClip);
    ReportChange(false);
}

void CTextEditTask::Redo() {
    fUndone = false;
    // Lets a redone run of typing be continued, as CanStillType answers true again.
    fTyping = fEditCommand == kTyping;
    if (fChangesText) {
        fText->Prepare();
        DeleteRange(kOldRange);
        // The saved copy can go, because the next Undo takes a fresh one from the pane.
        RestoreRange(kNewRange, true);
    }
    if (fUsesClipboard) StoreToClip(kOldText);
    ReportChange(true);
}

void CTextEditTask::ReportChange(bool done) {
    // The handles remain the task's own. newText is null after Do, typing and Redo, where the
    // positions alone describe the new range.
    TextChangeInfo info{fNew.text,  fNew.start, fNew.end, fNew.selStart, fNew.selEnd, fOld.text,
                        fOld.start, fOld.end,   fOld.selStart, fOld.selEnd, done};
    fText->BroadcastChange(CAbstractText::kTextChanged, &info);
}
