// Every standard view drawn in a compositing window, active and greyed, and
// compared with its golden picture: buttons (the default one with its
// ring), check boxes off, on and mixed, a radio group, static texts
// shortened at the end and in the middle, a focused edit text, a progress
// bar at 30 %, a pop-up button, a group box holding an image, a scroll view
// and a tab view.
#include "StandardViewFixture.h"

#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace {

// Pixels that may differ beyond the fuzz: text edges drawn by another
// version of the font stack.
constexpr long kAllowance = 400;

// Both static texts in Texts() use this title, so the two differ in place and truncation alone.
#define kLongName CFSTR("Backup of the photo library, March")

// The views sit in bands down the 420 × 320 content and none overlaps another: buttons at 10–34,
// radios at 44–62, texts at 72–122, the pop-up, group box and scroll view between 126 and 234,
// tabs at 244–310. A new view needs a free place, and every change of layout needs both goldens
// renewed.
class StandardViewPictures : public StandardViewTest {
protected:
    void TearDown() override {
        // PopupAndGroup() put the menu in the menu list, so it is taken out by its ID before the
        // fixture gives up its own reference.
        DeleteMenu(kMenuID);
        if (fMenu) ReleaseMenu(fMenu);
        StandardViewTest::TearDown();
    }

    // The caller owns the string and must release it. CFSTR accepts literals only, so texts from a
    // loop variable go through here.
    static CFStringRef Text(const char* s) { return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8); }

    // A 40 × 40 picture: a red square under a blue disc.
    static CGImageRef Picture() {
        // A row is 160 bytes: 40 pixels of 4 bytes each. With no buffer given, the context
        // allocates its own.
        CGContextRef c = CGBitmapContextCreate(nullptr, 40, 40, 8, 160, nullptr, kCGImageAlphaPremultipliedFirst);
        CGContextSetRGBFillColor(c, 0.85f, 0.2f, 0.2f, 1);
        CGContextFillRect(c, CGRectMake(2, 2, 24, 24));
        CGContextSetRGBFillColor(c, 0.2f, 0.35f, 0.85f, 1);
        // The disc spans 14–38 and the square 2–26, so they overlap from 14 to 26, where the later
        // fill wins.
        CGContextFillEllipseInRect(c, CGRectMake(14, 14, 24, 24));
        CGImageRef image = CGBitmapContextCreateImage(c);
        CGContextRelease(c);
        // The caller owns the image and must release it.
        return image;
    }

    void Buttons() {
        Rect ok = At(10, 10, 34, 100), cancel = At(10, 110, 34, 200);
        HIViewRef button = nullptr;
        CreatePushButtonControl(fWindow, &ok, CFSTR("Burn"), &button);
        Boolean isDefault = true;
        // Has to come before the next create call, which overwrites button with the Cancel button.
        SetControlData(button, kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault);
        CreatePushButtonControl(fWindow, &cancel, CFSTR("Cancel"), &button);
        CFStringRef titles[] = {CFSTR("Verify"), CFSTR("Eject"), CFSTR("Mixed")};
        for (short i = 0; i < 3; ++i) {
            // Boxes are 65 wide at a step of 68: 215–280, 283–348 and 351–416, the last just
            // inside the 420 wide window.
            Rect place = At(10, short(215 + i * 68), 28, short(280 + i * 68));
            // The index doubles as the starting value: 0 is off, 1 on and 2 mixed.
            CreateCheckBoxControl(fWindow, &place, titles[i], i, true, &button);
        }
    }

    void Radios() {
        Rect bounds = At(44, 10, 62, 400);
        HIViewRef group = nullptr, radio = nullptr;
        CreateRadioGroupControl(fWindow, &bounds, &group);
        CFStringRef titles[] = {CFSTR("Data"), CFSTR("Audio"), CFSTR("Video")};
        for (short i = 0; i < 3; ++i) {
            Rect place = At(0, short(i * 90), 18, short(i * 90 + 85));
            // Made without a window and then embedded, so place counts from the group's corner.
            // Only "Audio", at index 1, starts with the value 1.
            CreateRadioButtonControl(nullptr, &place, titles[i], i == 1, true, &radio);
            HIViewAddSubview(group, radio);
        }
    }

    void Texts() {
        Rect end = At(72, 10, 90, 200), middle = At(72, 210, 90, 400);
        HIViewRef text = nullptr;
        // Pairs each place with its truncation: the left text is cut at the end, the right one in
        // the middle.
        for (auto [bounds, truncation] : {std::pair{end, TruncCode(truncEnd)}, std::pair{middle, TruncCode(truncMiddle)}}) {
            CreateStaticTextControl(fWindow, &bounds, kLongName, nullptr, &text);
            SetControlData(text, kControlEntireControl, kControlStaticTextTruncTag, sizeof truncation, &truncation);
        }
        Rect field = At(96, 6, 122, 200);
        HIViewRef edit = nullptr;
        CreateEditUnicodeTextControl(fWindow, &field, CFSTR("Holiday 2026"), false, nullptr, &edit);
        // Focus goes in after the field exists and stays there, so the picture includes the
        // focused look.
        SetKeyboardFocus(fWindow, edit, kControlEditTextPart);
        Rect progress = At(102, 210, 118, 400);
        HIViewRef bar = nullptr;
        CreateProgressBarControl(fWindow, &progress, 30, 0, 100, false, &bar);
    }

    void PopupAndGroup() {
        CreateNewMenu(kMenuID, 0, &fMenu);
        for (const char* item : {"Slowest", "Fast", "Fastest"}) {
            CFStringRef text = Text(item);
            AppendMenuItemTextWithCFString(fMenu, text, 0, 0, nullptr);
            CFRelease(text);
        }
        // hierMenu puts the menu in the list without a title in the menu bar. The pop-up button
        // below is given only kMenuID, so the menu must be in the list first.
        InsertMenu(fMenu, hierMenu);
        Rect bounds = At(130, 10, 154, 200);
        HIViewRef popup = nullptr;
        CreatePopupButtonControl(fWindow, &bounds, CFSTR("Speed:"), kMenuID, false, 50, teJustLeft, 0, &popup);
        // Item numbers start at 1, so this shows "Fast".
        SetControl32BitValue(popup, 2);

        Rect box = At(126, 210, 200, 400);
        HIViewRef group = nullptr, image = nullptr;
        CreateGroupBoxControl(fWindow, &box, CFSTR("Label picture"), true, &group);
        CGImageRef picture = Picture();
        HIImageViewCreate(picture, &image);
        CGImageRelease(picture);
        HIViewAddSubview(group, image);
        // Counted from the group box at (210, 126), which puts the image at (222, 148) in the
        // content. The size equals the picture's 40 × 40, so it is drawn unscaled.
        HIRect frame = CGRectMake(12, 22, 40, 40);
        HIViewSetFrame(image, &frame);
        Rect secondary = At(0, 70, 60, 180);
        HIViewRef inner = nullptr;
        CreateGroupBoxControl(nullptr, &secondary, CFSTR(""), false, &inner);
        HIViewAddSubview(group, inner);
        // Replaces the bounds given at creation: the height drops from 60 to 44, and the left edge
        // at 64 clears the image, which ends at 52.
        frame = CGRectMake(64, 20, 110, 44);
        HIViewSetFrame(inner, &frame);
    }

    void ScrollAndTabs() {
        HIViewRef scroll = nullptr;
        HIScrollViewCreate(kHIScrollViewOptionsVertScroll, &scroll);
        HIViewAddSubview(fContent, scroll);
        HIRect frame = CGRectMake(10, 164, 190, 70);
        HIViewSetFrame(scroll, &frame);
        // Set before the view is embedded, because the content reports this origin when the scroll
        // view asks. 100 of an image 400 high shows the scroll bar away from its top.
        fScrolled.origin = CGPointMake(0, 100);
        fScrolled.view = ScrolledContent::Make(&fScrolled);
        HIViewAddSubview(scroll, fScrolled.view);

        ControlTabEntry tabs[] = {{nullptr, CFSTR("General"), true}, {nullptr, CFSTR("Writing"), true},
                                  {nullptr, CFSTR("Network"), true}};
        Rect bounds = At(244, 10, 310, 400);
        HIViewRef view = nullptr;
        // The count 3 must match the length of tabs.
        CreateTabsControl(fWindow, &bounds, kControlTabSizeLarge, kControlTabDirectionNorth, 3, tabs, &view);
        // Tabs are numbered from 1, so "Writing" is in front.
        SetControl32BitValue(view, 2);
    }

    void Build() {
        Buttons();
        Radios();
        Texts();
        PopupAndGroup();
        ScrollAndTabs();
    }

    static constexpr MenuID kMenuID = 210;
    MenuRef fMenu = nullptr;
    // The content's event handler keeps a plain pointer to this object, so it is a member and not
    // a local of ScrollAndTabs().
    ScrolledContent fScrolled;
};

// The active case must come first: the second one greys the same views, and nothing activates them
// again.
TEST_F(StandardViewPictures, EachViewActiveAndGreyedLooksAsItsGoldenShows) {
    Build();
    struct Case {
        bool active;
        const char* golden;
    } cases[] = {{true, "standard-views-active.png"}, {false, "standard-views-inactive.png"}};
    for (const Case& c : cases) {
        // Deactivating the content greys all the views embedded in it with one call.
        if (!c.active) DeactivateControl(fContent);
        HIViewRender(fContent);
        // The process ID keeps test runs going on at the same time from writing to one dump.
        std::filesystem::path dump = std::filesystem::temp_directory_path() /
                                     ("kavor-" + std::to_string(getpid()) + "-" + c.golden);
        ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(fWindow, dump.c_str()), noErr);
        if (getenv("KAVOR_KEEP_PICTURES")) // for a look when the golden is renewed
            std::filesystem::copy_file(dump, std::filesystem::path("/tmp") / c.golden,
                                       std::filesystem::copy_options::overwrite_existing);
        if (!golden::HaveCompare()) {
            // The skip returns from the test at once, so the dump is removed before it.
            std::filesystem::remove(dump);
            GTEST_SKIP() << "ImageMagick's compare is not installed";
        }
        std::string goldenPath = std::string(kavortest::SourceDir() + "/tests/platform/carbon/golden/") + c.golden;
        ASSERT_TRUE(std::filesystem::exists(goldenPath)) << goldenPath;
        golden::Comparison result = golden::Compare(goldenPath, dump, "2%");
        std::filesystem::remove(dump);
        double differing = std::strtod(result.differingPixels.c_str(), nullptr);
        // The status is a wait status, with the exit code in its high byte. compare exits with 0
        // for alike, 1 for different and 2 for an error, so 1 << 8 (256) passes with up to 400
        // differing pixels, while an error (512) fails whatever the count.
        EXPECT_TRUE(result.status == 0 || (result.status == 1 << 8 && differing <= kAllowance))
            << c.golden << ": " << result.differingPixels;
    }
}

} // namespace
