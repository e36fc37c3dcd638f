// Pop-ups in a framework window: menus and control templates compiled by
// rezc, the bundle's own resources (the empty menu, the arrows) under them,
// clicks through the headless presenter, and a supervisor that notes the
// commands and item notices that reach it.
#pragma once

#include "tests/framework/PaneFixture.h"

#include "base/Endian.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/menus/MenuBar.h"
#include "resources/Resources.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace popups {

// 500: a menu outside the bar with commands, a separator and a submenu;
// 520: marked items and a title that ends with a colon; 'CNTL' 600 a
// pop-up, 610 a hidden static text lower than the control's least height;
// two named 'pNam' resources to list in menus.
inline const char* kMenuSource = R"(
    resource 'MENU' 500 {
        title "Kind"
        item "Data#501"
        item "Audio#502"
        item "Video#503"
        item "-" disabled
        item "More" submenu 210
        item "Plain"
    }
    resource 'MENU' 210 { title "More" item "Extra#511" item "Other#512" }
    resource 'MENU' 520 {
        title "Format:"
        item "One#521"
        item "Two#522" mark 19
        item "Three#523" mark 19
    }
    # A pop-up's minimum (its menu's id) lies above its maximum (the title's
    # width): bounds 10 20 30 220, value 0, visible, maximum 120, minimum 500,
    # procedure 1008, reference 0, title "Kind".
    resource 'pNam' 1 "Extra disc" { hex "00" }
    resource 'pNam' 2 "Other disc" { hex "00" }
    resource 'CNTL' 610 {
        bounds 60 10 70 110
        proc 288
        value 3 min 1 max 9
    }
    resource 'CNTL' 600 { hex "000A 0014 001E 00DC 0000 0100 0078 01F4 03F0 00000000 044B696E64" }
)";

// Notes the commands and the item notices ('POP0') that reach it.
class Recorder : public CBureaucrat {
public:
    void DoCommand(long command) override { commands.push_back(command); }
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override {
        if (reason == 'POP0') {
            items.push_back(*static_cast<short*>(info));
            providers.push_back(provider);
        }
    }
    std::vector<long> commands;
    std::vector<short> items;
    std::vector<CCollaborator*> providers;
};

// A view template: the pane's words, then the class's own from offset 22.
struct Template {
    std::array<char, 30> bytes{};
    Template(short width, short height, short h, short v) {
        Put(0, 1); // visible
        Put(2, 1); // active
        Put(4, 1); // wants clicks
        Put(6, width);
        Put(8, height);
        Put(10, h);
        Put(12, v);
        Put(14, sizFIXEDSTICKY);
        Put(16, sizFIXEDSTICKY);
    }
    Template& Put(size_t at, short value) {
        WriteBE16(bytes.data() + at, UInt16(value));
        return *this;
    }
    const char* Data() const { return bytes.data(); }
};

class PopupTest : public panes::PanesTest {
protected:
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "kavor-popups-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        sFolder = pattern;
        std::ofstream(sFolder + "/popups.rez", std::ios::binary) << kMenuSource;
        std::string command = std::string("'") + kavortest::BinaryDir() + "/tools/rezc/rezc' -o '" + sFolder + "/popups.rsrc' '" +
                              sFolder + "/popups.rez'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(sFolder); }

    void SetUp() override {
        panes::PanesTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fBundle), noErr);
        ASSERT_EQ(OpenResourceFileAtPath((sFolder + "/popups.rsrc").c_str(), 1, &fMenus), noErr);
        fWindow = Window();
    }
    void TearDown() override {
        if (fMenus > 0) CloseResFile(fMenus);
        if (fBundle > 0) CloseResFile(fBundle);
        panes::PanesTest::TearDown();
    }

    // A click at a point of the window's content, dispatched as the
    // switchboard does; the next pop-up answers the item when one is given.
    void ClickAt(Point local, MenuID menu = 0, MenuItemIndex item = 0) {
        if (menu) carbon_internal::QueueMenuChoice(menu, item);
        Rect content;
        GetWindowBounds(fWindow->GetMacWindow(), kWindowContentRgn, &content);
        HeadlessPresenter::Click(Point{short(content.top + local.v), short(content.left + local.h)});
        EventRecord e;
        while (GetNextEvent(mDownMask | mUpMask, &e)) {
            if (e.what == mouseDown) {
                fDesktop->DispatchClick(&e);
                gLastMouseDown = e;
            } else {
                gLastMouseUp = e;
            }
        }
        // A choice no pop-up took is not left for the next case.
        while (MenuSelect(Point{0, 0}) != 0) {
        }
    }

    static short Mark(MenuRef menu, MenuItemIndex item) {
        CharParameter mark = 0;
        GetItemMark(menu, item, &mark);
        return mark;
    }

    static inline std::string sFolder;
    short fBundle = -1;
    short fMenus = -1;
    CWindow* fWindow = nullptr;
    Recorder fRecorder;
};

} // namespace popups
