// Disclosure triangles in the outline file list, clicked through the
// program's whole road from the headless presenter: Option opens every
// folder inside, a click released off the triangle changes nothing, and the
// click after a triangle click is never taken for a double click.
#include "tests/ui/FileListPaneFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace filelist {
namespace {

class TriangleTest : public FileListPaneTest {
protected:
    // The window's picture as bytes, once it has drawn what was pending.
    std::string Picture() {
        fPane->GetWindow()->Update();
        std::filesystem::path file =
            std::filesystem::path(Path()) / ("window-" + std::to_string(fPictures++) + ".png");
        EXPECT_EQ(HeadlessPresenter::DumpWindowPNG(fPane->GetWindow()->GetMacWindow(), file.c_str()), noErr);
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int fPictures = 0;
};

TEST_F(TriangleTest, OptionClickOpensEveryNestedFolderAndTheNextClickIsNoDoubleClick) {
    MakeList();
    HeadlessPresenter::Click(TrianglePoint("Disc"), optionKey);
    RunEvents();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "a.txt", "b.txt", "Empty", "Sub", "Deep", "d.txt",
                                                 "c.txt", "z.txt"}));
    InStep();
    // At once on the same row: counted as a double click it would descend
    // into the volume.
    HeadlessPresenter::Click(NamePoint("Disc"));
    RunEvents();
    EXPECT_EQ(fPane->Manager()->Depth(), 0);
    EXPECT_EQ(fPane->GetRowCount(), 9);
    InStep();
}

// A plain click toggles one folder and keeps the open state of the folders
// inside it for the next time it opens.
TEST_F(TriangleTest, APlainClickTogglesOneFolder) {
    MakeList();
    fPane->OpenNode(0, false);
    fPane->OpenNode(Row("Sub"), true);
    HeadlessPresenter::Click(TrianglePoint("Sub"));
    RunEvents();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "a.txt", "b.txt", "Empty", "Sub", "z.txt"}));
    InStep();
    Wait(60);
    HeadlessPresenter::Click(TrianglePoint("Sub"));
    RunEvents();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "a.txt", "b.txt", "Empty", "Sub", "Deep", "d.txt",
                                                 "c.txt", "z.txt"}));
    InStep();
}

// Pressed on the triangle, dragged away and released there: the folder is
// as it was, and so is every pixel of the window.
TEST_F(TriangleTest, ReleasedOffTheTriangleLeavesTheFolderAsItWas) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        StartOver();
        MakeList();
        if (open) fPane->OpenNode(0, false);
        std::vector<std::string> names = Names();
        std::string before = Picture();
        Point from = TrianglePoint("Disc");
        HeadlessPresenter::Drag(from, Point{short(from.v + 4), short(from.h + 120)});
        RunEvents();
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(fPane->Manager()->IsOpen(0), open);
        EXPECT_TRUE(Picture() == before);
        InStep();
    }
}

} // namespace
} // namespace filelist
