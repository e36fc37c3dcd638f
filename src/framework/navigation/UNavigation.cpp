#include "src/framework/navigation/UNavigation.h"

#include "base/MacErrors.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/foundation/core/LException.h"

#include <string>

namespace {
constexpr long kMaxTextBytes = 4096;

std::string UTF8(const TCFString& text) {
    char buffer[kMaxTextBytes + 1];
    return text.UTF8(kMaxTextBytes, buffer);
}

// Whoever answers for the user picks the file; the answer names it whole.
bool RunSaveDialog(const SaveFileRequest& request, TFSSpec& out, bool& checked, bool* replacing) {
    std::string path;
    bool state = checked;
    OSStatus status = CurrentInteractionPolicy().AnswerSaveFile(request, path, state);
    if (status == userCanceledErr) return false;
    if (status != noErr) LException::Throw(status);
    if (path.empty() || path[0] != '/') LException::Throw(paramErr);
    out = TFSSpec(path.c_str());
    if (!out.IsValid()) LException::Throw(dirNFErr);
    checked = state;
    if (replacing) *replacing = out.Exists();
    return true;
}
} // namespace

bool UNavigation::AskSaveFile(const TCFString& title, const TCFString& defaultName, OSType fileType, TFSSpec& out,
                              bool* replacing, long) {
    SaveFileRequest request;
    request.title = UTF8(title);
    request.defaultName = UTF8(defaultName);
    request.fileType = fileType;
    bool unused = false;
    return RunSaveDialog(request, out, unused, replacing);
}

bool UNavigation::SingleCheckAskSaveFile(const TCFString& title, const TCFString& defaultName, OSType fileType,
                                         TFSSpec& out, const TCFString& checkBoxTitle, bool& checked, bool*, long) {
    SaveFileRequest request;
    request.title = UTF8(title);
    request.defaultName = UTF8(defaultName);
    request.fileType = fileType;
    request.hasCheckBox = true;
    request.checkBoxTitle = UTF8(checkBoxTitle);
    request.checked = checked;
    return RunSaveDialog(request, out, checked, nullptr);
}
