// The controls a dialog card builds from control resources: a button's or a
// usable check box's title gives up its "#command" to become the click
// command, a plain check box keeps its title whole, and each takes the
// sizing it is given.
#include "tests/platform/carbon/TempResourceFile.h"
#include "tests/ui/FileListPaneFixture.h"

#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/ui/cards/CCard.h"
#include "src/ui/progress/CCaption.h"

#include <gtest/gtest.h>

namespace filelist {
namespace {

// A 'CNTL' template: bounds, value, visible, maximum, minimum, procedure,
// reference constant, title.
std::vector<UInt8> Control(short proc, const std::string& title) {
    std::vector<UInt8> bytes;
    auto put16 = [&](int v) {
        bytes.push_back(UInt8(v >> 8));
        bytes.push_back(UInt8(v));
    };
    for (int v : {10, 20, 30, 120})
        put16(v);
    for (int v : {0, 0x0100, 1, 0, int(proc)})
        put16(v);
    put16(0);
    put16(0);
    bytes.push_back(UInt8(title.size()));
    bytes.insert(bytes.end(), title.begin(), title.end());
    return bytes;
}

using CardTest = FileListPaneTest;

TEST_F(CardTest, ControlsTakeTheirCommandFromTheTitleWhereTheCardAsks) {
    TempResourceFile resources;
    resources.AddBytes('CNTL', 1035, Control(0, "Add#25006"));
    resources.AddBytes('CNTL', 1037, Control(1, "Resolve aliases#1037"));
    resources.AddBytes('CNTL', 1040, Control(1, "Version #1"));
    CWindow* window = MakeWindow();
    struct Case {
        const char* what;
        CButton* control;
        const char* title;
        long command;
    };
    const Case cases[] = {
        {"button", CCard::AddOneButton(1035, window, window, sizFIXEDLEFT, sizFIXEDBOTTOM), "Add", 25006},
        {"usable check box", CCard::AddUsableCheckBox(1037, window, window, sizFIXEDLEFT, sizFIXEDBOTTOM, 3),
         "Resolve aliases", 1037},
        {"check box", CCard::AddOneCheckBox(1040, window, window, sizFIXEDLEFT, sizFIXEDBOTTOM), "Version #1",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8(c.control->GetTitle()), c.title);
        EXPECT_EQ(c.control->GetClickCmd(), c.command);
        EXPECT_EQ(c.control->GetHSizing(), sizFIXEDLEFT);
        EXPECT_EQ(c.control->GetVSizing(), sizFIXEDBOTTOM);
        EXPECT_EQ(c.control->GetHPlace(), 20);
    }
}

TEST_F(CardTest, ACaptionShowsItsTextInTheThemeFont) {
    CWindow* window = MakeWindow();
    CCaption* caption = CCard::AddOneCaption(window, window, 120, 16, 30, 40, sizFIXEDLEFT, sizFIXEDTOP,
                                             TCFString("12 items"), kThemeSmallSystemFont);
    EXPECT_EQ(Utf8(caption->GetDescriptor()), "12 items");
    EXPECT_TRUE(caption->GetUseThemeFont());
    EXPECT_EQ(caption->GetThemeFontID(), kThemeSmallSystemFont);
    EXPECT_EQ(caption->GetHPlace(), 30);
    EXPECT_EQ(caption->GetVPlace(), 40);
}

} // namespace
} // namespace filelist
