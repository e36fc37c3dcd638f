/*
 * Extends the plain edit task with a set of style runs for each of its two ranges. Saving a range
 * briefly selects it and asks the text for its runs; restoring one inserts characters and runs
 * together. While typing goes on, a deletion that reaches older text first extends the old runs
 * here, and then the base records and deletes the character. The task owns its run handles and
 * frees them when they are replaced, forgotten or when it is destroyed.
 */
#include "src/framework/text/CStyleTEEditTask.h"

#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/text/CStyleText.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr ResType kStyleType = 'styl';
constexpr size_t kRunsOffset = offsetof(StScrpRec, scrpStyleTab);
// From the line height through the face's filler byte.
constexpr size_t kComparedOffset = offsetof(ScrpSTElement, scrpHeight);
constexpr size_t kComparedBytes = 8;

void Forget(Handle* h) {
    if (*h) DisposeHandle(*h);
    *h = nullptr;
}

void Forget(StScrpHandle* styles) {
    if (*styles) DisposeHandle(reinterpret_cast<Handle>(*styles));
    *styles = nullptr;
}

// The pointer leads straight into a relocatable block, so it is good only until memory moves. Ask
// for it again after a resize.
char* RunBytes(StScrpHandle runs, long index) {
    return reinterpret_cast<char*>(*runs) + kRunsOffset + size_t(index) * sizeof(ScrpSTElement);
}

// Copied with memcpy because the runs follow a 16-bit count in the scrap, so a start may not be
// aligned for a direct 32-bit read.
SInt32 RunStart(StScrpHandle runs, long index) {
    SInt32 start;
    std::memcpy(&start, RunBytes(runs, index) + offsetof(ScrpSTElement, scrpStartChar), sizeof start);
    return start;
}

void SetRunStart(StScrpHandle runs, long index, SInt32 start) {
    std::memcpy(RunBytes(runs, index) + offsetof(ScrpSTElement, scrpStartChar), &start, sizeof start);
}

bool HasRuns(StScrpHandle runs) { return runs && *runs && (**runs).scrpNStyles > 0; }

// Runs taken from before the start of what was typed begin below 0.
void StartRunsAtZero(StScrpHandle runs) {
    if (!HasRuns(runs)) return;
    // Read once, since the loop overwrites run 0: starts of -2, 0 and 5 become 0, 2 and 7.
    SInt32 shift = RunStart(runs, 0);
    if (shift >= 0) return;
    for (short i = 0; i < (**runs).scrpNStyles; ++i) SetRunStart(runs, i, RunStart(runs, i) - shift);
}

} // namespace

CStyleTEEditTask::~CStyleTEEditTask() {
    Forget(&fOldClipStyles);
    Forget(&fOldStyles);
    Forget(&fNewStyles);
}

// The runs are taken as the base saves the selected text, so the record
// must be known first.
void CStyleTEEditTask::IStyleTEEditTask(CStyleText* text, long editCommand, short firstNameIndex) {
    fStyleText = text;
    fMacTE = text->GetMacTE();
    ITextEditTask(text, editCommand, firstNameIndex);
    // With no 'styl' on the clipboard this stays null, and StoreToClip then puts no runs beside
    // the old text.
    if (gClipboard && !gClipboard->GetData(kStyleType, &fOldClipStyles)) fOldClipStyles = nullptr;
}

ScrpSTElement CStyleTEEditTask::StyleElementAt(long offset, SInt32 start) const {
    TextStyle style{};
    short lineHeight = 0, ascent = 0;
    TEGetStyle(short(offset), &style, &lineHeight, &ascent, fMacTE);
    ScrpSTElement element;
    // Clears the filler byte too, which no assignment below sets but CheckNewStyle compares.
    std::memset(&element, 0, sizeof element);
    element.scrpStartChar = start;
    element.scrpHeight = lineHeight;
    element.scrpAscent = ascent;
    element.scrpFont = style.tsFont;
    element.scrpFace = style.tsFace;
    element.scrpSize = style.tsSize;
    element.scrpColor = style.tsColor;
    return element;
}

void CStyleTEEditTask::DoBackspace() {
    long start, end;
    fText->GetSelection(&start, &end);
    // At the front of the old range the base is about to take an older character, so its style
    // must be read before the base deletes it. If the style matches the first run, that run's
    // start moves from 0 to -1; otherwise a new run starting at -1 goes before it.
    if (start == end && start > 0 && start == fOld.start && HasRuns(fOldStyles)) {
        SInt32 first = RunStart(fOldStyles, 0);
        if (!CheckNewStyle(StyleElementAt(start - 1, first - 1), fOldStyles, true))
            SetRunStart(fOldStyles, 0, first - 1);
    }
    CTextEditTask::DoBackspace();
}

void CStyleTEEditTask::DoFwdDelete() {
    long start, end;
    fText->GetSelection(&start, &end);
    if (start == end && start < fText->GetLength() && HasRuns(fOldStyles)) {
        // The character's place in the saved text, on the runs' own scale. If an old range of 10
        // to 13 has grown to 9 to 13 by one backspace, the first run starts at -1 and this gives
        // -1 + 4 = 3.
        SInt32 after = RunStart(fOldStyles, 0) + SInt32(fOld.end - fOld.start);
        CheckNewStyle(StyleElementAt(start, after), fOldStyles, false);
    }
    CTextEditTask::DoFwdDelete();
}

bool CStyleTEEditTask::CheckNewStyle(const ScrpSTElement& element, StScrpHandle runs, bool atFront) {
    if (!runs || !*runs) return false;
    short count = (**runs).scrpNStyles;
    const char* compared = reinterpret_cast<const char*>(&element) + kComparedOffset;
    // A matching neighbour can cover the new character. At the back nothing more is needed, as a
    // run lasts until the next start or the end of the text; at the front the caller moves the
    // run's start.
    if (count > 0 && std::memcmp(RunBytes(runs, atFront ? 0 : count - 1) + kComparedOffset, compared,
                                 kComparedBytes) == 0)
        return false;
    // Grown before anything is written, so a failure leaves the runs and their count as they were.
    SetHandleSize(reinterpret_cast<Handle>(runs), Size(kRunsOffset + (count + 1) * sizeof(ScrpSTElement)));
    FailMemError();
    if (atFront) std::memmove(RunBytes(runs, 1), RunBytes(runs, 0), size_t(count) * sizeof(ScrpSTElement));
    std::memcpy(RunBytes(runs, atFront ? 0 : count), &element, sizeof element);
    (**runs).scrpNStyles = short(count + 1);
    return true;
}

// The selection is borrowed to take the range's runs, then put back.
void CStyleTEEditTask::SaveRange(tRangeSelector which) {
    CTextEditTask::SaveRange(which);
    const Range& range = RangeOf(which);
    long start, end;
    fText->GetSelection(&start, &end);
    fText->SetSelection(range.start, range.end, false);
    // Held locally until the selection is back, so a failure leaves the range's earlier runs in
    // place.
    StScrpHandle runs = nullptr;
    try {
        runs = fStyleText->GetTheStyleScrap();
    } catch (...) {
        fText->SetSelection(start, end, false);
        throw;
    }
    fText->SetSelection(start, end, false);
    Forget(&RunsOf(which));
    RunsOf(which) = runs;
}

void CStyleTEEditTask::RestoreRange(tRangeSelector which, bool forget) {
    Range& range = RangeOf(which);
    Handle text = range.text;
    StScrpHandle runs = RunsOf(which);
    // Ownership passes to the locals before the insertion can fail, so the texts are freed once,
    // here, and the destructor finds null.
    if (forget) {
        range.text = nullptr;
        RunsOf(which) = nullptr;
    }
    try {
        if (text && GetHandleSize(text) > 0) {
            // This changes the saved runs themselves, even when they are kept. Later deletions
            // still fit, because they count from the first run's start, whatever it is.
            StartRunsAtZero(runs);
            fText->SetSelection(range.start, range.start, false);
            HLock(text);
            fStyleText->InsertWithStyles(*text, GetHandleSize(text), runs);
            HUnlock(text);
            fText->Refresh();
        }
    } catch (...) {
        if (forget) {
            Forget(&text);
            Forget(&runs);
        }
        throw;
    }
    if (forget) {
        Forget(&text);
        Forget(&runs);
    }
    fText->SetSelection(range.selStart, range.selEnd, true);
}

void CStyleTEEditTask::StoreToClip(tClipSelector which) {
    // The base empties the clipboard before putting its text there, so the runs have to follow it.
    CTextEditTask::StoreToClip(which);
    Handle styles = which == kOldText ? reinterpret_cast<Handle>(fOldStyles) : fOldClipStyles;
    if (styles && gClipboard) gClipboard->PutData(kStyleType, styles);
}
