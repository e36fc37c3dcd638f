// The nib runtime: views of a nib window moved into a view of another window,
// and nibs read once however many windows are made from them.
#include "tests/hiview/HIViewFixture.h"
#include "tests/hiview/NibDialogFixture.h"

#include "src/foundation/core/LException.h"
#include "src/hiview/nib/UIBCarbonRuntime.h"

#include <unistd.h>

#include <filesystem>
#include "tests/support/TestPaths.h"

namespace {

// Loads windows and views from the test nib and checks what comes out and what stays behind. The
// fixture installs the nib after the base window is up, and each test then calls the runtime by
// nib and window name. Window counts taken before and after a call show that no template window
// stays open, whether the call returns or throws. The last test installs a nib under a name of its
// own, because it deletes the file between two loads.
int CountWindows() {
    int count = 0;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) ++count;
    return count;
}

// Walks the siblings from the first subview, so views nested deeper are not counted.
int CountSubviews(const CHIView& view) {
    int count = 0;
    for (CHIView v = view.GetFirstSubview(); !v.IsNull(); v = v.GetNextView()) ++count;
    return count;
}

class NibRuntime : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        nibtest::InstallTestNib();
    }
};

TEST_F(NibRuntime, AViewTakesTheTemplatesViewsInOrderAndTheTemplateWindowGoes) {
    int windows = CountWindows();
    TCFString title;
    CHIView cell = UIBCarbonRuntime::CreateContainerViewFromNib(TCFString(nibtest::kNib), TCFString("Template"), &title);
    EXPECT_EQ(CountWindows(), windows);
    EXPECT_TRUE(title == TCFString("Track Cell"));
    EXPECT_TRUE(CGRectEqualToRect(cell.Frame(), CGRectMake(0, 0, 240, 60)));

    struct Expected {
        OSType signature;
        HIRect frame;
    } expected[] = {{'Frst', CGRectMake(4, 4, 100, 24)},
                    {'Scnd', CGRectMake(110, 4, 100, 24)},
                    {'Thrd', CGRectMake(4, 32, 100, 24)}};
    // From the back to the front, as the template has them.
    HIViewRef subview = HIViewGetLastSubview(cell);
    for (const Expected& e : expected) {
        ASSERT_NE(subview, nullptr);
        EXPECT_EQ(CHIView(subview).GetHIViewID().signature, e.signature);
        EXPECT_TRUE(CGRectEqualToRect(CHIView(subview).Frame(), e.frame));
        subview = HIViewGetPreviousView(subview);
    }
    // Three steps back from the last subview must end at null, or the cell holds more views than
    // the template listed here.
    EXPECT_EQ(subview, nullptr);

    // In a window, Tab goes through them in the template's order.
    cell.Show();
    fContent.AddSubview(cell);
    for (const Expected& e : expected) {
        // Nothing in the cell has the focus at first, so the first advance lands on 'Frst' and
        // each later one moves one view on.
        ASSERT_EQ(AdvanceKeyboardFocus(fWindow), noErr);
        ControlRef focus = nullptr;
        GetKeyboardFocus(fWindow, &focus);
        EXPECT_EQ(CHIView(focus).GetHIViewID().signature, e.signature);
    }
}

TEST_F(NibRuntime, LoadingFailuresAreThrownWithThePlatformsStatus) {
    // The two cases fail at different steps: the first finds no nib file, the second finds the nib
    // but no window of that name in it.
    struct Case {
        const char* nib;
        const char* window;
        OSStatus status;
    } cases[] = {{"NoSuchNib", "Template", kIBCarbonRuntimeCantFindNibFile},
                 {nibtest::kNib, "NoSuchWindow", kIBCarbonRuntimeCantFindObject}};
    for (const Case& c : cases) {
        int windows = CountWindows();
        CHIView view = CreateTView<TContainerView>(CGRectMake(0, 0, 1, 1), nullptr);
        try {
            UIBCarbonRuntime::InitializeHIViewFromNib(view, TCFString(c.nib), TCFString(c.window));
            ADD_FAILURE() << c.window;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), c.status);
        }
        // A failed load must leave as many windows as there were before it.
        EXPECT_EQ(CountWindows(), windows);
    }
}

TEST_F(NibRuntime, ANibIsReadOnceHoweverManyWindowsAreMadeFromIt) {
    // The process ID keeps the name apart from those of other test processes, and the name is new
    // to this process, so the first load has to read the file.
    std::string name = "NibOnce" + std::to_string(getpid());
    nibtest::InstallNib(kavortest::SourceDir() + "/tests/fixtures/windows/good/NibDialogs.xml", name);
    WindowRef first = UIBCarbonRuntime::CreateWindowFromNib(TCFString(name.c_str()), TCFString("Settings"));
    // With the file gone, the second window can come only from what the first load kept.
    std::filesystem::remove(nibtest::BundleWindows() / (name + ".xml"));
    WindowRef second = UIBCarbonRuntime::CreateWindowFromNib(TCFString(name.c_str()), TCFString("Settings"));
    EXPECT_NE(second, first);
    EXPECT_EQ(CountSubviews(CHIView::FindContentView(second)), CountSubviews(CHIView::FindContentView(first)));
    DisposeWindow(first);
    DisposeWindow(second);
}

} // namespace
