// Menus and menu bars written by rezc from the classic layouts, read back by
// the Menu Manager.
#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/menus/Menus.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a new folder of its own, where Compile writes the source and the resource
// file and Open then reads the latter.
class MenuResources : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string, and the changed
        // string is the folder's path.
        std::string pattern = (fs::temp_directory_path() / "kavor-menus-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
    }
    void TearDown() override {
        // The number stays -1 until Open succeeds, so a test that only compiles closes nothing.
        // The file is closed before its folder is removed.
        if (fRefNum > 0) CloseResFile(fRefNum);
        fs::remove_all(fFolder);
    }

    // Compiles the source; the exit status, rezc's messages in output.
    int Compile(const std::string& source, std::string* output = nullptr) {
        // The temporary stream closes at the end of the statement, so the source is complete
        // before rezc reads it.
        std::ofstream(fFolder / "menus.rez", std::ios::binary) << source;
        // The quotes keep paths with spaces whole, and 2>&1 sends error messages into the pipe
        // too.
        std::string command = std::string("'") + kavortest::BinaryDir() + "/tools/rezc/rezc' -o '" + (fFolder / "menus.rsrc").string() + "' '" +
                              (fFolder / "menus.rez").string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512] = {};
        // At most 511 bytes of the messages are kept. If the pipe cannot be opened the status is
        // -1, which counts as a failed build with no messages.
        size_t got = pipe ? fread(buffer, 1, sizeof buffer - 1, pipe) : 0;
        int status = pipe ? pclose(pipe) : -1;
        if (output) *output = std::string(buffer, got);
        return status;
    }

    void Open() {
        // A failure here returns only from Open, so tests still check the menus they get.
        ASSERT_EQ(OpenResourceFileAtPath((fFolder / "menus.rsrc").c_str(), 1, &fRefNum), noErr);
    }

    fs::path fFolder;
    short fRefNum = -1;
};

// A Str255 keeps its length in byte 0 and its text from byte 1 on.
std::string ItemText(MenuRef menu, MenuItemIndex item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST_F(MenuResources, MenusAndTheBarRoundTrip) {
    ASSERT_EQ(Compile(R"(
        resource 'MENU' 129 {
            title "File"
            item "New#2" key "N"
            item "Open…#3" key "O"
            item "-" disabled
            item "Export" submenu 200
            item "Checked" mark 18 style 1
        }
        resource 'MENU' 200 { title "Export" disabled item "As Image#40" }
        resource 'MBAR' 1 { 129 130 }
    )"),
              0);
    Open();
    MenuRef file = GetMenu(129);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuID(file), 129);
    ASSERT_EQ(CountMenuItems(file), 5);
    EXPECT_EQ(ItemText(file, 1), "New#2");
    EXPECT_EQ(ItemText(file, 2), "Open\xC9#3"); // the ellipsis in Mac Roman
    CharParameter key = 0, mark = 0;
    SInt16 style = 0;
    GetItemCmd(file, 1, &key);
    EXPECT_EQ(key, 'N');
    // Item 0 stands for the menu as a whole; items count from 1.
    EXPECT_TRUE(IsMenuItemEnabled(file, 0));
    EXPECT_TRUE(IsMenuItemEnabled(file, 2));
    EXPECT_FALSE(IsMenuItemEnabled(file, 3));
    MenuID sub = 0;
    GetMenuItemHierarchicalID(file, 4, &sub);
    EXPECT_EQ(sub, 200);
    GetItemMark(file, 5, &mark);
    GetItemStyle(file, 5, &style);
    // The 18 in the source is the code of the check mark.
    EXPECT_EQ(mark, checkMark);
    EXPECT_EQ(style, 1);
    ReleaseMenu(file);

    MenuRef exportMenu = GetMenu(200);
    ASSERT_NE(exportMenu, nullptr);
    EXPECT_FALSE(IsMenuItemEnabled(exportMenu, 0));
    EXPECT_TRUE(IsMenuItemEnabled(exportMenu, 1));
    ReleaseMenu(exportMenu);

    Handle bar = GetResource('MBAR', 1);
    ASSERT_NE(bar, nullptr);
    // A count word and then one word for each menu id, big-endian: 2 + 2 * 2 = 6 bytes. Menu 130
    // need not exist, as the bar only lists ids.
    ASSERT_EQ(GetHandleSize(bar), 6);
    EXPECT_EQ(ReadBE16(*bar), 2);
    EXPECT_EQ(ReadBE16(*bar + 2), 129);
    EXPECT_EQ(ReadBE16(*bar + 4), 130);
}

TEST_F(MenuResources, MistakesStopTheBuild) {
    struct Case {
        const char* source;
        const char* message;
    };
    // The enable flags are 32 bits, and bit 0 belongs to the menu, which leaves bits for 31 items.
    // The "disabled" added at the end applies to item 32, which has none.
    std::string many = "resource 'MENU' 1 { title \"Many\"";
    for (int i = 1; i <= 32; ++i) many += " item \"x\"";
    many += " disabled }";
    // The last case points into the string built above, which therefore has to stay unchanged
    // while the cases run.
    const Case cases[] = {
        {"resource 'MENU' 1 { item \"x\" }", "no 'title'"},
        {"resource 'MENU' 1 { title \"a\" title \"b\" }", "given twice"},
        {"resource 'MENU' 1 { title \"a\" item \"x\" key \"ab\" }", "at most 1"},
        {"resource 'MENU' 1 { title \"a\" item \"x\" submenu 300 }", "submenu's id"},
        {"resource 'MENU' 1 { title \"a\" item \"x\" submenu 3 key \"k\" }", "no command key or mark"},
        {"resource 'MENU' 1 { title \"a\" item \"x\" bold }", "unknown item option"},
        {"resource 'MBAR' 1 { }", "at least one menu"},
        {many.c_str(), "first 31 items"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_NE(Compile(c.source, &output), 0) << c.source;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_NE(output.find("menus.rez:1: error:"), std::string::npos) << output;
    }
}

} // namespace
