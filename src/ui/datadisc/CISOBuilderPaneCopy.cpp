// Copy: a text listing of the disc's tree, whole or only the names that had
// to change, on the clipboard; beside it the selected items' files as file
// URLs, so that a file manager can paste them.
#include "src/ui/datadisc/CISOBuilderPane.h"

#include "base/MacMemory.h"
#include "corefoundation/CFURL.h"
#include "files/CFURLFileRefs.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/UISOBuilder.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CACurs.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CControl.h"
#include "src/framework/windows/CDesktop.h"
#include "src/ui/datadisc/CISOBuilderManager.h"

#include <memory>
#include <string>

namespace {

constexpr long kBusyCursorDelay = 30;

// Null when the view found is not a control, so callers test the result before using it.
CControl* ControlOf(CDLOGDirector& dialog, long item) { return dynamic_cast<CControl*>(dialog.FindViewByID(item)); }

// The item's file URL, percent-encoded; empty when it cannot be named.
std::string FileURLOf(const TFSSpec& file) {
    FSRef ref;
    if (!file.GetFSRef(ref)) return {};
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
    if (!url) return {};
    // The string still belongs to the URL: it is not released here, and the URL is released only
    // once the bytes have been copied out.
    CFStringRef string = CFURLGetString(url);
    // Room for the longest UTF-8 form plus the closing zero; the text is cut to its real length
    // below.
    std::string text(size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1),
                     '\0');
    bool ok = CFStringGetCString(string, text.data(), CFIndex(text.size()), kCFStringEncodingUTF8);
    CFRelease(url);
    if (!ok) return {};
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

} // namespace

// Each URL on a line of its own, ended by CR LF as URI lists are.
std::string CISOBuilderPane::SelectedFileURLs() {
    std::string urls;
    CISOBuilderManager* manager = GetISOManager();
    for (long row = 0; row < manager->CountNodes(); ++row) {
        TFSSpec file;
        // Rows that have no file spec, or whose file gives no URL, are passed over without an
        // error.
        if (!IsSelected(Point{short(row), 0}) || !manager->GetNodeFSSpec(row, file)) continue;
        std::string url = FileURLOf(file);
        if (!url.empty()) urls += url + "\r\n";
    }
    return urls;
}

// The question comes first, and the listing is complete before the scrap is emptied, so a cancel
// or a failed export leaves the old clipboard as it was. The URLs go in last, beside the text, and
// must not empty the scrap again.
void CISOBuilderPane::DoCopy() {
    bool changedOnly = CopyChangedNames();
    if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
    Handle text = NewHandle(0);
    FailNIL(text);
    try {
        if (changedOnly)
            UISOBuilder::ExportChangedNames(text, *GetBuilder());
        else
            UISOBuilder::ExportText(text, *GetBuilder());
        gClipboard->EmptyScrap();
        gClipboard->PutData('TEXT', text);
    } catch (...) {
        DisposeHandle(text);
        throw;
    }
    DisposeHandle(text);
    PutFileURLs(SelectedFileURLs());
}

void CISOBuilderPane::PutFileURLs(const std::string& urls) {
    if (urls.empty()) return;
    Handle data = NewHandle(Size(urls.size()));
    FailNIL(data);
    // No closing zero is copied: the handle's size alone gives the length.
    std::copy(urls.begin(), urls.end(), *data);
    try {
        gClipboard->PutData(kFileURLsType, data);
    } catch (...) {
        DisposeHandle(data);
        throw;
    }
    DisposeHandle(data);
}

// Mac naming gets the full listing without a question. Any answer but OK throws code 1, which ends
// DoCopy before it touches the clipboard.
bool CISOBuilderPane::CopyChangedNames() {
    unsigned char naming = GetBuilder()->GetNaming();
    if (naming == CISOBuilder::kNamingMac) return false;
    auto dialog = std::make_unique<CDLOGDirector>();
    {
        StStaticTextAsControls asControls;
        dialog->IDLOGDirector(kCopyListingDialog, gApplication, false);
    }
    if (naming == CISOBuilder::kNamingJoliet) {
        CControl* joliet = ControlOf(*dialog, kJolietChangedNamesItem);
        CControl* changed = ControlOf(*dialog, kChangedNamesItem);
        if (joliet && changed) changed->SetTitle(joliet->GetTitle());
    }
    if (CControl* preset = ControlOf(*dialog, sListingChoice)) preset->SetValue(1);
    long answer = dialog->DoModalDialog(kListingOKItem);
    short choice = kFullListingItem;
    // The controls belong to the dialog, so the choice is read before the dialog is destroyed.
    if (CControl* changed = ControlOf(*dialog, kChangedNamesItem); changed && changed->GetValue() == 1)
        choice = kChangedNamesItem;
    dialog.reset();
    if (gDesktop) gDesktop->UpdateWindows();
    // Thrown before the choice is stored, so a cancelled dialog does not change the next preset.
    if (answer != kListingOKItem) LException::Throw(1);
    sListingChoice = choice;
    return choice == kChangedNamesItem;
}
