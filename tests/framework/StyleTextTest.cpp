// Styled text: typing, deleting, cutting and pasting undo with each
// character's own style; the removed runs merge neighbours of one style;
// style changes undo run by run; what the scrap's 'styl' may hold; the
// names of the tasks; and a picture of text in several styles.
#include "tests/framework/PaneFixture.h"
#include "tests/support/GoldenPicture.h"

#include "base/MacMemory.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/scrap/Scrap.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/text/CStyleTEEditTask.h"
#include "src/framework/text/CStyleTEStyleTask.h"
#include "src/framework/text/CStyleText.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

constexpr Byte kBackspaceKey = 0x33;
constexpr short kMonaco = 4;
constexpr short kTimes = 20;
constexpr ResType kTextType = 'TEXT';
constexpr ResType kStyleType = 'styl';

// Keeps the last task handed up, as the application does.
class TaskKeeper : public CBureaucrat {
public:
    explicit TaskKeeper(CBureaucrat* supervisor) : CBureaucrat(supervisor) {}
    void Notify(CTask* task) override { Keep(task); }
    void NotifyClean(CTask* task) override { Keep(task); }
    // The same task may be handed up more than once. Resetting the pointer with the task it
    // already holds would delete that task and keep a dangling pointer, hence the test. A
    // different task deletes the one before it, so a pointer got from Task() lasts only until the
    // next task arrives or Drop is called.
    void Keep(CTask* task) {
        if (fTask.get() != task) fTask.reset(task);
    }
    CTask* Task() const { return fTask.get(); }
    void Drop() { fTask.reset(); }

private:
    std::unique_ptr<CTask> fTask;
};

// Lets a test count the runs the edit task keeps of what it removed.
class ProbeEditTask : public CStyleTEEditTask {
public:
    // The count is read from the saved style scrap itself; a task that has saved no styles yet
    // counts as 0.
    short RemovedRuns() const { return fOldStyles ? (**fOldStyles).scrpNStyles : short(0); }
};

class ProbeStyleText : public CStyleText {
public:
    // Replacing the factory makes the text build the probe for its edits, which is why a test may
    // cast the kept task to ProbeEditTask. The name index is read when the task is made, so a
    // later change of cFirstTaskIndex does not reach it.
    CTextEditTask* MakeEditTask(long command) override {
        auto* task = new ProbeEditTask;
        task->IStyleTEEditTask(this, command, cFirstTaskIndex);
        return task;
    }
};

// One run of a scrap as the engine writes it.
ScrpSTElement Element(SInt32 start, short height, short ascent, short font, StyleField face, short size,
                      RGBColor color = {}) {
    ScrpSTElement e;
    // Clearing the whole struct also zeroes the filler beside the face, so that two elements can
    // be compared with memcmp.
    std::memset(&e, 0, sizeof e);
    e.scrpStartChar = start;
    e.scrpHeight = height;
    e.scrpAscent = ascent;
    e.scrpFont = font;
    e.scrpFace = face;
    e.scrpSize = size;
    e.scrpColor = color;
    return e;
}

// Builds a style scrap: the count, then the runs packed behind it. An empty list gives a block
// with only the count, 0. The caller owns the handle and has to dispose of it.
StScrpHandle MakeRuns(const std::vector<ScrpSTElement>& elements) {
    Handle h = NewHandleClear(Size(offsetof(StScrpRec, scrpStyleTab) + elements.size() * sizeof(ScrpSTElement)));
    auto runs = reinterpret_cast<StScrpHandle>(h);
    (**runs).scrpNStyles = short(elements.size());
    if (!elements.empty())
        std::memcpy(*h + offsetof(StScrpRec, scrpStyleTab), elements.data(), elements.size() * sizeof(ScrpSTElement));
    return runs;
}

// The run is copied out, so the result stays good when the handle's block later moves or goes. The
// index is not checked against the count.
ScrpSTElement RunOf(StScrpHandle runs, short index) {
    ScrpSTElement e;
    std::memcpy(&e, reinterpret_cast<char*>(*runs) + offsetof(StScrpRec, scrpStyleTab) + index * sizeof e,
                sizeof e);
    return e;
}

// A missing flavor gives "(none)", which keeps it apart from one that is there but empty. The size
// is asked first so that the buffer fits the data exactly.
std::string FlavorOf(ResType type) {
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    Size size = 0;
    if (GetScrapFlavorSize(scrap, type, &size) != noErr) return "(none)";
    std::string data(size_t(size), '\0');
    GetScrapFlavorData(scrap, type, &size, data.data());
    return data;
}

// The flavor joins whatever the current scrap holds, so a test that wants only its own flavors
// clears the scrap first. A failed ASSERT leaves just this helper; the test that called it runs
// on, marked as failed.
void PutFlavor(ResType type, const void* data, Size size) {
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    ASSERT_EQ(PutScrapFlavor(scrap, type, kScrapFlavorMaskNone, size, data), noErr);
}

// Puts a styled text in a window with a TaskKeeper as its supervisor. Keys and commands go into
// the text, the tasks they make end up in the keeper, and a test then calls Undo and Redo on them
// by hand through Task().
class StyleText : public panes::PanesTest {
protected:
    // The scrap is emptied before the clipboard object is made, so nothing from an earlier test is
    // there when it starts. The keeper comes last because it needs the window as its supervisor.
    void SetUp() override {
        PanesTest::SetUp();
        ClearCurrentScrap();
        fClipboard = std::make_unique<CClipboard>(false);
        gClipboard = fClipboard.get();
        fWindow = Window(300, 200);
        fKeeper = std::make_unique<TaskKeeper>(fWindow);
    }
    // The kept task goes first, while the text and the clipboard it worked on still exist. The
    // task index is static and would otherwise carry over into the next test. The keeper itself
    // outlives the base class's teardown because the text was given it as supervisor. The null
    // test covers a SetUp that stopped before making it.
    void TearDown() override {
        if (fKeeper) fKeeper->Drop();
        CAbstractText::cFirstTaskIndex = 0;
        gClipboard = nullptr;
        fClipboard.reset();
        ClearCurrentScrap();
        PanesTest::TearDown();
        fKeeper.reset();
    }

    template <class T = CStyleText> T* MakeText(const char* text, short width = 260, short height = 150) {
        auto* pane = new T;
        pane->IStyleText(fWindow, fKeeper.get(), width, height, 10, 10, sizFIXEDSTICKY, sizFIXEDSTICKY, 0);
        // The length comes from strlen, so the text ends at the first zero byte.
        pane->SetTextPtr(text, long(std::strlen(text)));
        fText = pane;
        return pane;
    }
    // Faces given per character from the start.
    void SetFaces(const std::vector<StyleField>& faces) {
        // Each character is selected and styled by itself, so the last one is left selected: four
        // faces end with 3 to 4 selected. Tests therefore call Select before they type or give a
        // command.
        for (size_t i = 0; i < faces.size(); ++i) {
            fText->SetSelection(long(i), long(i + 1), false);
            TextStyle style{};
            style.tsFace = faces[i];
            fText->SetStyle(doFace, &style, false);
        }
    }
    // Gives one face for each character rather than for each run, so a comparison does not depend
    // on how the text splits its runs.
    std::vector<StyleField> Faces() {
        std::vector<StyleField> faces;
        for (long i = 0; i < fText->GetLength(); ++i) {
            TextStyle style{};
            fText->GetCharStyle(i, &style);
            faces.push_back(style.tsFace);
        }
        return faces;
    }
    // The length is passed on its own because the characters in the handle are not taken to end in
    // a zero. The copy stays good after later edits.
    std::string Text() { return std::string(*fText->GetTextHandle(), size_t(fText->GetLength())); }
    void Key(char c, Byte keyCode = 0) {
        // The character goes in the low byte of the message and the key code in the byte above it,
        // so 0x08 on key 0x33 gives 0x3308. Without the UInt8 cast a character above 0x7F would be
        // sign-extended and overwrite the key code.
        EventRecord event{keyDown, UInt32(UInt8(c)) | (UInt32(keyCode) << 8), 0, {}, 0};
        fText->DoKeyDown(c, keyCode, &event);
    }
    void Type(const char* keys) {
        for (const char* k = keys; *k; ++k) Key(*k);
    }
    void Backspace(int times) {
        for (int i = 0; i < times; ++i) Key(char(kTEBackspaceChar), kBackspaceKey);
    }
    void Select(long start, long end) {
        fText->SetSelection(start, end, false);
        fText->SelectionChanged();
    }
    CTask* Task() { return fKeeper->Task(); }

    std::unique_ptr<CClipboard> fClipboard;
    CWindow* fWindow = nullptr;
    std::unique_ptr<TaskKeeper> fKeeper;
    CStyleText* fText = nullptr;
};

// --- Undo of edits

TEST_F(StyleText, BackspacingPastTypedCharactersUndoesWithTheOlderCharactersStyles) {
    MakeText("abcd");
    SetFaces({bold, italic, 0, underline});
    Select(2, 2);
    Type("XYZ");
    // From "abXYZcd" the first three backspaces take only what was just typed, Z, Y and X. The
    // last two go on into b and a, which were there before and whose styles the task must save.
    Backspace(5);
    ASSERT_EQ(Text(), "cd");
    ASSERT_NE(Task(), nullptr);

    // One Undo takes back the typing and the deleting together: "ab" returns, the typed letters do
    // not, and the insertion point goes back to 2.
    Task()->Undo();
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(Faces(), (std::vector<StyleField>{bold, italic, 0, underline}));
    long start, end;
    fText->GetSelection(&start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);

    Task()->Redo();
    EXPECT_EQ(Text(), "cd");
    EXPECT_EQ(Faces(), (std::vector<StyleField>{0, underline}));
    // A second Undo shows that Redo leaves the saved styles usable.
    Task()->Undo();
    EXPECT_EQ(Faces(), (std::vector<StyleField>{bold, italic, 0, underline}));
}

TEST_F(StyleText, ForwardDeletingUndoesWithEachCharactersStyle) {
    MakeText("abcd");
    SetFaces({0, bold, italic, underline});
    Select(1, 1);
    // The insertion point stays at 1: the first key takes b, and the second takes c, which has
    // moved up to it. The saved characters thus grow at their end, where backspacing grows them at
    // their front.
    for (int i = 0; i < 2; ++i) Key(char(kTEForwardDeleteChar), CTextEditTask::kFwdDeleteKey);
    ASSERT_EQ(Text(), "ad");
    Task()->Undo();
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(Faces(), (std::vector<StyleField>{0, bold, italic, underline}));
}

// The runs of what backspacing removed: a neighbour with the line height,
// ascent, font and face of the run beside it only widens that run.
TEST_F(StyleText, DeletedNeighboursOfOneStyleAreOneRun) {
    auto* text = MakeText<ProbeStyleText>("aabbc");
    SetFaces({bold, bold, 0, 0, italic});
    struct Case {
        long caret;
        int backspaces;
        short runs;
    } cases[] = {
        {4, 2, 1}, // b b: the insertion point's own style
        {4, 4, 2}, // b b, then a a in bold
        {5, 5, 3}, // c, b b, a a
    };
    for (const Case& c : cases) {
        // Text and faces are set anew in each pass, so every count starts from the same five
        // characters.
        text->SetTextPtr("aabbc", 5);
        SetFaces({bold, bold, 0, 0, italic});
        Select(c.caret, c.caret);
        Backspace(c.backspaces);
        // The cast succeeds only because the text is a ProbeStyleText, whose MakeEditTask builds
        // the probe.
        auto* task = dynamic_cast<ProbeEditTask*>(Task());
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->RemovedRuns(), c.runs) << c.caret << " " << c.backspaces;
        task->Undo();
        EXPECT_EQ(Text(), "aabbc");
        EXPECT_EQ(Faces(), (std::vector<StyleField>{bold, bold, 0, 0, italic}));
        // Without dropping the task, the next pass could find this one still in the keeper.
        fKeeper->Drop();
    }
}

// Only line height, ascent, font and face (8 bytes with the filler) tell
// two runs apart; size and colour do not.
TEST_F(StyleText, CheckNewStyleComparesLineHeightAscentFontAndFace) {
    MakeText("x");
    CStyleTEEditTask task;
    task.IStyleTEEditTask(fText, CTextEditTask::kTyping, 0);
    const ScrpSTElement kEdge = Element(0, 15, 12, kTimes, bold, 12, RGBColor{0, 0, 0});
    struct Case {
        const char* what;
        ScrpSTElement element;
        // True compares with the first run and adds in front of it, as backspacing needs; false
        // compares with the last run and adds behind it, as forward deleting needs.
        bool atFront;
        bool added;
    } cases[] = {
        {"same", Element(-1, 15, 12, kTimes, bold, 12), true, false},
        {"other colour", Element(-1, 15, 12, kTimes, bold, 12, RGBColor{0xFFFF, 0, 0}), true, false},
        {"other size", Element(3, 15, 12, kTimes, bold, 14), false, false},
        {"other face", Element(-1, 15, 12, kTimes, italic, 12), true, true},
        {"other font", Element(3, 15, 12, kMonaco, bold, 12), false, true},
        {"other height", Element(3, 18, 12, kTimes, bold, 12), false, true},
        {"other ascent", Element(-1, 15, 13, kTimes, bold, 12), true, true},
    };
    for (const Case& c : cases) {
        // Only the run at the tested end is Times bold; the one at the other end is plain Monaco.
        // A comparison with the wrong end would take "same" for a new style and add it.
        StScrpHandle runs = c.atFront ? MakeRuns({kEdge, Element(2, 15, 12, kMonaco, 0, 9)})
                                      : MakeRuns({Element(0, 15, 12, kMonaco, 0, 9), Element(2, 15, 12, kTimes, bold, 12)});
        EXPECT_EQ(task.CheckNewStyle(c.element, runs, c.atFront), c.added) << c.what;
        EXPECT_EQ((**runs).scrpNStyles, c.added ? 3 : 2) << c.what;
        if (c.added) {
            // The starts are kept as given, not renumbered. Adding in front turns starts 0, 2 into
            // -1, 0, 2, and adding behind gives 0, 2, 3, so the run that starts at 0 is found at
            // index 1 or index 0.
            ScrpSTElement placed = RunOf(runs, c.atFront ? 0 : 2);
            EXPECT_EQ(std::memcmp(&placed, &c.element, sizeof placed), 0) << c.what;
            EXPECT_EQ(RunOf(runs, c.atFront ? 1 : 0).scrpStartChar, 0) << c.what;
        }
        DisposeHandle(reinterpret_cast<Handle>(runs));
    }
}

TEST_F(StyleText, UndoOfCutRestoresTheTextAndTheClipboardsOldTextAndStyles) {
    MakeText("abcd");
    SetFaces({0, bold, italic, 0});
    const char kOldText[] = "old";
    StScrpHandle oldRuns = MakeRuns({Element(0, 15, 12, kMonaco, underline, 12)});
    // The bytes are copied before the handle is disposed of, because they are needed again to
    // check what Undo puts back.
    std::string oldStyles(reinterpret_cast<char*>(*oldRuns), size_t(GetHandleSize(Handle(oldRuns))));
    // Three bytes, so the array's closing zero stays out of the scrap.
    PutFlavor(kTextType, kOldText, 3);
    PutFlavor(kStyleType, oldStyles.data(), Size(oldStyles.size()));
    DisposeHandle(Handle(oldRuns));

    Select(1, 3);
    // The cut overwrites both flavors of the scrap, so the task has to keep the old text and the
    // old styles for Undo, beside the characters it took from the text.
    fText->DoCommand(kCutCommand);
    ASSERT_EQ(Text(), "ad");
    ASSERT_EQ(FlavorOf(kTextType), "bc");
    // Kept so that Redo can be held to the very bytes the first cut wrote.
    std::string cutStyles = FlavorOf(kStyleType);

    Task()->Undo();
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(Faces(), (std::vector<StyleField>{0, bold, italic, 0}));
    EXPECT_EQ(FlavorOf(kTextType), "old");
    EXPECT_EQ(FlavorOf(kStyleType), oldStyles);

    Task()->Redo();
    EXPECT_EQ(Text(), "ad");
    EXPECT_EQ(FlavorOf(kTextType), "bc");
    EXPECT_EQ(FlavorOf(kStyleType), cutStyles);
}

TEST_F(StyleText, UndoOfPasteBringsBackTheReplacedCharactersStyles) {
    MakeText("abcd");
    SetFaces({0, bold, italic, 0});
    // Only text is put on the scrap, with no styles. Three characters replace two, so Undo has to
    // remove three and bring back b and c, each with its own face.
    PutFlavor(kTextType, "XYZ", 3);
    Select(1, 3);
    fText->DoCommand(kPasteCommand);
    ASSERT_EQ(Text(), "aXYZd");
    Task()->Undo();
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(Faces(), (std::vector<StyleField>{0, bold, italic, 0}));
}

// --- Style changes

TEST_F(StyleText, StyleChangesUndoRunByRunAndRedoOfPlainMakesMixedFacesPlain) {
    MakeText("abcd");
    struct Case {
        long command;
        std::vector<StyleField> done;
    } cases[] = {
        {30, {0, 0, 0, 0}},
        {31, {bold, bold | italic, bold | underline, bold}},
        {32, {italic, italic, italic | underline, italic}},
    };
    for (const Case& c : cases) {
        // The faces are mixed on purpose. Command 32 leaves b italic instead of switching it off,
        // and merely taking italic away again on Undo would strip b of the italic it had before.
        // After command 30 nothing in the text tells the old faces, so Undo needs a record of each
        // run.
        SetFaces({0, italic, underline, 0});
        Select(0, 4);
        fText->DoCommand(c.command);
        EXPECT_EQ(Faces(), c.done) << c.command;
        Task()->Undo();
        EXPECT_EQ(Faces(), (std::vector<StyleField>{0, italic, underline, 0})) << c.command;
        Task()->Redo();
        EXPECT_EQ(Faces(), c.done) << c.command;
    }
}

TEST_F(StyleText, SpacingStaysSingle) {
    MakeText("one\rtwo");
    // Measured before the command, so the test sees a change in the lines themselves and not just
    // in the command reported.
    long height = fText->GetHeight(1, 2);
    fText->SetSpacingCmd(52);
    EXPECT_EQ(fText->GetSpacingCmd(), 50);
    EXPECT_EQ(fText->GetHeight(1, 2), height);
}

// Typing is the first name, Cut to Clear the four after it; style changes
// the one after those.
TEST_F(StyleText, TasksAreNamedFromTheFirstTaskIndex) {
    MakeText("abcd");
    struct Case {
        // With a first index of 7, Cut is 7 + 1 = 8 and a style change is 7 + 5 = 12. A first
        // index of 0 means no names: the tasks then report 0 instead of counting on from it.
        short first;
        long command;
        short name;
    } cases[] = {
        {0, kCutCommand, 0}, {0, 31, 0},          {1, kCutCommand, 2},   {1, kCopyCommand, 3},
        {1, kPasteCommand, 4}, {1, kClearCommand, 5}, {1, 31, 6},         {1, 41, 6},
        {7, kCutCommand, 8}, {7, 30, 12},
    };
    for (const Case& c : cases) {
        CAbstractText::cFirstTaskIndex = c.first;
        ClearCurrentScrap();
        // Cut and Copy in earlier passes replace the scrap, so each pass starts with one known
        // character for Paste to use.
        PutFlavor(kTextType, "x", 1);
        Select(0, 2);
        fText->DoCommand(c.command);
        ASSERT_NE(Task(), nullptr);
        EXPECT_EQ(Task()->GetNameIndex(), c.name) << c.first << " " << c.command;
        // Dropping the task lets the null check in the next pass prove that its own command made
        // one.
        fKeeper->Drop();
    }
    CAbstractText::cFirstTaskIndex = 3;
    Select(0, 0);
    Key('x');
    EXPECT_EQ(Task()->GetNameIndex(), 3);
}

// --- The scrap's styles

// Scripts may put any 'styl' beside the text: it is used only when every
// run it counts is there and the starts rise within the text; otherwise the
// text takes the insertion point's style.
TEST_F(StyleText, PastedStylesAreUsedOnlyWhenWhole) {
    const ScrpSTElement kBold = Element(0, 15, 12, 0, bold, 12);
    const ScrpSTElement kItalic = Element(1, 15, 12, 0, italic, 12);
    struct Case {
        const char* what;
        std::vector<ScrpSTElement> runs;
        short claimed; // the count written, when not the runs there
        // The faces of all of "aXY", so the first is the underline of a. In "whole" the starts 0
        // and 1 give X bold and Y italic. "a run short" counts three runs but holds the bytes of
        // two, and a start of 3 lies beyond the two pasted characters; such scraps leave X and Y
        // underlined like a.
        std::vector<StyleField> faces;
    } cases[] = {
        {"whole", {kBold, kItalic}, 0, {underline, bold, italic}},
        {"a run short", {kBold, kItalic}, 3, {underline, underline, underline}},
        {"starts fall", {Element(1, 15, 12, 0, bold, 12), Element(0, 15, 12, 0, italic, 12)}, 0,
         {underline, underline, underline}},
        {"start past the text", {kBold, Element(3, 15, 12, 0, italic, 12)}, 0, {underline, underline, underline}},
        {"no runs", {}, 0, {underline, underline, underline}},
    };
    MakeText("a");
    for (const Case& c : cases) {
        fText->SetTextPtr("a", 1);
        SetFaces({underline});
        ClearCurrentScrap();
        PutFlavor(kTextType, "XY", 2);
        StScrpHandle runs = MakeRuns(c.runs);
        // Only the count is changed. The flavor is still put with the handle's real size, which is
        // what shows that a run is lacking.
        if (c.claimed) (**runs).scrpNStyles = c.claimed;
        PutFlavor(kStyleType, *reinterpret_cast<Handle>(runs), GetHandleSize(Handle(runs)));
        DisposeHandle(Handle(runs));
        Select(1, 1);
        fText->DoCommand(kPasteCommand);
        EXPECT_EQ(Text(), "aXY") << c.what;
        EXPECT_EQ(Faces(), c.faces) << c.what;
        fKeeper->Drop();
    }
}

// --- Picture

TEST_F(StyleText, StyledTextAsTheGoldenShows) {
    MakeText("Plain bold italic underlined\rMonaco Times large\rcondensed extended red", 280, 180);
    struct Run {
        // Offsets run from the first character to just past the last: "bold" is 6 to 10. A return
        // counts as one character, so "Monaco" on the second line starts at 29.
        long start, end;
        // Tells which field of the style is applied; the zeros in the other fields then have no
        // effect.
        short mode;
        TextStyle style;
    } runs[] = {
        {6, 10, doFace, TextStyle{0, bold, 0, {}}},
        {11, 17, doFace, TextStyle{0, italic, 0, {}}},
        {18, 28, doFace, TextStyle{0, underline, 0, {}}},
        {29, 35, doFont, TextStyle{kMonaco, 0, 0, {}}},
        {36, 41, doFont, TextStyle{kTimes, 0, 0, {}}},
        {42, 47, doSize, TextStyle{0, 0, 24, {}}},
        {48, 57, doFace, TextStyle{0, condense, 0, {}}},
        {58, 66, doFace, TextStyle{0, extend, 0, {}}},
        {67, 70, doColor, TextStyle{0, 0, 0, RGBColor{0xDDDD, 0, 0}}},
    };
    for (const Run& r : runs) {
        fText->SetSelection(r.start, r.end, false);
        fText->SetStyle(r.mode, &r.style, false);
    }
    // An empty selection at the start keeps highlighting out of the picture.
    fText->SetSelection(0, 0, false);
    Rect all{0, 0, 200, 300};
    // The whole 300 by 200 window is marked for drawing, so the update paints everything once with
    // the final styles.
    InvalWindowRect(fWindow->GetMacWindow(), &all);
    fWindow->Update();

    // The process id in the name keeps test processes running side by side from writing over each
    // other's picture.
    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-styled-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(fWindow->GetMacWindow(), dump.c_str()), noErr);
    // The copy is made before the comparison, so the picture is kept also when it differs or when
    // compare is not installed.
    if (const char* keep = std::getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(dump, std::filesystem::path(keep) / "styled-text.png",
                                   std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) {
        // GTEST_SKIP leaves the test at once, so the picture has to be removed before it.
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    golden::Comparison result =
        golden::Compare(kavortest::SourceDir() + "/tests/framework/golden/styled-text.png", dump);
    std::filesystem::remove(dump);
    EXPECT_EQ(result.differingPixels, "0");
    EXPECT_EQ(result.status, 0);
}

} // namespace
