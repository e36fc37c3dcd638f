/*
 * Runs the file dialogs along one path: suppress drops, come to the front, put a filter in force
 * where one is used, set the options, run a chooser or designator and copy its answer out. The
 * guards are locals, so a cancel and an exception undo them alike. The filter travels through the
 * shared CNavigationFilter::sCurrentFilter and not through the chooser, which gets just a static
 * procedure. The single check box forms only make a handler and pass on to the custom forms.
 */
#include "src/framework/navigation/UNavigation.h"

#include "src/foundation/messages/UMessenger.h"
#include "src/framework/navigation/CCustomNavFileChooser.h"
#include "src/framework/navigation/CCustomNavFileDesignator.h"
#include "src/framework/navigation/CNavObjectChooser.h"
#include "src/framework/navigation/CNavigationFilter.h"
#include "src/framework/navigation/CSingleCheckNavEventHandler.h"
#include "src/framework/navigation/LFileTypeList.h"
#include "src/framework/navigation/StDropAreaSuppressDrops.h"

namespace {

constexpr long kNoTimeOutBringingForward = -2;
constexpr unsigned long kSingleCheckSaveFlags = 0x10A5;

// The filter in force for one dialog: the caller's, or a default made for
// it; the one before comes back afterwards, so that no filter outlives its
// dialog in sCurrentFilter.
class StCurrentFilter {
public:
    explicit StCurrentFilter(CNavigationFilter* filter) : fBefore(CNavigationFilter::sCurrentFilter) {
        // The default is a member, so the pointer stays good for as long as this scope is in
        // force.
        CNavigationFilter::sCurrentFilter = filter ? filter : &fDefault;
    }
    // Scopes must end in the reverse order of their start; a dialog opened within another then
    // gives the outer one its filter back.
    ~StCurrentFilter() { CNavigationFilter::sCurrentFilter = fBefore; }
    StCurrentFilter(const StCurrentFilter&) = delete;
    StCurrentFilter& operator=(const StCurrentFilter&) = delete;

private:
    CNavigationFilter fDefault;
    CNavigationFilter* fBefore;
};

// The title's string is stored without a retain here, so title must live until the dialog has been
// created. A null title clears the one in the options.
void SetOptions(NavDialogCreationOptions* options, unsigned long flags, const TCFString* title) {
    options->optionFlags = NavDialogOptionFlags(flags);
    options->windowTitle = title ? title->StringRef() : nullptr;
}

// The type pop-up has nothing to offer a save unless stationery may be chosen.
unsigned long SaveFlags(unsigned long flags) {
    // Flags of 0 become kNavNoTypePopup alone; flags with kNavAllowStationery come back unchanged.
    return (flags & kNavAllowStationery) ? flags : flags | kNavNoTypePopup;
}

// Appends to out, so the callers empty it first. With 5 files chosen, a maximum of 3 copies items
// 1 to 3, and a maximum of 0 or less copies all 5. An item that gives no file spec is skipped and
// not made up for by a later one, so out can end up shorter than the count.
void CopyFiles(const UNavServicesDialogs::LFileChooser& chooser, std::vector<TFSSpec>& out, long maximum) {
    long count = chooser.GetNumberOfFiles();
    if (maximum > 0 && count > maximum) count = maximum;
    for (long i = 1; i <= count; ++i) {
        TFSSpec spec;
        if (chooser.GetFileSpec(i, spec)) out.push_back(spec);
    }
}

// A template, so that one body serves both LFileDesignator and CCustomNavFileDesignator. replacing
// is written only on success; after false it still has the caller's value.
template <class Designator>
bool CopySaved(const Designator& designator, bool valid, TFSSpec& out, bool* replacing) {
    if (!valid || !designator.GetFileSpec(out)) return false;
    if (replacing) *replacing = designator.IsReplacing();
    return true;
}

} // namespace

void UNavigation::BringToFront() { UMessenger::RequestInteraction(true, kNoTimeOutBringingForward); }

bool UNavigation::AskChooseAnyFile(TFSSpec& out, LFileTypeList* types, unsigned long flags, const TCFString* title,
                                   CNavigationFilter* filter, TFSSpec* defaultLocation, bool selectDefault) {
    // Declared first and so destroyed last: drops stay suppressed until the chooser is gone and
    // the filter before is back.
    StDropAreaSuppressDrops noDrops;
    BringToFront();
    // Set up ahead of the chooser, so the filter is in force for the chooser's whole life.
    StCurrentFilter current(filter);
    UNavServicesDialogs::LFileChooser chooser;
    chooser.SetObjectFilterProc(CNavigationFilter::MyNavObjectFilter);
    SetOptions(chooser.GetDialogOptions(), flags, title);
    if (defaultLocation) chooser.SetDefaultLocation(*defaultLocation, selectDefault);
    // An empty list gives a null type list handle, which offers every type. It is a local of the
    // function so that it lives through the dialog.
    LFileTypeList all;
    return chooser.AskChooseOneFile(types ? *types : all, out);
}

bool UNavigation::AskChooseAnyFiles(std::vector<TFSSpec>& out, LFileTypeList* types, unsigned long flags,
                                    const TCFString* title, CNavigationFilter* filter, long maximum) {
    StDropAreaSuppressDrops noDrops;
    BringToFront();
    StCurrentFilter current(filter);
    UNavServicesDialogs::LFileChooser chooser;
    chooser.SetObjectFilterProc(CNavigationFilter::MyNavObjectFilter);
    SetOptions(chooser.GetDialogOptions(), flags, title);
    LFileTypeList all;
    bool chosen = chooser.AskOpenFile(types ? *types : all);
    // Emptied only once the dialog has returned: a cancel leaves out empty, but a failure thrown
    // by the dialog leaves the caller's files in place.
    out.clear();
    if (chosen) CopyFiles(chooser, out, maximum);
    return chosen;
}

bool UNavigation::AskChooseFolder(TFSSpec& folder, long& folderID, unsigned long flags, const TCFString* title) {
    StDropAreaSuppressDrops noDrops;
    BringToFront();
    // No filter procedure is set on this chooser, so no StCurrentFilter is needed.
    UNavServicesDialogs::LFileChooser chooser;
    SetOptions(chooser.GetDialogOptions(), flags, title);
    return chooser.AskChooseFolder(folder, folderID);
}

bool UNavigation::AskChooseObject(TFSSpec& out, unsigned long flags, const TCFString* title,
                                  CNavigationFilter* filter, TFSSpec* defaultLocation, bool selectDefault) {
    StDropAreaSuppressDrops noDrops;
    BringToFront();
    StCurrentFilter current(filter);
    CNavObjectChooser chooser;
    chooser.SetObjectFilterProc(CNavigationFilter::MyNavObjectFilter);
    SetOptions(chooser.GetDialogOptions(), flags, title);
    if (defaultLocation) chooser.SetDefaultLocation(*defaultLocation, selectDefault);
    // One object goes straight into out, without a handler. NavCustomAskChooseObjects does the
    // reverse: it passes a null out and then reads the items from the chooser.
    return chooser.CustomAskChooseObject(&out, nullptr);
}

bool UNavigation::AskSaveFile(const TCFString& title, const TCFString& defaultName, OSType fileType, TFSSpec& out,
                              bool* replacing, long flags) {
    StDropAreaSuppressDrops noDrops;
    BringToFront();
    UNavServicesDialogs::LFileDesignator designator;
    SetOptions(designator.GetDialogOptions(), SaveFlags((unsigned long)flags), &title);
    designator.SetFileType(fileType);
    // The dialog runs while the arguments are evaluated, so the reply is there by the time
    // CopySaved reads it.
    return CopySaved(designator, designator.AskDesignateFile(defaultName), out, replacing);
}

bool UNavigation::AskOpenOneFile(TFSSpec& out, LFileTypeList& types, unsigned long flags) {
    StDropAreaSuppressDrops noDrops;
    BringToFront();
    UNavServicesDialogs::LFileChooser chooser;
    // Only the multiple files bit is cleared; the caller's other flags stay. Item 1 is then the
    // whole answer.
    SetOptions(chooser.GetDialogOptions(), flags & ~(unsigned long)kNavAllowMultipleFiles, nullptr);
    return chooser.AskOpenFile(types) && chooser.GetFileSpec(1, out);
}

bool UNavigation::NavCustomAskChooseAnyFile(TFSSpec& out, CNavEventHandler& handler, LFileTypeList* types,
                                            const TCFString* title, CNavigationFilter* filter, unsigned long flags) {
    StDropAreaSuppressDrops noDrops;
    BringToFront();
    StCurrentFilter current(filter);
    CCustomNavFileChooser chooser;
    chooser.SetObjectFilterProc(CNavigationFilter::MyNavObjectFilter);
    SetOptions(chooser.GetDialogOptions(), flags, title);
    LFileTypeList all;
    // The item is read only after a valid reply; a first item that gives no file spec makes the
    // answer false as well.
    return chooser.CustomAskChooseAnyFile(types ? *types : all, handler) && chooser.GetFileSpec(1, out);
}

bool UNavigation::NavCustomAskSaveFile(const TCFString& title, const TCFString& defaultName, OSType fileType,
                                       TFSSpec& out, CNavEventHandler& handler, bool* replacing,
                                       unsigned long flags) {
    StDropAreaSuppressDrops noDrops;
    BringToFront();
    CCustomNavFileDesignator designator;
    SetOptions(designator.GetDialogOptions(), SaveFlags(flags), &title);
    designator.SetFileType(fileType);
    return CopySaved(designator, designator.AskDesignateFile(defaultName, handler), out, replacing);
}

bool UNavigation::NavCustomAskChooseObjects(std::vector<TFSSpec>& out, CNavEventHandler& handler,
                                            unsigned long flags, const TCFString* title, CNavigationFilter* filter,
                                            long maximum) {
    StDropAreaSuppressDrops noDrops;
    BringToFront();
    StCurrentFilter current(filter);
    CNavObjectChooser chooser;
    chooser.SetObjectFilterProc(CNavigationFilter::MyNavObjectFilter);
    SetOptions(chooser.GetDialogOptions(), flags, title);
    bool valid = chooser.CustomAskChooseObject(nullptr, &handler);
    // As in AskChooseAnyFiles, out keeps its old content if the dialog throws.
    out.clear();
    if (valid) CopyFiles(chooser, out, maximum);
    return valid;
}

bool UNavigation::SingleCheckAskChooseAnyFile(TFSSpec& out, bool& checked, const TCFString& checkBoxTitle,
                                              LFileTypeList* types, const TCFString* title,
                                              CNavigationFilter* filter, unsigned long flags) {
    // The handler is given the address of checked, so the caller's variable must last for the
    // whole call.
    CSingleCheckNavEventHandler handler(checkBoxTitle, &checked);
    return NavCustomAskChooseAnyFile(out, handler, types, title, filter, flags);
}

bool UNavigation::SingleCheckAskSaveFile(const TCFString& title, const TCFString& defaultName, OSType fileType,
                                         TFSSpec& out, const TCFString& checkBoxTitle, bool& checked, bool*, long) {
    CSingleCheckNavEventHandler handler(checkBoxTitle, &checked);
    // The null makes CopySaved leave out the replacing answer. The fixed flags still pass through
    // SaveFlags.
    return NavCustomAskSaveFile(title, defaultName, fileType, out, handler, nullptr, kSingleCheckSaveFlags);
}

bool UNavigation::SingleCheckAskChooseObjects(std::vector<TFSSpec>& out, bool& checked,
                                              const TCFString& checkBoxTitle, unsigned long flags,
                                              const TCFString* title, CNavigationFilter* filter, long maximum) {
    CSingleCheckNavEventHandler handler(checkBoxTitle, &checked);
    return NavCustomAskChooseObjects(out, handler, flags, title, filter, maximum);
}
