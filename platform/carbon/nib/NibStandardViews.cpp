/*
 * Maps the class ids of the standard views to small functions that create each one bare, with a
 * null window, an empty frame and empty text where the call takes them. Knows and Make both read
 * the one table in Makers, so a class added there is at once known and can be made. Call Knows
 * first, since Make expects an id from the table.
 */
#include "carbon/nib/NibStandardViews.h"

#include "carbon/views/ControlDefinitions.h"

#include <map>

namespace carbon_internal {

namespace {

// Every view starts empty at the origin: the builder gives it its frame,
// text and values afterwards, as for any other class.
const Rect kNoBounds{0, 0, 0, 0};

// The pop-up's menu comes from its items, not from the menu list.
constexpr SInt16 kNoMenu = -12345;

using Maker = OSStatus (*)(HIViewRef* outView);

// Built on the first call and kept for later ones. The lambdas capture nothing, which is what lets
// them convert to the plain function pointer Maker.
const std::map<std::string, Maker>& Makers() {
    static const std::map<std::string, Maker> makers = {
        {"com.apple.HIPushButton",
         [](HIViewRef* v) { return CreatePushButtonControl(nullptr, &kNoBounds, CFSTR(""), v); }},
        {"com.apple.HICheckBox",
         [](HIViewRef* v) { return CreateCheckBoxControl(nullptr, &kNoBounds, CFSTR(""), 0, true, v); }},
        {"com.apple.HIRadioButton",
         [](HIViewRef* v) { return CreateRadioButtonControl(nullptr, &kNoBounds, CFSTR(""), 0, true, v); }},
        {"com.apple.HIRadioGroup", [](HIViewRef* v) { return CreateRadioGroupControl(nullptr, &kNoBounds, v); }},
        {"com.apple.HIStaticTextView",
         [](HIViewRef* v) { return CreateStaticTextControl(nullptr, &kNoBounds, CFSTR(""), nullptr, v); }},
        {"com.apple.HIEditUnicodeText",
         [](HIViewRef* v) {
             return CreateEditUnicodeTextControl(nullptr, &kNoBounds, CFSTR(""), false, nullptr, v);
         }},
        {"com.apple.HISecureEditUnicodeText",
         [](HIViewRef* v) {
             // The true here is the only difference from the plain edit text view above.
             return CreateEditUnicodeTextControl(nullptr, &kNoBounds, CFSTR(""), true, nullptr, v);
         }},
        {"com.apple.HIProgressBar",
         [](HIViewRef* v) { return CreateProgressBarControl(nullptr, &kNoBounds, 0, 0, 100, false, v); }},
        {"com.apple.HITabView",
         [](HIViewRef* v) {
             // Starts with zero tabs and no tab entries, since the count is not known from the
             // class id alone.
             return CreateTabsControl(nullptr, &kNoBounds, kControlTabSizeLarge, kControlTabDirectionNorth, 0,
                                      nullptr, v);
         }},
        {"com.apple.HIPopupButton",
         [](HIViewRef* v) {
             return CreatePopupButtonControl(nullptr, &kNoBounds, CFSTR(""), kNoMenu, false, 0, teJustLeft, 0, v);
         }},
        {"com.apple.HIGroupBox",
         [](HIViewRef* v) { return CreateGroupBoxControl(nullptr, &kNoBounds, CFSTR(""), true, v); }},
        {"com.apple.HIImageView", [](HIViewRef* v) { return HIImageViewCreate(nullptr, v); }},
        {"com.apple.HIScrollView",
         [](HIViewRef* v) { return HIScrollViewCreate(kHIScrollViewOptionsVertScroll, v); }},
    };
    return makers;
}

}  // namespace

bool NibStandardViews::Knows(const std::string& classID) { return Makers().count(classID) != 0; }

OSStatus NibStandardViews::Make(const std::string& classID, HIViewRef* outView) {
    // at throws std::out_of_range for an id that is not in the table, so an unknown class does not
    // come back as a status. For a known id the status of the creation call is returned unchanged.
    return Makers().at(classID)(outView);
}

}  // namespace carbon_internal
