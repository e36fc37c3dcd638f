/*
 * Runs a text pane on a multi-style TextEdit record, so font, face and size belong to runs of
 * characters. Methods that change the record's text or styles share one path: Prepare, then the
 * TextEdit call inside a CEditTextSetAppearance block, then new bounds. Undoable commands are
 * wrapped in the task objects made at the end; these come back through PerformEditCommand, the
 * font setters and the run methods to do, undo and redo their work.
 */
#include "src/framework/text/CStyleText.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/text/CEditTextSetAppearance.h"
#include "src/framework/text/CStyleTEEditTask.h"
#include "src/framework/text/CStyleTEStyleTask.h"
#include "src/framework/text/TextScrap.h"
#include "src/framework/views/CScrollPane.h"

namespace {

constexpr short kHorizontalStep = 10;
// The size a style of size 0 takes.
constexpr short kDefaultFontSize = 12;
constexpr long kSingleSpacing = 50;
// The style tasks' names follow the edit tasks' five.
constexpr short kStyleNamesAfter = 5;

// If set-up fails, for instance while an edit task copies its text and runs, the half-made task is
// deleted and the caller gets null, so it must cope with having no task. The object is created
// outside the try, so a failure of new itself still reaches the caller.
template <typename Task, typename Init> Task* MakeTask(Init init) {
    auto* task = new Task;
    try {
        init(task);
    } catch (...) {
        delete task;
        return nullptr;
    }
    return task;
}

} // namespace

void CStyleText::IStyleText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                            short vPlace, SizingOption hSizing, SizingOption vSizing, short lineWidth) {
    IEditText(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing, lineWidth);
    IStyleTextX();
}

void CStyleText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CEditText::IViewTemp(enclosure, supervisor, data);
    IStyleTextX();
}

void CStyleText::IStyleTextX() {
    fFixedLineHeights = false;
    if (!fEnclosure) return;
    SetScales(1, 1);
    SetWholeLines(false);
    AdjustBounds();
}

void CStyleText::MakeMacTE() {
    LongRect interior;
    GetInterior(&interior);
    Rect r;
    FrameToQDR(&interior, &r);
    // TEStyleNew rather than TENew gives the record its runs. One rectangle serves as both
    // destination and view.
    fMacTE = FailNIL(TEStyleNew(&r, &r));
}

void CStyleText::Prepare() {
    CEditText::Prepare();
    EstablishBackgroundColors();
}

void CStyleText::SetScrollPane(CScrollPane* scrollPane) {
    CEditText::SetScrollPane(scrollPane);
    if (scrollPane) scrollPane->SetSteps(kHorizontalStep, kDefaultFontSize);
}

// --- Styles

void CStyleText::SetStyle(short mode, const TextStyle* style, bool redraw) {
    Prepare();
    {
        // The inner block ends the colour change right after the TextEdit call, so the layout and
        // Refresh below run with the port's own colour back.
        CEditTextSetAppearance appearance(this);
        TESetStyle(mode, style, redraw, fMacTE);
    }
    // A new font or size changes character widths and may move line breaks, so the lines are
    // worked out again before the bounds are adjusted.
    TECalText(fMacTE);
    SetSpacingCmd(fSpacingCmd);
    SetWholeLines(fWholeLines);
    AdjustBounds();
    if (redraw) Refresh();
}

void CStyleText::SetFontNumber(short font) {
    TextStyle style{};
    // The other fields stay zero without effect, because doFont makes TESetStyle read the font
    // alone.
    style.tsFont = font;
    SetStyle(doFont, &style, true);
}

void CStyleText::SetFontSize(short size) {
    TextStyle style{};
    style.tsSize = size;
    SetStyle(doSize, &style, true);
}

void CStyleText::SetFontStyle(short face) {
    TextStyle style{};
    style.tsFace = StyleField(face);
    // Toggling no bits would change nothing, so 0 goes without doToggle and replaces the face
    // outright.
    SetStyle(face ? short(doFace | doToggle) : short(doFace), &style, true);
}

void CStyleText::SetSpacingCmd(long /*command*/) {
    // Whatever command comes in, 50 is stored, so a style task that sets or restores another
    // spacing also ends here.
    fSpacingCmd = kSingleSpacing;
    SetWholeLines(fWholeLines);
    CalcAperture();
    AdjustBounds();
}

// --- Runs

StScrpHandle CStyleText::GetTheStyleScrap() {
    const TERec& te = **fMacTE;
    long runs = TENumStyles(te.selStart, te.selEnd, fMacTE);
    // A trial allocation of the size the scrap will need: three runs ask for three run records and
    // 2 bytes for the count. A shortage is reported here, before TextEdit starts to build the
    // scrap.
    Handle probe = NewHandleCanFail(runs * long(sizeof(ScrpSTElement)) + 2);
    if (!probe) Fail(memFullErr);
    DisposeHandle(probe);
    StScrpHandle styles = TEGetStyleScrapHandle(fMacTE);
    if (!styles) Fail(memFullErr);
    return styles;
}

void CStyleText::SetTheStyleScrap(long start, long end, StScrpHandle styles, bool redraw) {
    Prepare();
    {
        CEditTextSetAppearance appearance(this);
        TEUseStyleScrap(start, end, styles, redraw, fMacTE);
    }
    TECalText(fMacTE);
    AdjustBounds();
    if (redraw) Refresh();
}

void CStyleText::InsertWithStyles(const char* text, long length, StScrpHandle styles) {
    CheckInsertion(length, false);
    Prepare();
    {
        CEditTextSetAppearance appearance(this);
        TEStyleInsert(text, length, styles, fMacTE);
    }
    AdjustBounds();
}

// --- Editing

// A multi-style record puts its 'TEXT' and 'styl' on the scrap itself and
// pastes both from there.
void CStyleText::PerformEditCommand(long command) {
    Prepare();
    {
        CEditTextSetAppearance appearance(this);
        switch (command) {
        case kCutCommand:
        case kCopyCommand:
            // Must come before TECut or TECopy, which write the new data; emptying afterwards
            // would lose it.
            if (gClipboard) gClipboard->EmptyGlobalScrap();
            if (command == kCutCommand)
                TECut(fMacTE);
            else
                TECopy(fMacTE);
            if (gClipboard) gClipboard->UpdateDisplay();
            break;
        case kPasteCommand:
            // Measures the scrap's own text, because that is what TEStylePaste will insert.
            CheckInsertion(TextScrap::DataSize('TEXT'), true);
            TEStylePaste(fMacTE);
            break;
        case kClearCommand:
            TEDelete(fMacTE);
            break;
        default:
            break;
        }
    }
    AdjustBounds();
    ScrollToSelection();
}

CTextEditTask* CStyleText::MakeEditTask(long command) {
    return MakeTask<CStyleTEEditTask>(
        [&](CStyleTEEditTask* task) { task->IStyleTEEditTask(this, command, cFirstTaskIndex); });
}

CTextStyleTask* CStyleText::MakeStyleTask(long command) {
    // With a first index of 20, typing and the four edit commands use 20 to 24, and style tasks
    // use 25. An index below 1 means no names, passed on as 0.
    short index = cFirstTaskIndex >= 1 ? short(cFirstTaskIndex + kStyleNamesAfter) : short(0);
    return MakeTask<CStyleTEStyleTask>(
        [&](CStyleTEStyleTask* task) { task->IStyleTEStyleTask(this, command, index); });
}
