/*
 * Holds the process-wide policy and observer, and the base answer to file dialogs, which hands a
 * put-file request to AnswerSaveFile and splits the path it returns. Both pointers are atomic, so
 * they can be swapped while other threads read them, but the objects must outlive every use, since
 * callers work with them after the load.
 */
#include "carbon/dialogs/InteractionPolicy.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<InteractionPolicy*> sPolicy{nullptr};
std::atomic<InteractionObserver*> sObserver{nullptr};

// Built on first use, so a policy is available even before any is installed.
InteractionPolicy& DefaultPolicy() {
    static RefusingPolicy sRefusing;
    return sRefusing;
}

} // namespace

bool AlertRequest::HasButton(SInt16 item) const {
    return std::any_of(buttons.begin(), buttons.end(),
                       [item](const AlertButton& b) { return b.item == item; });
}

std::string AlertRequest::ButtonTitle(SInt16 item) const {
    for (const AlertButton& button : buttons) {
        if (button.item == item) return button.title;
    }
    return {};
}

OSStatus InteractionPolicy::AnswerFileDialog(const FileDialogRequest& request, FileDialogBrowser&,
                                             FileDialogAnswer& answer) {
    if (request.kind != FileDialogKind::kPutFile) return -128;
    SaveFileRequest save;
    save.title = request.title;
    save.defaultName = request.defaultName;
    save.fileType = request.fileType;
    save.hasCheckBox = request.hasCheckBox;
    save.checkBoxTitle = request.checkBoxTitle;
    save.checked = request.checked;
    std::string path;
    // A local copy, so that a cancelled dialog or a refused path leaves the answer unchanged.
    bool checked = answer.checked;
    OSStatus status = AnswerSaveFile(save, path, checked);
    if (status != 0) return status;
    // Only a full path names a place to save: the dialog refuses others.
    if (path.empty() || path[0] != '/') return -50;
    size_t slash = path.rfind('/');
    // "/a/b.txt" splits into "/a" and "b.txt". For "/b.txt" the slash is at 0 and the substring
    // would be empty, so the root is named explicitly.
    answer.saveFolder = slash == 0 ? "/" : path.substr(0, slash);
    answer.saveName = path.substr(slash + 1);
    answer.checked = checked;
    return 0;
}

void SetInteractionPolicy(InteractionPolicy* policy) {
    sPolicy.store(policy);
}

InteractionPolicy& CurrentInteractionPolicy() {
    InteractionPolicy* policy = sPolicy.load();
    return policy ? *policy : DefaultPolicy();
}

void SetInteractionObserver(InteractionObserver* observer) {
    sObserver.store(observer);
}

InteractionObserver* CurrentInteractionObserver() {
    return sObserver.load();
}
