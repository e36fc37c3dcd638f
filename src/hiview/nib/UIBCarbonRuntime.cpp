/*
 * Builds windows from nibs and can move the content of such a window into an existing view. Both
 * uses go through GetNibReference, which looks in a map shared by the whole process before it
 * opens a nib. For a view, the window serves only as a template: its title and size are read, its
 * views are moved out and the window is disposed of.
 */
#include "src/hiview/nib/UIBCarbonRuntime.h"

#include "src/foundation/core/Fail.h"

#include <map>

namespace {

// Compares by text, so that two separate string objects with the same nib name find one entry.
struct ByText {
    bool operator()(const TCFString& a, const TCFString& b) const { return a.CompareTo(b, 0) < 0; }
};

// Never emptied: windows may still be built while the program quits.
std::map<TCFString, IBNibRef, ByText>& NibReferences() {
    static auto* references = new std::map<TCFString, IBNibRef, ByText>;
    return *references;
}

// Disposes of a window unless let go.
class StWindowDisposer {
public:
    explicit StWindowDisposer(WindowRef window) : fWindow(window) {}
    ~StWindowDisposer() {
        if (fWindow) DisposeWindow(fWindow);
    }
    StWindowDisposer(const StWindowDisposer&) = delete;
    StWindowDisposer& operator=(const StWindowDisposer&) = delete;

private:
    WindowRef fWindow;
};

} // namespace

IBNibRef UIBCarbonRuntime::GetNibReference(const TCFString& nibName) {
    auto found = NibReferences().find(nibName);
    if (found != NibReferences().end()) return found->second;
    IBNibRef reference = nullptr;
    // A failure is thrown before anything is stored, so the next call for the same nib tries
    // again.
    FailOSErr(CreateNibReference(nibName.StringRef(), &reference));
    NibReferences().emplace(nibName, reference);
    return reference;
}

WindowRef UIBCarbonRuntime::CreateWindowFromNib(const TCFString& nibName, const TCFString& windowName) {
    IBNibRef reference = GetNibReference(nibName);
    WindowRef window = nullptr;
    // The leading colons pick the system's function; without them the name would mean this class's
    // own method.
    FailOSErr(::CreateWindowFromNib(reference, windowName.StringRef(), &window));
    return window;
}

void UIBCarbonRuntime::InitializeHIViewFromNib(const CHIView& view, const TCFString& nibName,
                                               const TCFString& windowName, TCFString* title) {
    WindowRef window = CreateWindowFromNib(nibName, windowName);
    // Set up before the calls that can throw, so the template window goes on every way out.
    StWindowDisposer disposer(window);
    if (title) {
        CFStringRef copied = nullptr;
        FailOSErr(CopyWindowTitleAsCFString(window, &copied));
        *title = TCFString::Adopt(copied);
    }
    CHIView content = CHIView::FindContentView(window);
    CHIView(view).SetFrame(content.Bounds());
    // Taken from the back, each added in front of those moved before it, so
    // that they keep their order.
    while (HIViewRef last = HIViewGetLastSubview(content)) {
        // With A, B and C from front to back, C moves first, then B in front of it, then A. Taking
        // each view out of the content is what brings the loop to its end.
        CHIView subview(last);
        subview.RemoveFromSuperview();
        CHIView(view).AddSubview(subview);
    }
}
