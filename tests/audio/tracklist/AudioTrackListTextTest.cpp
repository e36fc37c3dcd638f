// What the track list says: the pause column's texts, the text it copies and
// drags, and the empty list's text.
#include "tests/audio/tracklist/AudioTrackListFixture.h"

#include "base/MacMemory.h"
#include "src/framework/clipboard/CClipboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace audiotracklist {
namespace {

// These tests check what the track list shows as text. Pauses are compared as strings through a
// static call, and the copied text is read twice, once from the list and once from the clipboard
// after a copy command. The empty list's text is judged from a picture: the window is dumped to a
// PNG, ImageMagick trims the background, and the remaining rows must lie where the text or the
// first track row belongs. Events are run before each dump, so the window has had its chance to
// draw.
std::string Utf8(const TCFString& text) {
    char buffer[1024];
    return text.UTF8(sizeof buffer, buffer);
}

TEST_F(AudioTrackListTest, PausesShowAsSecondsAndTenthsOrWithFrames) {
    const std::string unit = Utf8(TCFString(8101, 54));
    // The unit is appended to each expected text below, so an empty one would let a missing unit
    // pass unnoticed.
    ASSERT_FALSE(unit.empty());
    struct Case {
        long sectors;
        bool detailed;
        const char* shown;
    };
    // A second has 75 sectors. 187 is 2 seconds and 37 sectors, just under five tenths, and shows
    // 2.5 or 02:37. 149 stays at 1.9 and does not carry to 2, and 5 sectors still count as no
    // pause in both forms.
    const Case cases[] = {
        {0, false, "0"},      {3, false, "0"},     {5, false, "0"},      {6, false, "0.1"},
        {150, false, "2"},    {151, false, "2.1"}, {152, false, "2.1"},  {153, false, "2.1"},
        {154, false, "2.1"},  {187, false, "2.5"}, {149, false, "1.9"},  {75 * 61, false, "61"},
        {5, true, "00:00"},   {187, true, "02:37"}, {4500 + 76, true, "01:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sectors) + (c.detailed ? " detailed" : ""));
        EXPECT_EQ(Utf8(CXAudioTrackList::PauseText(c.sectors, c.detailed)), c.shown + unit);
    }
}

TEST_F(AudioTrackListTest, CopyGivesTheSelectedRowsOrEveryRowOneLineEach) {
    struct Case {
        const char* what;
        std::vector<short> selected;
        bool detailed;
        const char* text;
    };
    // With nothing selected the text holds every row, so a copy is never empty while there are
    // tracks. Every row ends in a carriage return, the last one too, and detailed time adds the
    // frames.
    const Case cases[] = {
        {"nothing selected", {}, false, "1\tMorning\t03:12\r2\tNoon\t04:05\r3\tEvening\t00:59\r"},
        {"two rows selected", {0, 2}, false, "1\tMorning\t03:12\r3\tEvening\t00:59\r"},
        {"detailed time", {1}, true, "2\tNoon\t04:05:30\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXAudioTrackList* list = List(DocumentWindow(Rect{100, 100, 300, 540}), ThreeTracks());
        SelectRows(list, c.selected);
        list->SetShowDetailedTime(c.detailed);
        EXPECT_EQ(Utf8(list->GetText()), c.text);

        list->DoCommand(CXAudioTrackList::kCopyCommand);
        ASSERT_NE(gClipboard, nullptr);
        Handle data = nullptr;
        ASSERT_TRUE(gClipboard->GetData('utxt', &data));
        // The handle holds 16-bit units without a terminator, so the length is the byte size
        // halved. The string is read after the handle is disposed.
        TCFString copied(GetHandleSize(data) / 2, reinterpret_cast<const unsigned short*>(*data));
        DisposeHandle(data);
        EXPECT_EQ(Utf8(copied), c.text);
    }
}

// The rows of the empty list's text, found by trimming the window's picture
// to what is not background.
struct Ink {
    // No ink and a failed dump or conversion both leave -1 and 0, which the range checks in the
    // test reject.
    int top = -1;
    int height = 0;
};

Ink InkOf(CWindow* window) {
    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-audio-empty-" + std::to_string(getpid()) + ".png");
    if (HeadlessPresenter::DumpWindowPNG(window->GetMacWindow(), dump.c_str()) != noErr) return {};
    std::string command = "convert '" + dump.string() + "' -fuzz 10% -trim -format '%h %Y' info: 2>/dev/null";
    Ink ink;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        // Height comes before top, as in the format given to convert. A partial match may have
        // filled one field, so both are reset.
        if (std::fscanf(pipe, "%d %d", &ink.height, &ink.top) != 2) ink = {};
        pclose(pipe);
    }
    std::filesystem::remove(dump);
    return ink;
}

TEST_F(AudioTrackListTest, AnEmptyListShowsItsTextAQuarterDownUntilTheFirstTrackComes) {
    if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    CWindow* window = DocumentWindow(Rect{100, 100, 300, 540});
    CXAudioTrackList* list = List(window, {});
    RunEvents();
    fApplication->Process1Event();
    ASSERT_FALSE(TCFString(233, 3).IsEmpty());
    Ink empty = InkOf(window);
    // The list lies 10 down in the window and is 160 high.
    EXPECT_GE(empty.top, 10 + 160 / 4);
    // The list's top at 10 plus a quarter of 160 is 50, so the first inked row must be one of 50
    // to 61.
    EXPECT_LT(empty.top, 10 + 160 / 4 + 12);
    EXPECT_GT(empty.height, 0);

    // The track goes straight into the list's array. The list has to notice the change by itself,
    // for the row count and for the drawing.
    auto* tracks = static_cast<CVoidPtrArray*>(list->GetArray());
    tracks->Add(MakeTrack({"Morning", "AIFF file", 4500, 150}));
    RunEvents();
    fApplication->Process1Event();
    EXPECT_EQ(list->GetRowCount(), 1);
    Ink oneRow = InkOf(window);
    // Now only the row at the list's top has ink.
    EXPECT_GE(oneRow.top, 10);
    EXPECT_LE(oneRow.top + oneRow.height, 10 + CXAudioTrackList::kRowHeight);
}

} // namespace
} // namespace audiotracklist
