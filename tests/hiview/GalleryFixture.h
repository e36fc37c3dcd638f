// The gallery: the window of tests/fixtures/gallery.xml, one view of each
// skinned class titled after the bundle's pictures, built as the program
// builds its main window (the classes registered first, then the window
// from its description) and shown. Cases find views by control id, click
// them at points of their own, and compare the picture of one view with its
// golden in tests/hiview/golden.
#pragma once

#include "../platform/carbon/ModelFixture.h"
#include "NibDialogFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/hiview/HIView.h"
#include "carbon/nib/IBCarbonRuntime.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/attachments/HIViewFSDropTarget.h"
#include "src/hiview/views/TViewRegistrar.h"
#include "src/hiview/skin/UCGImagePool.h"
#include "src/hiview/skin/Z6Button.h"
#include "src/hiview/skin/Z6DisabilityView.h"
#include "src/hiview/skin/Z6DrawerTitle.h"
#include "src/hiview/skin/Z6FillIndicator.h"
#include "src/hiview/skin/Z6Picture.h"
#include "src/hiview/skin/Z6Tabs.h"
#include "src/hiview/skin/Z6TimeDisplay.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "tests/support/TestPaths.h"

namespace gallery {

inline const char* const kNib = "Gallery";

template <class T> void Register() {
    TViewPlus::RegisterTViewPlusClass(TViewRegistrar<T>::ClassID(), TViewRegistrar<T>::Construct);
}

// The skinned classes, in the order the program registers them at start;
// registering twice does no harm.
inline void RegisterClasses() {
    Register<Z6Button>();
    Register<Z6Picture>();
    Register<Z6Tabs>();
    Register<Z6TimeDisplay>();
    Register<Z6FillIndicator>();
    Register<Z6DrawerTitle>();
    Register<Z6DisabilityView>();
}

} // namespace gallery

class GalleryTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        gallery::RegisterClasses();
        // The file well is registered by the dialog that uses it, not at start.
        HIViewFSDropTarget::RegisterClass();
        nibtest::InstallNib(kavortest::SourceDir() + "/tests/fixtures/gallery.xml", gallery::kNib);
        IBNibRef nib = nullptr;
        ASSERT_EQ(CreateNibReference(CFSTR("Gallery"), &nib), noErr);
        OSStatus status = CreateWindowFromNib(nib, CFSTR("Gallery"), &fWindow);
        DisposeNibReference(nib);
        ASSERT_EQ(status, noErr);
        ShowWindow(fWindow);
        fContent = CHIView::FindContentView(fWindow);
    }
    void TearDown() override {
        fContent = CHIView::Null;
        fWindow = nullptr;
        ModelTest::TearDown();
        // Each case reads the pictures afresh.
        UCGImagePool::Flush();
    }

    // A view of the gallery by its control id; a miss is the case's failure.
    CHIView View(OSType signature, SInt32 number = 0) const {
        CHIView view = fContent.FindSubviewByID(signature, number, false);
        EXPECT_FALSE(view.IsNull()) << "no view " << number << " of that signature in the gallery";
        return view;
    }

    // A point of the view, in the view's own coordinates, as the screen sees it.
    Point Global(const CHIView& view, CGFloat x, CGFloat y) const {
        HIPoint p = CGPointMake(x, y);
        HIViewConvertPoint(&p, view, nullptr);
        Rect content{};
        GetWindowBounds(fWindow, kWindowContentRgn, &content);
        return Point{SInt16(content.top + std::floor(p.y)), SInt16(content.left + std::floor(p.x))};
    }

    // The picture of the view's frame, grown by margin on every side, against
    // golden/name. With KAVOR_KEEP_PICTURES set the picture is also left in
    // /tmp to be looked at.
    void ExpectViewLooksLike(const CHIView& view, const char* name, int margin = 0) {
        HIViewRender(HIViewGetRoot(fWindow));
        HIRect frame = view.Bounds();
        HIViewConvertRect(&frame, view, nullptr);
        namespace fs = std::filesystem;
        const std::string stem = "kavor-" + std::to_string(getpid()) + "-";
        fs::path window = fs::temp_directory_path() / (stem + "window.png");
        fs::path picture = fs::temp_directory_path() / (stem + name);
        ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(fWindow, window.c_str()), noErr);
        const int x = int(std::floor(frame.origin.x)) - margin, y = int(std::floor(frame.origin.y)) - margin;
        const int w = int(std::ceil(frame.size.width)) + 2 * margin, h = int(std::ceil(frame.size.height)) + 2 * margin;
        const std::string crop = "convert '" + window.string() + "' -crop " + std::to_string(w) + "x" +
                                 std::to_string(h) + (x < 0 ? "" : "+") + std::to_string(x) + (y < 0 ? "" : "+") +
                                 std::to_string(y) + " +repage '" + picture.string() + "'";
        ASSERT_EQ(std::system(crop.c_str()), 0) << crop;
        fs::remove(window);
        if (getenv("KAVOR_KEEP_PICTURES"))
            fs::copy_file(picture, fs::path("/tmp") / name, fs::copy_options::overwrite_existing);
        const std::string golden = std::string(kavortest::SourceDir() + "/tests/hiview/golden/") + name;
        const bool haveGolden = fs::exists(golden);
        golden::Comparison result;
        if (haveGolden) result = golden::Compare(golden, picture, "2%");
        fs::remove(picture);
        ASSERT_TRUE(haveGolden) << golden;
        EXPECT_EQ(result.status, 0) << name << ": " << result.differingPixels;
    }

    WindowRef fWindow = nullptr;
    CHIView fContent;
};
