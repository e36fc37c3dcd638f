// Draggable lists of names in framework windows, run by the application's own
// event loop on the virtual clock: clicks, keys and drags come from the
// headless presenter, so they take the program's whole road to the list.
#pragma once

#include "tests/platform/carbon/ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/windows/WindowTemplates.h"
#include "resources/Resources.h"
#include "src/foundation/collections/CArray.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/tables/CArrayPaneCatcher.h"
#include "src/framework/tables/CDraggableArrayPane.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace arraypanes {

// Virtual key codes.
constexpr UInt16 kVK_Return = 0x24;
constexpr UInt16 kVK_Tab = 0x30;

// One tick of the clock, in nanoseconds (rounded up).
constexpr std::int64_t kTick = 1'000'000'000 / 60 + 1;

// An element of the lists: a name of at most 15 characters.
struct Name {
    char text[16];
};

inline CArray* MakeNames(const std::vector<std::string>& names) {
    auto* array = new CArray(sizeof(Name), 4);
    for (const std::string& s : names) {
        Name n{};
        std::strncpy(n.text, s.c_str(), sizeof n.text - 1);
        array->Add(&n);
    }
    return array;
}

inline std::vector<std::string> NamesOf(CArray* array) {
    std::vector<std::string> out;
    for (long i = 1; i <= array->GetNumItems(); ++i) {
        Name n{};
        array->GetArrayItem(&n, i);
        out.emplace_back(n.text);
    }
    return out;
}

// Panes draw into the window's port with the content's top-left at 0,0.
template <class Base = CWindow> class PaneWindow : public Base {
public:
    void IWindowFromRef(WindowRef macWindow, bool floating, CDesktop* desktop, CDirector* director) override {
        Base::IWindowFromRef(macWindow, floating, desktop, director);
        if (!this->fMacPort) this->fMacPort = GetWindowPort(macWindow);
    }
    void Prepare() override {
        Base::Prepare();
        SetOrigin(0, 0);
    }
};

// A list of names whose title text is the cell's left 60 pixels; a title
// given to it is stored unless it is "refused".
class NameList : public CDraggableArrayPane {
public:
    void GetCellText(Point cell, short, Str255 text) override {
        std::string name = NameAt(cell.v);
        text[0] = UInt8(name.size());
        std::memcpy(text + 1, name.data(), name.size());
    }
    void GetTextRect(Point cell, Rect* rect) override {
        LongRect r;
        GetCellRect(cell, &r);
        *rect = Rect{short(r.top), short(r.left + 3), short(r.bottom), short(r.left + 63)};
    }
    TCFString GetIEItemTitle(Point cell) override { return TCFString(NameAt(cell.v).c_str()); }
    bool SetIEItemTitle(Point cell, TCFString& title) override {
        char buffer[64];
        std::string text = title.UTF8(sizeof buffer, buffer);
        stored.push_back(text);
        if (text == "refused") return false;
        Name n{};
        std::strncpy(n.text, text.c_str(), sizeof n.text - 1);
        GetArray()->SetArrayItem(&n, cell.v + 1);
        return true;
    }
    std::string NameAt(short row) {
        if (!GetArray() || row < 0 || row >= GetArray()->GetNumItems()) return {};
        Name n{};
        GetArray()->GetArrayItem(&n, row + 1);
        return n.text;
    }
    void DoCommand(long command) override {
        commands.push_back(command);
        CDraggableArrayPane::DoCommand(command);
    }
    std::vector<std::string> stored;
    std::vector<long> commands;
};

// Notes what a list broadcasts.
class Listener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, ChangeReason reason, void*) override { reasons.push_back(reason); }
    std::vector<ChangeReason> reasons;
};

class TestApplication : public CApplication {
public:
    void CreateDocument() override {}
};

class ArrayPaneTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fApplication = std::make_unique<TestApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        gClicks = 0;
        gLastViewHit = nullptr;
    }
    void TearDown() override {
        fCatchers.clear();
        fApplication.reset();
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    // A shown, active document window with its content at global (100, 100);
    // more attributes make it composite, as nib windows do.
    CWindow* DocumentWindow(Rect bounds = Rect{100, 100, 300, 400}, WindowAttributes more = 0) {
        auto* director = new CDirector(fApplication.get());
        auto* window = new PaneWindow<CWindow>;
        window->IWindowFromRef(NewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute | more, bounds), false, gDesktop,
                               director);
        director->SetWindow(window);
        window->Select();
        return window;
    }
    // A classic dialog, made without a nib.
    CWindow* ClassicDialog() {
        auto* director = new CDirector(fApplication.get());
        auto* dialog = new PaneWindow<CDialog>;
        Rect bounds{100, 100, 300, 400};
        dialog->INewDialog(&bounds, false, noGrowDocProc, true, gDesktop, director);
        director->SetWindow(dialog);
        dialog->Select();
        return dialog;
    }

    // A list 200 × 160 at (10, 10) in the window, showing the names, the
    // gopher; with a catcher taking its rows.
    NameList* List(CWindow* window, const std::vector<std::string>& names, short h = 10) {
        auto* list = new NameList;
        list->IDraggableArrayPane(window, window, 200, 160, h, 10, sizFIXEDLEFT, sizFIXEDTOP);
        list->SetArray(MakeNames(names), true);
        list->SetWantsClicks(true);
        list->BecomeGopher(true);
        auto catcher = std::make_unique<CArrayPaneCatcher>();
        catcher->IArrayPaneCatcher(list);
        const OSType flavors[] = {CDraggableArrayPane::kCellFlavor};
        catcher->AcceptFlavors(flavors, 1);
        fCatchers.push_back(std::move(catcher));
        return list;
    }

    // A point of a row's title text (or of the part of the row right of it)
    // at a fraction of the row's height, in global coordinates.
    static Point RowPoint(NameList* list, short row, bool onText = true, double down = 0.5) {
        LongRect r;
        list->GetCellRect(Point{row, 0}, &r);
        LongPt p{SInt32(r.top + (r.bottom - r.top) * down), SInt32(r.left + (onText ? 20 : 150))};
        Point wind;
        list->FrameToWind(&p, &wind);
        Rect content;
        GetWindowBounds(list->GetWindow()->GetMacWindow(), kWindowContentRgn, &content);
        return Point{short(wind.v + content.top), short(wind.h + content.left)};
    }

    // Passes of the event loop until the queue is empty.
    void RunEvents() {
        EventRecord e;
        for (int i = 0; i < 50 && EventAvail(everyEvent, &e); ++i) fApplication->Process1Event();
    }
    // Lets ticks pass, with a pass of the loop after each.
    void Wait(UInt32 ticks) {
        for (UInt32 i = 0; i < ticks; ++i) {
            fClock.Advance(kTick);
            fApplication->Process1Event();
        }
    }

    static std::vector<short> SelectedRows(NameList* list) {
        std::vector<short> rows;
        for (short r = 0; r < list->GetRowCount(); ++r)
            if (list->IsSelected(Point{r, 0})) rows.push_back(r);
        return rows;
    }
    static void SelectRows(NameList* list, const std::vector<short>& rows) {
        list->DeselectAll(false);
        for (short r : rows) list->SelectCell(Point{r, 0}, true, false);
    }

    short fResources = -1;
    std::unique_ptr<TestApplication> fApplication;
    std::vector<std::unique_ptr<CArrayPaneCatcher>> fCatchers;
};

} // namespace arraypanes
